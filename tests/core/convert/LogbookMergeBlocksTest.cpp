// A log the merge reads a block at a time: the same merge as of the log held
// as lines, with lines numbered in the whole log and the text ending at a NUL,
// whatever ends its lines, whatever its encoding, from a file or standard
// input (each line's fields are made again from its bytes, or kept where they
// cannot be).
#include "LogbookMerge.h"

#include "Adif3Conversion.h"
#include "ContestTable.h"
#include "Failure.h"
#include "LogSource.h"
#include "ModeTable.h"
#include "TestSupport.h"
#include "TextFileReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

using namespace ravenquay;
using testsupport::lines;

namespace {

const ContestTable& contests() {
    static const ContestTable table = ContestTable::load({QStringLiteral(RAVENQUAY_CONTEST_TABLE)});
    return table;
}

const ModeTable& modes() {
    static const ModeTable table(lines({"CW=CW", "PH=SSB"}));
    return table;
}

const char* const kHeader = "START-OF-LOG: 3.0\r\nCONTEST: CQ-WW-CW\r\nCALLSIGN: N0CALL\r\n";
constexpr qsizetype kHeaderLines = 3;

// A log of a QSO a minute, some 900 kB (blocks of at least 256 kB), and the
// logbook of its QSOs: a few missing past the first block, a few holding
// another zone, a call worked again two minutes later. The QSO at line bad
// (counted from 1) has a frequency that is no number. With newExchanges each
// QSO's zone is its own, too many to keep each line's fields as a set: most
// are made again from the line, and the records that hold another hold
// another SRX_STRING.
struct Files {
    QByteArray log;
    QByteArray logbook;
};

bool missing(int qso) {
    return qso >= 5000 && qso % 13 == 5;
}

Files makeFiles(qsizetype bad = -1, bool newExchanges = false) {
    constexpr int kQsos = 12000;
    Files f;
    f.log = kHeader;
    f.logbook = "<ADIF_VER:5>3.1.4<EOH>\n";
    for (int i = 0; i < kQsos; ++i) {
        const int day = 1 + i / 1440;
        const int hhmm = (i % 1440) / 60 * 100 + i % 60;
        const int station = i % 50 == 2 ? i - 2 : i;
        const QByteArray call =
            "K" + QByteArray::number(station % 10) + "A" + QByteArray::number(station / 10);
        const QByteArray zone = QByteArray::number(newExchanges ? 100 + i : 1 + i % 40);
        const QByteArray date =
            QStringLiteral("2025-01-%1").arg(day, 2, 10, QLatin1Char('0')).toLatin1();
        const QByteArray time = QStringLiteral("%1").arg(hhmm, 4, 10, QLatin1Char('0')).toLatin1();
        const bool isBad = kHeaderLines + i + 1 == bad;
        f.log += "QSO: " + QByteArray(isBad ? "   2G" : "14025") + " CW " + date + " " + time +
                 " N0CALL        599 5      " + call.leftJustified(13) + " 599 " + zone + "\r\n";
        if (missing(i))
            continue;
        f.logbook += "<CALL:" + QByteArray::number(call.size()) + ">" + call + "<QSO_DATE:8>" +
                     date.left(4) + date.mid(5, 2) + date.right(2) + "<TIME_ON:6>" + time +
                     "30<BAND:3>20m<MODE:2>CW";
        if (i % 7 == 3)
            f.logbook += newExchanges ? "<SRX_STRING:6>599 99" : "<CQZ:2>99";
        f.logbook += "\n<EOR>\n";
    }
    f.log += "END-OF-LOG:\r\n";
    return f;
}

struct Merged {
    QByteArray bytes;
    QStringList messages;
};

Merged result(const LogbookMerge& m) {
    Merged r{m.merged(), {}};
    for (const LogbookMerge::Message& message : m.messages())
        r.messages.append(message.subject + QStringLiteral(": ") + message.text);
    return r;
}

// The log as a file (or standard input) the merge reads in blocks, with its
// header values as a first pass finds them.
class InBlocks {
public:
    explicit InBlocks(const QByteArray& log, const TextEncoding& encoding = QStringConverter::Utf8,
                      bool standardInput = false)
        : path_(dir_.filePath(QStringLiteral("log.cbr"))),
          source_((testsupport::writeBytes(path_, log), open(path_, standardInput))),
          encoding_(encoding) {
        for (const QString& line : QString::fromLatin1(kHeader).split(QStringLiteral("\r\n")))
            Adif3Conversion::scanHeaderLine(line, header_);
    }
    void addTo(LogbookMerge& m) const {
        m.addLog(source_, encoding_, 0, header_, QStringLiteral("log.cbr"));
    }

private:
    static LogSource open(const QString& path, bool standardInput) {
        if (!standardInput)
            return LogSource::file(path);
        std::FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
        LogSource source = LogSource::standardInput(in);
        std::fclose(in);
        return source;
    }

