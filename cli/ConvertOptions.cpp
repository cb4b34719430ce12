// ConvertOptions: the options declared for QCommandLineParser, then read and checked against each
// other.
#include "ConvertOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <vector>

namespace ravenquay {

namespace {

// Turns the command line into a set of options, a help or version request, or one usage error. A
// single table of options feeds both the parser and the help text. parse reads the values and runs
// the checks in a fixed order, the first error ending the work: the parser's own, the time window,
// --merge, the options a mode refuses, the encoding, and last how logs and outputs go together.
// The checking helpers return an empty string when they find nothing wrong.
constexpr char16_t kProgram[] = u"ravenquay-convert";

// One option as it is both declared to the parser and shown in the help. An empty valueName makes
// it a switch; any other text makes the parser demand a value.
struct OptionText {
    // Written without dashes, as the parser wants them; the first is the one the help shows.
    QStringList names;
    QString valueName;
    QString description;
};

// Every option, in the order --help lists them. Descriptions may run over
// several lines; the help text indents the continuation lines. One table, long
// as the options are many: split, it would no longer read as --help does.
std::vector<OptionText> optionTexts() {
    // An entry added here is accepted and listed in the help at once, but has no effect until
    // parse reads it. If it does not suit every mode, it also belongs in the name lists of
    // mergeUsageError and refusedOption.
    return {
        {{QStringLiteral("swl")}, {}, QStringLiteral("short-wave listener record layout")},
        {{QStringLiteral("reference")},
         {},
         QStringLiteral("a Swiss canton or IOTA reference may follow the sent exchange")},
        {{QStringLiteral("adif3")},
         {},
         QStringLiteral("write ADIF 3.1.4 records that strict readers accept, a contest's\n"
                        "exchange in ADIF's own fields (see CONTESTS.txt)")},
        {{QStringLiteral("quiet")},
         {},
         QStringLiteral("no warnings about what the ADIF 3 output could not place,\n"
                        "or about what a Cabrillo log was written despite;\n"
                        "with --check, the summary lines alone")},
        {{QStringLiteral("cabrillo")},
         {},
         QStringLiteral("the other way: convert ADIF logs (ADI or ADX) into a Cabrillo 3.0\n"
                        "log, the contest's exchange from ADIF's fields (see CONTESTS.txt)")},
        {{QStringLiteral("check")},
         {},
         QStringLiteral("check the Cabrillo logs as a contest's robot would, one line a\n"
                        "finding and a summary line a log; nothing is written; exit\n"
                        "status 1 when a log has an error")},
        {{QStringLiteral("score")},
         {},
         QStringLiteral("show each Cabrillo log's score by band, its multipliers and how\n"
                        "it is counted (see SCORING.txt); with --check, after the findings")},
        {{QStringLiteral("merge")},
         QStringLiteral("LOGBOOK"),
         QStringLiteral("merge the exchange of each Cabrillo LOG into the records of the\n"
                        "ADIF logbook LOGBOOK (ADI or ADX) that match its QSO lines, the\n"
                        "rest of the logbook unchanged; written to -o FILE or standard output")},
        {{QStringLiteral("contest")},
         QStringLiteral("NAME"),
         QStringLiteral("with --cabrillo: the contest, a Cabrillo name or ADIF Contest_ID;\n"
                        "by default the records' CONTEST_ID; with --check or --score: the\n"
                        "contest the logs are checked against, whatever their CONTEST line says")},
        {{QStringLiteral("header")},
         QStringLiteral("FILE"),
         QStringLiteral("with --cabrillo: Cabrillo header lines to write (CATEGORY-*, NAME,\n"
                        "ADDRESS, EMAIL, SOAPBOX ...); its CALLSIGN and CONTEST win")},
        {{QStringLiteral("sent")},
         QStringLiteral("TEXT"),
         QStringLiteral("with --cabrillo: the exchange sent in every QSO, for records\n"
                        "that do not hold it")},
        {{QStringLiteral("from")},
         QStringLiteral("WHEN"),
         QStringLiteral("with --cabrillo: only QSOs from WHEN on, UTC (YYYY-MM-DD or\n"
                        "\"YYYY-MM-DD HH:MM\")")},
        {{QStringLiteral("to")},
         QStringLiteral("WHEN"),
         QStringLiteral("with --cabrillo: only QSOs up to WHEN, UTC (a date alone: its\n"
                        "whole day)")},
        {{QStringLiteral("modes")},
         QStringLiteral("FILE"),
         QStringLiteral("mode table (default: the first MODE.txt beside the program,\n"
                        "in the user's config folder, or installed with the program)")},
        {{QStringLiteral("cty")},
         QStringLiteral("FILE"),
         QStringLiteral("country file (default: the first cty.dat beside the program, in\n"
                        "the user's config folder, installed with the program, or\n"
                        "Debian's /usr/share/hamradio-files/cty.dat)")},
        {{QStringLiteral("encoding")},
         QStringLiteral("NAME"),
         QStringLiteral("read a log without a byte-order mark in the code page NAME\n"
                        "(windows-1251, ISO-8859-2, Shift_JIS ...); by default UTF-8,\n"
                        "or the legacy code page a log that is not UTF-8 was written in")},
        {{QStringLiteral("o")},
         QStringLiteral("FILE"),
         QStringLiteral("write the ADIF file to FILE (default, or \"-\": standard output)")},
        {{QStringLiteral("d")},
         QStringLiteral("DIR"),
         QStringLiteral("convert every LOG into DIR/<LOG's name without extension>.adi,\n"
                        "on every core; a log that fails writes nothing, the others go on")},
        {{QStringLiteral("help")}, {}, QStringLiteral("show this text")},
        {{QStringLiteral("version")}, {}, QStringLiteral("show the version")},
    };
}

// YYYY-MM-DD or YYYY-MM-DD HH:MM in UTC; a date alone is its first minute,
// or with end its last. Invalid for any other text.
QDateTime whenOf(const QString& text, bool end) {
    const QString t = text.trimmed();
    // Ten characters is the length of a date alone: 2024-05-25 gives 00:00 of that day, or 23:59
    // with end. Any other length must match the form with a time, so 2024-5-25 is invalid.
    if (t.size() == 10) {
        const QDate day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return day.isValid() ? QDateTime(day, end ? QTime(23, 59) : QTime(0, 0), QTimeZone::utc())
                             : QDateTime();
    }
    // The parsed value counts as local time. Its date and time are copied unchanged into a UTC
    // value, because converting it would shift the hour by the machine's time zone.
    const QDateTime when = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    return when.isValid() ? QDateTime(when.date(), when.time(), QTimeZone::utc()) : QDateTime();
}

// One letter takes one dash, a longer name two: o becomes -o, merge becomes --merge.
QString spelled(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The option with its value's name, such as "-o FILE"; helpText measures and pads this text.
QString spelled(const OptionText& o) {
    QString s = spelled(o.names.front());
    if (!o.valueName.isEmpty())
        s += u' ' + o.valueName;
    return s;
}

// Usage errors of the parser name an option the way it was typed; the rest of
// our messages are lower case without a full stop, and so are these.
QString parserError(const QCommandLineParser& parser) {
    // Unknown options get a message of our own, which names only the first of them.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("unknown option %1").arg(spelled(unknown.front()));
    QString text = parser.errorText();
    if (text.endsWith(u'.'))
        text.chop(1);
    // An empty text has no first character to change.
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// --merge writes one logbook: what converts or checks logs goes with it not.
QString mergeUsageError(const QCommandLineParser& parser) {
    // The message names the first match in this list, not the first one typed. Options outside the
    // list, such as --cty, --modes, --encoding and -o, may go with --merge.
    for (const char* name : {"check", "score", "cabrillo", "adif3", "swl", "reference", "header",
                             "sent", "from", "to", "contest", "d"})
        if (parser.isSet(QString::fromLatin1(name)))
            return QStringLiteral("--merge cannot be used with %1")
                .arg(spelled(QString::fromLatin1(name)));
    // Only the logbook is refused as "-"; a LOG may still be standard input.
    if (parser.value(QStringLiteral("merge")) == u"-")
        return QStringLiteral("--merge wants a logbook file, not standard input");
    return {};
}

// --from and --to into o; the usage error, or empty.
QString readWindow(const QCommandLineParser& parser, ConvertOptions& o) {
    // Two rounds, --from and then --to, so a bad --from is the one reported when both are wrong.
    // end selects the option's name, the field and the minute a bare date stands for.
    for (const bool end : {false, true}) {
        const QString name = end ? QStringLiteral("to") : QStringLiteral("from");
        if (!parser.isSet(name))
            continue;
        // A reference to the field itself, so even an invalid value is stored in o before the
        // error is returned.
        QDateTime& when = end ? o.to : o.from;
        when = whenOf(parser.value(name), end);
        if (!when.isValid()) {
            return QStringLiteral("--%1 wants YYYY-MM-DD or \"YYYY-MM-DD HH:MM\", not %2")
                .arg(name, parser.value(name));
        }
    }
    return {};
}

// An option that --check, the default conversion or --cabrillo does not
// take: the usage error, or empty.
QString refusedOption(const QCommandLineParser& parser, const ConvertOptions& o) {
    // Tested before --cabrillo, so --check --cabrillo is refused here and the branches below never
    // see a check or a score. --contest, --cty, --encoding and --quiet are left to pass.
    if (o.check || o.score) {
        for (const char* name : {"cabrillo", "adif3", "swl", "reference", "header", "sent", "from",
                                 "to", "modes", "o", "d"})
            if (parser.isSet(QString::fromLatin1(name))) {
                // With --check and --score both given, the message names --check.
                return QStringLiteral("--%1 cannot be used with %2")
                    .arg(o.check ? QStringLiteral("check") : QStringLiteral("score"),
                         spelled(QString::fromLatin1(name)));
            }
    } else if (!o.cabrillo) {
        // A --merge run comes through here too, but mergeUsageError has already refused all five
        // names.
        for (const char* name : {"contest", "header", "sent", "from", "to"})
            if (parser.isSet(QString::fromLatin1(name))) {
                // Each name in this list is longer than one letter, so the two dashes can stand in
                // the text without calling spelled.
                return QStringLiteral("--%1 needs --cabrillo").arg(QLatin1StringView(name));
            }
    } else if (o.adif3 || o.listener || o.reference) {
        return QStringLiteral("--cabrillo cannot be used with --adif3, --swl or --reference");
    }
    return {};
}

// What each option means on its own is settled; now how they go together.
// The usage error, or empty.
QString combinationError(const QCommandLineParser& parser, const ConvertOptions& o) {
    if (o.logs.isEmpty())
        return QStringLiteral("no LOG given");
    // The parser is asked because o.output is empty both when -o is missing and when it is given
    // an empty value.
    if (o.folder && parser.isSet(QStringLiteral("o")))
        return QStringLiteral("-o and -d cannot be used together");
    // --check, --score and --merge take several logs without a folder. --cabrillo is not excepted:
    // each of its logs becomes a file of its own, which a single -o could not name.
    if (!o.folder && !o.check && !o.score && !o.merge && o.logs.size() > 1)
        return QStringLiteral("several LOGs need -d DIR");
    // The first reading would use up the stream and leave nothing for the second.
    if (o.logs.count(QStringLiteral("-")) > 1)
        return QStringLiteral("standard input can be read only once");
    if (o.folder) {
        // Two logs must not write the same file, whatever the order they end in.
        QStringList outputs;
        // The folder and the last extension of a log play no part in its output's name: a/x.log
        // and b/x.cbr would both become x.adi in DIR. On Windows, names that differ only in case
        // count as the same file.
        for (const QString& log : o.logs) {
            const QString out = o.batchOutput(log);
            for (qsizetype k = 0; k < outputs.size(); ++k)
#ifdef Q_OS_WIN
                if (outputs[k].compare(out, Qt::CaseInsensitive) == 0)
#else
                if (outputs[k] == out)
#endif
                    return QStringLiteral("%1 and %2 would both write %3").arg(o.logs[k], log, out);
            // Added after the comparison, so a log is not compared with itself. One entry per log
            // keeps outputs[k] in step with o.logs[k], which the message above relies on.
            outputs.append(out);
        }
    }
    return {};
}

} // namespace

QString ConvertOptions::helpText() {
    const std::vector<OptionText> options = optionTexts();
    qsizetype width = 0;
    for (const OptionText& o : options)
        width = std::max(width, spelled(o).size());
    // Two spaces of indent, the longest option, and a gap of two. The longest, "--encoding NAME"
    // and "--merge LOGBOOK", have 15 characters, so descriptions start after 19.
    const qsizetype column = 2 + width + 2;

    QString text = QStringLiteral(
        "Usage: ravenquay-convert [options] [-o FILE] LOG\n"
        "       ravenquay-convert [options] -d DIR LOG...\n"
        "       ravenquay-convert --cabrillo [options] [-o FILE | -d DIR] LOG...\n"
        "       ravenquay-convert --check [--contest NAME] [--quiet] LOG...\n"
        "       ravenquay-convert --score [--check] [--contest NAME] [--cty FILE] LOG...\n"
        "       ravenquay-convert --merge LOGBOOK [-o FILE] LOG...\n"
        "Converts the QSO lines of the Cabrillo log LOG into an ADIF file, or with\n"
        "--cabrillo the records of the ADIF log LOG into a Cabrillo log; LOG \"-\" is\n"
        "standard input.\n"
        "\n");
    for (const OptionText& o : options) {
        const QStringList lines = o.description.split(u'\n');
        // The indent of 2 and the padding to width + 2 add up to column, which lines the first
        // line up with those that follow. split gives at least one element, so front is valid even
        // for an empty description.
        text += QStringLiteral("  ") + spelled(o).leftJustified(width + 2) + lines.front() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(column, u' ') + lines[i] + u'\n';
    }
    return text;
}

ConvertOptions::Parsed ConvertOptions::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    // Letters after a single dash are short options run together, so -oFILE is -o with the value
    // FILE, while -swl is read as three options and refused. Long names need two dashes.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Options are recognised after a log's name too, as in LOG -o FILE.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const OptionText& o : optionTexts())
        parser.addOption(QCommandLineOption(o.names, o.description, o.valueName));

    Parsed result;
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{QString::fromUtf16(kProgram)} + arguments)) {
        // parse only records the error, where process would print it and end the program; the
        // caller keeps the choice of stream and exit status.
        result.error = parserError(parser);
        return result;
    }
    // Answered before the checks below, so --help works without a LOG or beside options that
    // conflict. It wins over --version.
    if (parser.isSet(QStringLiteral("help"))) {
        result.request = Request::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.request = Request::Version;
        return result;
    }

    // The fields are filled in place, so a result with an error may hold some of them already;
    // error has to be looked at first.
    ConvertOptions& o = result.options;
    o.listener = parser.isSet(QStringLiteral("swl"));
    o.reference = parser.isSet(QStringLiteral("reference"));
    o.adif3 = parser.isSet(QStringLiteral("adif3"));
    o.quiet = parser.isSet(QStringLiteral("quiet"));
    o.cabrillo = parser.isSet(QStringLiteral("cabrillo"));
    o.check = parser.isSet(QStringLiteral("check"));
    o.score = parser.isSet(QStringLiteral("score"));
    // Set only when given, so that an option left out differs from one with an empty value.
    // --header, --merge, --modes, --cty and -d are kept the same way; --sent and -o are plain
    // strings, empty when left out.
    if (parser.isSet(QStringLiteral("contest")))
        o.contest = parser.value(QStringLiteral("contest"));
    if (parser.isSet(QStringLiteral("header")))
        o.header = parser.value(QStringLiteral("header"));
    o.sent = parser.value(QStringLiteral("sent"));
    result.error = readWindow(parser, o);
    if (!result.error.isEmpty())
        return result;
    // Done before refusedOption, so --merge with --contest is told that the two do not go
    // together, not that --contest needs --cabrillo.
    if (parser.isSet(QStringLiteral("merge"))) {
        o.merge = parser.value(QStringLiteral("merge"));
        result.error = mergeUsageError(parser);
        if (!result.error.isEmpty())
            return result;
    }
    // Reads the switches from o, so they must all have been stored by now.
    result.error = refusedOption(parser, o);
    if (!result.error.isEmpty())
        return result;
    if (parser.isSet(QStringLiteral("modes")))
        o.modes = parser.value(QStringLiteral("modes"));
    if (parser.isSet(QStringLiteral("cty")))
        o.cty = parser.value(QStringLiteral("cty"));
    if (parser.isSet(QStringLiteral("encoding"))) {
        const QString name = parser.value(QStringLiteral("encoding"));
        // Looked up here, so that a wrong name is a usage error before a log is opened; the result
        // is empty for a name that is not known.
        o.encoding = TextEncoding::fromName(name);
        if (!o.encoding) {
            result.error = QStringLiteral("unknown encoding %1").arg(name);
            return result;
        }
    }
    o.output = parser.value(QStringLiteral("o"));
    if (parser.isSet(QStringLiteral("d")))
        o.folder = parser.value(QStringLiteral("d"));
    o.logs = parser.positionalArguments();

    // Last, because it needs the logs, the folder and the mode switches; batchOutput, which it
    // calls, reads folder and cabrillo from o.
    result.error = combinationError(parser, o);
    return result;
}

QString ConvertOptions::batchOutput(const QString& log) const {
    // completeBaseName drops the folder and only the last extension: logs/field.day.cbr gives
    // field.day, and so field.day.adi. Standard input has no name and is called stdin, which
    // therefore clashes with a log named stdin.log; combinationError refuses that pair.
    const QString base = log == u"-" ? QStringLiteral("stdin") : QFileInfo(log).completeBaseName();
    return QDir(folder.value_or(QString()))
        .filePath(base + (cabrillo ? QStringLiteral(".log") : QStringLiteral(".adi")));
}

} // namespace ravenquay