    QTemporaryDir dir_;
    QString path_;
    LogSource source_;
    TextEncoding encoding_;
    ConversionState header_;
};

} // namespace

TEST(LogbookMergeInBlocks, MergesAsTheLogHeldAsLines) {
    struct Case {
        const char* name;
        qsizetype nulAt = -1;         // a NUL put in there ends the text
        const char* lineEnd = "\r\n"; // what ends every line
        qsizetype loneCrAt = -1;      // the line end before there becomes a lone CR
        const char* encoding = "UTF-8";
        bool standardInput = false;
        bool newExchanges = false;
    };
    const Case cases[] = {
        {"whole"},
        {"ended by a NUL", 700000},
        {"lines ended by LF", -1, "\n"},
        {"a lone CR in one block", -1, "\r\n", 400000},
        {"lines ended by CR", -1, "\r"},
        {"a code page ICU decodes", -1, "\r\n", -1, "windows-1251"},
        {"from standard input", -1, "\n", -1, "UTF-8", true},
        {"an exchange new on every line", -1, "\r\n", -1, "UTF-8", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files files = makeFiles(-1, c.newExchanges);
        files.log.replace("\r\n", c.lineEnd);
        if (c.nulAt >= 0)
            files.log[c.nulAt] = '\0';
        if (c.loneCrAt >= 0)
            files.log.remove(files.log.indexOf('\n', c.loneCrAt), 1);
        const std::optional<TextEncoding> encoding =
            TextEncoding::fromName(QString::fromLatin1(c.encoding));
        ASSERT_TRUE(encoding);
        const LineList held = TextFileReader::decodeLines(files.log, *encoding);
        LogbookMerge asLines(modes(), contests());
        asLines.addLog(held, QStringLiteral("log.cbr"));
        asLines.merge(files.logbook, QStringLiteral("book.adi"));

        const InBlocks log(files.log, *encoding, c.standardInput);
        LogbookMerge inBlocks(modes(), contests());
        log.addTo(inBlocks);
        inBlocks.merge(files.logbook, QStringLiteral("book.adi"));

        const Merged a = result(asLines);
        const Merged b = result(inBlocks);
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.messages, b.messages);
        EXPECT_EQ(asLines.counts().lines, inBlocks.counts().lines);
        EXPECT_EQ(asLines.counts().added, inBlocks.counts().added);
        EXPECT_GT(inBlocks.counts().matched, 0);
        EXPECT_GT(inBlocks.counts().differing, 0);
        // The last QSO's exchange, whichever way its fields were had.
        EXPECT_TRUE(
            b.bytes.contains(c.newExchanges ? "<SRX_STRING:9>599 12099" : "<SRX_STRING:6>599 40"));
        // The lines without a record are named by their line in the whole log.
        int first = 0;
        while (!missing(first))
            ++first;
        EXPECT_TRUE(b.messages.join(u'\n').contains(
            QStringLiteral("line %1 (").arg(kHeaderLines + first + 1)))
            << b.messages.join(u'\n').toStdString();
    }
}

TEST(LogbookMergeInBlocks, ALineThatFailsIsNamedByItsLineInTheWholeLog) {
    constexpr qsizetype kBad = 10007; // well past the first block
    const Files files = makeFiles(kBad);
    const InBlocks log(files.log);
    LogbookMerge m(modes(), contests());
    log.addTo(m);
    try {
        m.merge(files.logbook, QStringLiteral("book.adi"));
        ADD_FAILURE();
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().startsWith(QStringLiteral("log.cbr:%1: ").arg(kBad)))
            << failure.message().toStdString();
    }
}
