#include "CabrilloCheck.h"

#include "AdifBands.h"
#include "BlockPipeline.h"
#include "ContestPeriod.h"
#include "ExchangeShapes.h"
#include "Frequency.h"
#include "HashBuckets.h"
#include "HugePages.h"
#include "QsoTokenLayout.h"
#include "Text.h"
#include "TextLineReader.h"
#include "TokenKind.h"
#include "WorkPool.h"

#include <QDate>
#include <QHash>

#include <functional>
#include <memory>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace ravenquay {

namespace {

using namespace text::literals;

constexpr std::array<QStringView, 5> kModeCodes{u"CW", u"PH", u"FM", u"RY", u"DG"};

// A day of a QSO line: its year and its Julian day.
struct Day {
    int year;
    qint64 julianDay;
};

// yyyy-mm-dd of a real day.
std::optional<Day> dateOf(QStringView s) {
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const int year = TokenKinds::number(s.first(4));
    const int month = TokenKinds::number(s.sliced(5, 2));
    const int day = TokenKinds::number(s.sliced(8, 2));
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1930)
        return std::nullopt;
    return Day{year, date.toJulianDay()};
}

// hhmm of a real time of day, as minutes.
int timeOf(QStringView s) {
    if (s.size() != 4)
        return -1;
    const int h = TokenKinds::number(s.first(2));
    const int m = TokenKinds::number(s.sliced(2));
    return h >= 0 && h < 24 && m >= 0 && m < 60 ? h * 60 + m : -1;
}

// The band of the frequency column: a designator's, or kHz digits (a
// fraction allowed); null for a column that is neither, empty for kHz on
// no band. The view is of the band table's own text.
std::optional<QStringView> bandOf(QStringView column) {
    if (const QStringView band = AdifBands::designatorBand(column); !band.isEmpty())
        return band;
    qsizetype dots = 0;
    for (const QChar c : column) {
        if (c == u'.')
            ++dots;
        else if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
    }
    if (column.isEmpty() || dots > 1 || column == u".")
        return std::nullopt;
    // Whole kHz, what nearly every line has, straight to units of 100 Hz:
    // the same band as by way of the MHz text.
    if (dots == 0 && column.size() <= 9) {
        qint64 khz = 0;
        for (const QChar c : column)
            khz = khz * 10 + (c.unicode() - u'0');
        return AdifBands::bandAt(khz * 10);
    }
    Frequency::Buffer buffer;
    return AdifBands::bandOf(Frequency::megahertz(column, buffer));
}

// The index of a Cabrillo mode code in kModeCodes (letters in either case), -1 for none.
int modeIndex(QStringView mode) {
    for (size_t i = 0; i < kModeCodes.size(); ++i)
        if (mode.size() == 2 && (mode[0].unicode() & ~0x20) == kModeCodes[i][0].unicode() &&
            (mode[1].unicode() & ~0x20) == kModeCodes[i][1].unicode())
            return static_cast<int>(i);
    return -1;
}

// Calls and exchange values as numbers, so that a million QSOs are compared
// without a string each: a text of up to 12 characters of 0-9, A-Z (either
// case), '/' and '-' packs into 64 bits, 39 symbols a character; any other
// text gets a number above those, kept with its text.
class Packer {
public:
    // The number of a text that packs, 0 for one that does not: a function
    // of the text alone, so it may be taken on any thread.
    static quint64 packed(QStringView text) {
        if (text.isEmpty() || text.size() > kMaxPacked)
            return 0;
        quint64 value = 0;
        for (const QChar c : text) {
            const int digit = symbolOf(c.unicode());
            if (digit == 0)
                return 0;
            value = value * kBase + static_cast<quint64>(digit);
        }
        return value;
    }

    // The number of text; its packed number when known.
    quint64 code(QStringView text, quint64 packedCode) {
        return packedCode != 0 ? packedCode : code(text);
    }

    quint64 code(QStringView text) {
        if (const quint64 value = packed(text); value != 0)
            return value;
        const QString upper = text.toString().toUpper();
        const auto it = others_.constFind(upper);
        if (it != others_.constEnd())
            return *it;
        const quint64 id = kLimit + texts_.size();
        others_.insert(upper, id);
        texts_.push_back(upper);
        return id;
    }

    QString text(quint64 code) const {
        if (code >= kLimit)
            return texts_[static_cast<size_t>(code - kLimit)];
        QString out;
        while (code > 0) {
            out.prepend(QChar(kSymbols[code % kBase - 1]));
            code /= kBase;
        }
        return out;
    }

private:
    static constexpr qsizetype kMaxPacked = 12;
    static constexpr quint64 kBase = 39;
    // 39^12: every packed text lies below.
    static constexpr quint64 kLimit = 12381557655576425121ULL;
    static constexpr char16_t kSymbols[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/-";

    static int symbolOf(char16_t u) {
        if (u >= u'0' && u <= u'9')
            return u - u'0' + 1;
        if (u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - u'a' + u'A');
        if (u >= u'A' && u <= u'Z')
            return u - u'A' + 11;
        if (u == u'/')
            return 37;
        if (u == u'-')
            return 38;
        return 0;
    }

    QHash<QString, quint64> others_;
    std::vector<QString> texts_;
};

// A token kind in words, for the findings.
QString kindWords(TokenKind kind) {
    switch (kind) {
    case TokenKind::Report:
        return QStringLiteral("report");
    case TokenKind::CqZone:
        return QStringLiteral("zone");
    case TokenKind::ItuZone:
        return QStringLiteral("ITU zone");
    case TokenKind::Section:
        return QStringLiteral("section");
    case TokenKind::Precedence:
        return QStringLiteral("precedence");
    case TokenKind::Locator:
        return QStringLiteral("locator");
    case TokenKind::Iota:
        return QStringLiteral("IOTA reference");
    case TokenKind::Dok:
        return QStringLiteral("DOK");
    default:
        return TokenKinds::name(kind).toString();
    }
}

// Why token is no value of kind, in the words of the ADIF 3 warnings.
QString valueProblem(const ExchangeToken& kind, QStringView token) {
    switch (kind.kind) {
    case TokenKind::CqZone:
        return QStringLiteral("zone %1 is not 1-40").arg(token);
    case TokenKind::ItuZone:
        return QStringLiteral("ITU zone %1 is not 1-90").arg(token);
    case TokenKind::State:
        return QStringLiteral("'%1' is no state or province").arg(token);
    case TokenKind::Section:
        return QStringLiteral("'%1' is no section").arg(token);
    case TokenKind::Age:
        return QStringLiteral("'%1' is no age").arg(token);
    default:
        return QStringLiteral("'%1' is no %2").arg(token, kindWords(kind.kind));
    }
}

// The kinds a station keeps through a contest: a change on the sent side,
// or two values for one station on the received side, is likely a fault.
bool sentStays(TokenKind kind) {
    switch (kind) {
    case TokenKind::CqZone:
    case TokenKind::ItuZone:
    case TokenKind::State:
    case TokenKind::Section:
    case TokenKind::Class:
    case TokenKind::Name:
        return true;
    default:
        return false;
    }
}
bool receivedStays(TokenKind kind) {
    return sentStays(kind) || kind == TokenKind::Check || kind == TokenKind::Dok ||
           kind == TokenKind::Age || kind == TokenKind::District || kind == TokenKind::Precedence;
}

// The first alternative of side whose tokens have the shapes of its kinds.
const ExchangeTemplate* shapedAlternative(const std::vector<ExchangeTemplate>& side,
                                          std::span<const QStringView> tokens) {
    for (const ExchangeTemplate& exchange : side) {
        if (exchange.size() != tokens.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < tokens.size() && all; ++i)
            all = TokenKinds::hasShape(exchange[i].kind, tokens[i]);
        if (all)
            return &exchange;
    }
    return nullptr;
}

// The alternative of side the tokens fit, values and all (fits: true); else
// the first whose shapes they have, whose values are then at fault; else null.
struct Fitting {
    const ExchangeTemplate* shape;
    bool fits;
};
Fitting fittingAlternative(const std::vector<ExchangeTemplate>& side,
                           std::span<const QStringView> tokens) {
    for (const ExchangeTemplate& exchange : side) {
        if (exchange.size() != tokens.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < tokens.size() && all; ++i)
            all = ContestTable::fits(exchange[i], tokens[i]);
        if (all)
            return {&exchange, true};
    }
    return {shapedAlternative(side, tokens), false};
}

// Whether contest is one of those whose logs need a LOCATION line.
// name: the table's Cabrillo name, or the log's own for a contest outside it.
bool needsLocation(QStringView name) {
    QString n = name.trimmed().toString().toUpper();
    n.replace(u' ', u'-').replace(u'_', u'-');
    return n == u"IARU-HF" || n.startsWith(u"ARRL-") || (n.startsWith(u"CQ-") && n != u"CQ-M");
}

// The CATEGORY-* lines a Cabrillo 2.0 CATEGORY word stands for.
QStringList category3(QStringView word, const HeaderValues& header) {
    const QString w = word.toString().toUpper();
    static const struct {
        const char16_t* word;
        const char16_t* lines;
    } kOperatorWords[] = {
        {u"SINGLE-OP-ASSISTED", u"CATEGORY-OPERATOR: SINGLE-OP|CATEGORY-ASSISTED: ASSISTED"},
        {u"SINGLE-OP-PORTABLE", u"CATEGORY-OPERATOR: SINGLE-OP|CATEGORY-STATION: PORTABLE"},
        {u"MULTI-ONE", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: ONE"},
        {u"MULTI-TWO", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: TWO"},
        {u"MULTI-MULTI", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: UNLIMITED"},
        {u"MULTI-LIMITED", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: LIMITED"},
        {u"MULTI-UNLIMITED", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: UNLIMITED"},
        {u"SCHOOL-CLUB", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-STATION: SCHOOL"},
        {u"ROVER", u"CATEGORY-STATION: ROVER"},
        {u"SWL", u"CATEGORY-TRANSMITTER: SWL"},
    };
    for (const auto& o : kOperatorWords)
        if (w == QStringView(o.word))
            return QString::fromUtf16(o.lines).split(u'|');
    // A word of one of the 3.0 lists.
    for (const QStringView tag :
         {u"CATEGORY-OPERATOR"_sv, u"CATEGORY-BAND"_sv, u"CATEGORY-POWER"_sv, u"CATEGORY-MODE"_sv,
          u"CATEGORY-ASSISTED"_sv}) {
        const HeaderTag* row = header.find(tag);
        if (row && row->unlisted != HeaderTag::Unlisted::Any && row->lists(w))
            return {QStringLiteral("%1: %2").arg(tag, w)};
    }
    if (w == u"PH")
        return {QStringLiteral("CATEGORY-MODE: SSB")};
    if (w == u"RY")
        return {QStringLiteral("CATEGORY-MODE: RTTY")};
    return {};
}

// What the header says, gathered before the QSO lines are checked.
struct Header {
    qint64 start = 0; // START-OF-LOG's line; 0: none
    qint64 end = 0;   // the last END-OF-LOG's line
    QString callsign;
    QString contest;
    bool hasContest = false;
    QString operatorCategory;
    QString stationCategory;
    bool hasLocation = false;
    bool hasEmail = false;
    bool hasOperators = false;
    bool hasTransmitter = false;
};

// What the checks across lines need of a line, found beside the other lines.
struct QsoFacts {
    qint64 line = 0;
    bool qso = false;       // false: a line after the header's end that is no QSO line
    qint32 at = 0;          // where it is in its block
    qint64 minute = -1;     // of its real date and time; -1 for none
    bool inPeriod = false;  // the minute in the contest's period, when it has days
    QStringView call{};     // the received call; empty for none
    quint64 packedCall = 0; // Packer::packed(call)
    std::optional<QStringView> band{};
    int mode = -1; // in kModeCodes
    QStringView transmitter{};
    size_t firstValue = 0; // its values in the block's
    size_t values = 0;
};

// A value of an exchange that fits, of a kind followed across lines.
struct ValueFact {
    TokenKind kind;
    bool sent;
    QStringView text;
    quint64 packed = 0; // Packer::packed(text), for a received value
};

class Run {
public:
    // The next line of the log, false at its end; the view holds until the
    // next call.
    using Lines = std::function<bool(QStringView& line)>;
    // A reader from the log's start; called once a pass.
    using Pass = std::function<Lines()>;

    // How far the first pass reads: the header lines come before the QSO
    // lines in nearly every log, so the first QSO line ends the header, and
    // the lines after it are taken with the QSO lines (a log is read once
    // more when one of them changes how its QSOs are checked: lateHeader()).
    enum class Scan { ToFirstQso, Whole };

    // logBytes, the log's size, sizes the lists the QSOs go into.
    Run(const ContestTable& contests, const HeaderValues& header, Pass pass, QStringView contest,
        Scan scan, qint64 logBytes)
        : contests_(contests), headerValues_(header), pass_(std::move(pass)),
          wanted_(contest.toString()), scan_(scan), logBytes_(logBytes) {}

    // A log from this size on is checked on every core. The check of the
    // 1M-QSO log (81 MB) took 0.75 s on one thread; on two cores, with the
    // duplicates and two exchanges found in hash buckets, it takes 0.36 s and
    // 60 MB (medians of 9, interleaved with its default conversion's 0.50 s;
    // make bench: 0.78 times the conversion's time).
    static constexpr qint64 kParallelBytes = qint64{4} << 20;
    static constexpr qsizetype kBlockChars = qsizetype{1} << 18;

    // The first pass over the log: its header.
    void scan() {
        scanHeader();
        checkHeader();
    }

    // The second: the QSO lines and the header lines the first left; then
    // the findings. Throws what the log's reader throws.
    CheckReport run() {
        // Room for as many QSOs as the log can hold: memory never touched costs
        // nothing, and the list grows without copying itself.
        qsos_.reserve(roomFor(logBytes_));
        // A big log in blocks on every core: each line on its own beside the
        // others (look), the checks across lines in log order (take).
        const Lines next = pass_();
        qint64 number = 0;
        // Blocks go round: fresh memory for each would cost a page fault per
        // 4 KiB (the 1M-QSO log's check took three times as long, under load).
        std::vector<Block> spare;
        BlockPipeline::run<Block>(
            WorkPool(logBytes_ >= kParallelBytes ? WorkPool::processors() : 1),
            [&](Block& block, size_t /*i*/) {
                if (!spare.empty()) {
                    block = std::move(spare.back());
                    spare.pop_back();
                }
                // A small log takes no room for a big log's block.
                block.text.reserve(std::min<qint64>(kBlockChars, logBytes_) + 4096);
                block.firstLine = number + 1;
                QStringView line;
                while (block.text.size() < kBlockChars && next(line)) {
                    block.text.append(line);
                    block.ends.push_back(block.text.size());
                    ++number;
                }
                return !block.ends.empty();
            },
            [this](Block& block) { look(block); },
            [&](Block& block) {
                take(block);
                block.text.resize(0);
                block.ends.clear();
                block.facts.clear();
                block.values.clear();
                block.report = CheckReport();
                spare.push_back(std::move(block));
                return true;
            });
        lineCount_ = number;
        reportMissing();
        reportAcrossLines();
        // Only QSOs of a real date and time are in or out of the period: a
        // log whose QSO lines have none is told so line by line, and holds no
        // year to name here.
        if (period_ && period_->hasDays() && firstQso_ > 0 && inPeriod_ == 0)
            report_.add(CheckRule::NothingInPeriod, firstQso_, [this] {
                const ContestPeriod::Window w = period_->nearest(firstMinute_);
                return QStringLiteral("no QSO inside the period of %1 (in that year %2): the "
                                      "wrong year or the wrong CONTEST?")
                    .arg(contestName_, ContestPeriod::describe(w));
            });
        return std::move(report_);
    }

private:
    // About as many QSOs as a log of logBytes holds, a QSO line having some
    // 40 bytes or more.
    static size_t roomFor(qint64 logBytes) {
        return static_cast<size_t>(std::clamp<qint64>(logBytes / 40, 0, 1 << 26));
    }

    // A QSO as the duplicates and the two exchanges are found: its call,
    // band and mode, and one of its received values of a kind the station
    // keeps. A QSO with more such values adds an item for each further one,
    // without band and mode. Filed by call: a QSO's items, and all the items
    // of one call, share a bucket.
    struct Qso {
        quint64 call;
        quint64 value; // its code
        qint32 line;
        quint16 bandMode; // band index * 8 + mode index; kNoBandMode: none
        quint8 kind;      // the value's TokenKind; kNoKind: none
        quint8 slot;      // the value's place among the line's received values
    };
    static constexpr quint16 kNoBandMode = 0xFFFF;
    static constexpr quint8 kNoKind = 0xFF;
    static quint64 byCall(const Qso& q) { return mixPair(q.call, 0); }
    // A duplicate: the same call, band and mode.
    struct SameContact {
        static bool has(const Qso& q) { return q.bandMode != kNoBandMode; }
        static quint64 hash(const Qso& q) { return mixPair(q.call, q.bandMode); }
        static bool equal(const Qso& a, const Qso& b) {
            return a.call == b.call && a.bandMode == b.bandMode;
        }
    };
    // Two exchanges: the same call and kind of value.
    struct SameKind {
        static bool has(const Qso& q) { return q.kind != kNoKind; }
        static quint64 hash(const Qso& q) { return mixPair(q.call, q.kind); }
        static bool equal(const Qso& a, const Qso& b) {
            return a.call == b.call && a.kind == b.kind;
        }
    };
    using Place = HashBuckets<Qso>::Place;

    // The periods of a year and the one before (a contest may start on New
    // Year's Eve), as last asked for.
    struct YearWindows {
        int year = 0;
        std::vector<ContestPeriod::Window> windows;
    };

    struct Seen {
        QString value;
        qint64 line = 0;
    };

    void scanHeader() {
        Header& h = header_;
        qint64 before = 0;
        qint64 firstBefore = 0;
        const Lines next = pass_();
        QStringView line;
        while (next(line)) {
            const qint64 number = ++scanned_;
            const QStringView tag = text::tagOf(line);
            if (h.start == 0) {
                if (tag.compare(u"START-OF-LOG", Qt::CaseInsensitive) == 0) {
                    h.start = number;
                    if (text::valueOf(line) == u"2.0")
                        report_.add(CheckRule::Cabrillo2, number,
                                    QStringLiteral("START-OF-LOG: 2.0 is Cabrillo 2.0, which "
                                                   "robots are leaving: write START-OF-LOG: 3.0 "
                                                   "(and CATEGORY-* lines for CATEGORY)"));
                } else if (!text::trim(line).isEmpty()) {
                    if (before++ == 0)
                        firstBefore = number;
                }
                continue;
            }
            if (text::equals(tag, u"QSO"_sv) && scan_ == Scan::ToFirstQso) {
                --scanned_;
                break;
            }
            logLine(line, tag, number);
        }
        if (h.start == 0) {
            report_.add(CheckRule::NoStartOfLog, 1,
                        QStringLiteral("no START-OF-LOG line: this is no Cabrillo log"));
        } else if (before > 0) {
            report_.add(CheckRule::LinesBeforeStart, firstBefore, [before] {
                return QStringLiteral("%1 line%2 before START-OF-LOG: the robot drops %3")
                    .arg(before)
                    .arg(before == 1 ? QString() : QStringLiteral("s"))
                    .arg(before == 1 ? QStringLiteral("it") : QStringLiteral("them"));
            });
        }
    }

    // A line of the log after START-OF-LOG, other than a QSO line.
    void logLine(QStringView line, QStringView tag, qint64 number) {
        if (text::equals(tag, u"QSO"_sv) || text::equals(tag, u"X-QSO"_sv))
            return;
        if (tag.compare(u"END-OF-LOG", Qt::CaseInsensitive) == 0) {
            header_.end = number;
            return;
        }
        if (text::trim(line).isEmpty())
            return;
        headerLine(line, tag, number);
    }

    // A line after the first QSO line, which the first pass left.
    void lateLine(QStringView line, QStringView tag, qint64 number) {
        for (const QStringView steering :
             {u"CALLSIGN"_sv, u"CONTEST"_sv, u"CATEGORY-OPERATOR"_sv, u"CATEGORY-STATION"_sv})
            if (tag.compare(steering, Qt::CaseInsensitive) == 0)
                lateHeader_ = true;
        logLine(line, tag, number);
    }

public:
    // Whether a header line after the QSO lines changes how they are checked:
    // the log is then checked again with a whole first pass.
    bool lateHeader() const noexcept { return lateHeader_; }

private:
    void headerLine(QStringView line, QStringView tag, qint64 number) {
        Header& h = header_;
        const QStringView value = text::valueOf(line);
        const QString upperTag = tag.toString().toUpper();
        if (tag.isNull()) {
            report_.add(CheckRule::UnknownTag, number, [line] {
                return QStringLiteral("'%1' is no TAG: value line: the robot drops it")
                    .arg(line.left(40));
            });
            return;
        }
        if (upperTag.startsWith(u"X-"))
            return;
        if (upperTag == u"CATEGORY") {
            QStringList lines;
            for (const QStringView word : value.split(u' ', Qt::SkipEmptyParts))
                lines += category3(word, headerValues_);
            report_.add(CheckRule::Cabrillo2, number, [&lines] {
                return lines.isEmpty()
                           ? QStringLiteral("CATEGORY is a Cabrillo 2.0 line: write CATEGORY-* "
                                            "lines instead")
                           : QStringLiteral("CATEGORY is a Cabrillo 2.0 line: write %1 instead")
                                 .arg(lines.join(QStringLiteral(", ")));
            });
            return;
        }
        if (upperTag == u"ARRL-SECTION") {
            h.hasLocation = true;
            report_.add(CheckRule::Cabrillo2, number, [value] {
                return QStringLiteral(
                           "ARRL-SECTION is a Cabrillo 2.0 line: write LOCATION: %1 instead")
                    .arg(value);
            });
            return;
        }
        const HeaderTag* row = headerValues_.find(upperTag);
        if (!row) {
            report_.add(CheckRule::UnknownTag, number, [&upperTag] {
                return QStringLiteral("%1 is no Cabrillo 3.0 tag: the robot may drop the line")
                    .arg(upperTag);
            });
            return;
        }
        int& count = tagLines_[upperTag];
        ++count;
        if (row->maxLines > 0 && count == row->maxLines + 1)
            report_.add(CheckRule::TooManyLines, number, [row] {
                return QStringLiteral("more than %1 %2 lines: the robot may drop the rest")
                    .arg(row->maxLines)
                    .arg(row->tag);
            });
        if (row->maxLength > 0 && line.size() > row->maxLength)
            report_.add(CheckRule::LineTooLong, number, [row, line] {
                return QStringLiteral("%1 line of %2 characters, longer than %3")
                    .arg(row->tag)
                    .arg(line.size())
                    .arg(row->maxLength);
            });
        if (!value.isEmpty() && !row->lists(value)) {
            const bool error = row->unlisted == HeaderTag::Unlisted::Error;
            report_.add(error ? CheckRule::UnlistedValue : CheckRule::UnlistedValueWarning, number,
                        [row, value] {
                            return QStringLiteral("%1: '%2' is not one of %3")
                                .arg(row->tag, value, row->values.join(u' '));
                        });
        }
        if (upperTag == u"CALLSIGN") {
            h.callsign = value.toString().toUpper();
            callsignLine_ = number;
        } else if (upperTag == u"CONTEST") {
            h.contest = value.toString();
            h.hasContest = true;
        } else if (upperTag == u"CATEGORY-OPERATOR") {
            h.operatorCategory = value.toString().toUpper();
        } else if (upperTag == u"CATEGORY-STATION") {
            h.stationCategory = value.toString().toUpper();
        } else if (upperTag == u"CATEGORY-TRANSMITTER") {
            h.hasTransmitter = true;
        } else if (upperTag == u"LOCATION") {
            h.hasLocation = h.hasLocation || !value.isEmpty();
        } else if (upperTag == u"EMAIL") {
            h.hasEmail = h.hasEmail || !value.isEmpty();
        } else if (upperTag == u"OPERATORS") {
            h.hasOperators = h.hasOperators || !value.isEmpty();
        } else if (upperTag == u"CLAIMED-SCORE") {
            if (!value.isEmpty() && !ExchangeShapes::isWholeNumber(value))
                report_.add(CheckRule::BadClaimedScore, number, [value] {
                    return QStringLiteral("CLAIMED-SCORE '%1' is no whole number (no commas, "
                                          "decimals or words)")
                        .arg(value);
                });
        }
    }

    void checkHeader() {
        const Header& h = header_;
        if (h.start == 0)
            return;
        const qint64 at = h.start;
        if (h.callsign.isEmpty())
            report_.add(CheckRule::NoCallsign, callsignLine_ ? callsignLine_ : at,
                        QStringLiteral("no CALLSIGN: the robot refuses a log without its call"));
        else if (!ExchangeShapes::isCall(h.callsign))
            report_.add(CheckRule::BadCallsign, callsignLine_, [&h] {
                return QStringLiteral("CALLSIGN '%1' is no call sign").arg(h.callsign);
            });

        contestName_ = wanted_.isEmpty() ? h.contest.trimmed() : wanted_;
        if (wanted_.isEmpty() && contestName_.isEmpty()) {
            report_.add(CheckRule::NoContest, at,
                        QStringLiteral("no CONTEST: the robot cannot tell which contest the log "
                                       "is for"));
        } else {
            contest_ = contests_.find(contestName_);
            if (!contest_) {
                report_.add(CheckRule::UnknownContest, at, [this] {
                    const QStringList near = contests_.nearestNames(contestName_);
                    return QStringLiteral("CONTEST '%1' is not in the contest table%2: its QSO "
                                          "lines are checked without its exchange and period")
                        .arg(contestName_, near.isEmpty()
                                               ? QString()
                                               : QStringLiteral(" (nearest: %1)")
                                                     .arg(near.join(QStringLiteral(", "))));
                });
            } else if (ContestTable::key(contestName_) !=
                       ContestTable::key(contest_->names.front())) {
                report_.add(CheckRule::OtherContestName, at, [this] {
                    return QStringLiteral("CONTEST '%1' is known as %2: write CONTEST: %2")
                        .arg(contestName_, contest_->names.front());
                });
            }
        }
        if (contest_) {
            if (!contest_->period.isEmpty())
                period_ = &contest_->period;
            if (!contest_->modes.isEmpty()) {
                allowedModes_ = 0;
                for (const QString& m : contest_->modes)
                    if (const int index = modeIndex(m); index >= 0)
                        allowedModes_ |= 1u << index;
            }
            for (const ExchangeTemplate& sent : contest_->sent)
                for (const ExchangeTemplate& received : contest_->received)
                    counts_.push_back({static_cast<qsizetype>(sent.size()),
                                       static_cast<qsizetype>(received.size())});
        }
        multiOp_ = h.operatorCategory == u"MULTI-OP";
        ownIsCall_ = ExchangeShapes::isCall(h.callsign);
        movingStation_ = h.stationCategory.startsWith(u"ROVER") || h.stationCategory == u"MOBILE" ||
                         h.stationCategory == u"PORTABLE" || h.stationCategory == u"EXPEDITION" ||
                         h.stationCategory == u"DISTRIBUTED";
    }

    // What the whole header lacks, once every line is read.
    void reportMissing() {
        const Header& h = header_;
        if (h.start == 0)
            return;
        const qint64 at = h.start;
        if (h.end == 0)
            report_.add(CheckRule::NoEndOfLog, lineCount_,
                        QStringLiteral("no END-OF-LOG line: the log looks cut short"));
        const QString cabrilloName = contest_ ? contest_->names.front() : contestName_;
        if (!h.hasLocation && !cabrilloName.isEmpty() && needsLocation(cabrilloName))
            report_.add(CheckRule::NoLocation, at, [&cabrilloName] {
                return QStringLiteral("no LOCATION: %1 wants the ARRL/RAC section, or DX")
                    .arg(cabrilloName);
            });
        const bool multi = h.operatorCategory == u"MULTI-OP";
        if (multi && !h.hasTransmitter)
            report_.add(CheckRule::NoTransmitter, at,
                        QStringLiteral("no CATEGORY-TRANSMITTER for a MULTI-OP entry"));
        if (multi && !h.hasOperators)
            report_.add(CheckRule::NoOperators, at,
                        QStringLiteral("MULTI-OP without OPERATORS: name the operators"));
        if (!h.hasEmail)
            report_.add(CheckRule::NoEmail, at,
                        QStringLiteral("no EMAIL: the sponsor cannot answer about the log"));
    }

    // A block of the log's lines, and what they say on their own.
    struct Block {
        QString text;                  // the lines, one after the other
        std::vector<qsizetype> ends;   // where each ends in text
        qint64 firstLine = 0;          // the number of the first
        CheckReport report;            // the findings of each line on its own
        std::vector<QsoFacts> facts;   // what the checks across lines need
        std::vector<ValueFact> values; // the exchange values they follow

        QStringView line(size_t i) const {
            const qsizetype start = i == 0 ? 0 : ends[i - 1];
            return QStringView(text).sliced(start, ends[i] - start);
        }
    };

    // Each line of block on its own; on any thread, beside other blocks.
    void look(Block& block) const {
        QsoTokenLayout layout;
        YearWindows windows;
        block.facts.reserve(block.ends.size());
        for (size_t i = 0; i < block.ends.size(); ++i) {
            const QStringView line = block.line(i);
            const qint64 number = block.firstLine + static_cast<qint64>(i);
            const QStringView tag = text::tagOf(line);
            if (text::equals(tag, u"QSO"_sv) && (header_.start == 0 || number > header_.start))
                lookQso(line, number, layout, windows, block);
            else if (number > scanned_)
                block.facts.push_back({.line = number, .at = static_cast<qint32>(i)});
        }
    }

    void lookQso(QStringView line, qint64 number, QsoTokenLayout& layout, YearWindows& windows,
                 Block& block) const {
        CheckReport& report = block.report;
        ++report.qsos;
        if (contest_)
            layout.lay(line, false, counts_);
        else
            layout.lay(line, false);

        const QStringView freq = layout.frequency();
        const QStringView mode = layout.mode();
        if (freq.isEmpty()) {
            report.add(CheckRule::QsoShape, number, QStringLiteral("a QSO line without fields"));
            return;
        }
        QsoFacts fact{.line = number, .qso = true};
        fact.band = bandOf(freq);
        const std::optional<QStringView>& band = fact.band;
        if (!band)
            report.add(CheckRule::QsoFrequency, number, [freq] {
                return QStringLiteral("frequency '%1' is neither kHz nor a band designator")
                    .arg(freq);
            });
        else if (contest_ && !band->isEmpty() && !contest_->bands.isEmpty() &&
                 !contest_->bands.contains(*band))
            report.add(CheckRule::BandNotAllowed, number, [this, band] {
                return QStringLiteral("%1 is not held on %2").arg(contestName_, *band);
            });

        fact.mode = modeIndex(mode);
        if (fact.mode < 0)
            report.add(CheckRule::QsoMode, number, [mode] {
                return QStringLiteral("mode '%1' is no Cabrillo mode (CW, PH, FM, RY or DG)")
                    .arg(mode);
            });
        else if (contest_ && (allowedModes_ & (1u << fact.mode)) == 0)
            report.add(CheckRule::ModeNotAllowed, number, [this, mode] {
                return QStringLiteral("%1 is not held in mode %2").arg(contestName_, mode);
            });

        const std::optional<Day> date = dateOf(layout.date());
        const int time = timeOf(layout.time());
        if (!date)
            report.add(CheckRule::QsoDate, number, [&layout] {
                return QStringLiteral("'%1' is no real date (yyyy-mm-dd)").arg(layout.date());
            });
        if (time < 0)
            report.add(CheckRule::QsoTime, number, [&layout] {
                return QStringLiteral("'%1' is no real time (hhmm)").arg(layout.time());
            });
        if (date && time >= 0) {
            fact.minute = ContestPeriod::minuteOfJulianDay(date->julianDay, time);
            if (period_ && period_->hasDays())
                fact.inPeriod = inPeriod(fact.minute, date->year, windows);
        }

        checkSentCall(layout.sentCall(), number, report);
        fact.call = layout.receivedCall();
        fact.packedCall = Packer::packed(fact.call);
        if (fact.call.isEmpty())
            report.add(CheckRule::QsoShape, number, QStringLiteral("no received call"));
        else if (contest_)
            lookExchanges(layout, fact, block);
        fact.transmitter = layout.transmitter();
        block.facts.push_back(fact);
    }

    // What the lines of block, in log order, say across lines.
    void take(const Block& block) {
        report_.append(block.report);
        for (const QsoFacts& fact : block.facts) {
            if (!fact.qso) {
                const QStringView line = block.line(static_cast<size_t>(fact.at));
                lateLine(line, text::tagOf(line), fact.line);
                continue;
            }
            if (fact.minute >= 0)
                checkWhen(fact.minute, fact.inPeriod, fact.line);
            if (fact.call.isEmpty())
                continue;
            const quint64 callCode = calls_.code(fact.call, fact.packedCall);
            const int bandIndex = fact.band ? indexOfBand(*fact.band) : -1;
            const auto values = std::span(block.values).subspan(fact.firstValue, fact.values);
            const auto line = static_cast<qint32>(fact.line);
            Qso qso{callCode, 0, line, kNoBandMode, kNoKind, 0};
            if (fact.band && fact.mode >= 0)
                qso.bandMode = static_cast<quint16>(bandIndex * 8 + fact.mode);
            // The QSO goes in with its first received value; any more go in
            // beside it, without band and mode (a contact is counted once).
            quint8 slot = 0;
            for (const ValueFact& value : values) {
                if (value.sent)
                    continue;
                Qso item = qso;
                item.value = values_.code(value.text, value.packed);
                item.kind = static_cast<quint8>(value.kind);
                item.slot = slot;
                if (slot > 0)
                    item.bandMode = kNoBandMode;
                qsos_.push_back(item);
                slot = static_cast<quint8>(std::min(slot + 1, 255));
            }
            if (slot == 0 && qso.bandMode != kNoBandMode)
                qsos_.push_back(qso);
            for (const ValueFact& value : values) {
                if (!value.sent)
                    continue;
                if (value.kind == TokenKind::Serial)
                    checkSerial(TokenKinds::number(value.text), bandIndex, fact.transmitter,
                                fact.line);
                else
                    checkSentStays(value.kind, value.text, fact.line);
            }
        }
    }

    // The index of band among those seen, a new one added.
    int indexOfBand(QStringView band) {
        // Bands are views of the band table's text: the same view nearly
        // always, compared first by where it is (comparing the texts of each
        // QSO's band took a quarter of the ordered work).
        for (size_t i = 0; i < bands_.size(); ++i)
            if (bands_[i].data() == band.data() && bands_[i].size() == band.size())
                return static_cast<int>(i);
        for (size_t i = 0; i < bands_.size(); ++i)
            if (bands_[i] == band)
                return static_cast<int>(i);
        bands_.push_back(band);
        return static_cast<int>(bands_.size()) - 1;
    }

    // Whether minute, of a date in year, lies in the contest's period; on any
    // thread, each with its own cache.
    bool inPeriod(qint64 minute, int year, YearWindows& cache) const {
        if (year != cache.year) {
            cache.year = year;
            cache.windows = period_->windowsOf(year);
            const std::vector<ContestPeriod::Window> before = period_->windowsOf(year - 1);
            cache.windows.insert(cache.windows.end(), before.begin(), before.end());
        }
        return std::any_of(
                   cache.windows.begin(), cache.windows.end(),
                   [minute](const auto& w) { return minute >= w.start && minute < w.end; }) ||
               period_->inWeeklySession(minute);
    }

    // inside: inPeriod() of the QSO, when the period has days.
    void checkWhen(qint64 minute, bool inside, qint64 number) {
        if (firstQso_ == 0) {
            firstQso_ = number;
            firstMinute_ = minute;
        }
        if (lastMinute_ >= 0 && minute < lastMinute_)
            report_.add(CheckRule::OutOfOrder, number, [this, minute] {
                return QStringLiteral("QSO at %1 after line %2's at %3: QSO lines go in time "
                                      "order")
                    .arg(clock(minute))
                    .arg(lastLine_)
                    .arg(clock(lastMinute_));
            });
        if (minute >= lastMinute_) {
            lastMinute_ = minute;
            lastLine_ = number;
        }
        if (!period_)
            return;
        if (period_->hasDays()) {
            if (inside) {
                ++inPeriod_;
            } else {
                report_.add(CheckRule::OutOfPeriod, number, [this, minute] {
                    return QStringLiteral("QSO at %1 outside the period of %2 (%3): the sponsor "
                                          "removes it")
                        .arg(clock(minute), contestName_,
                             ContestPeriod::describe(period_->nearest(minute)));
                });
            }
        } else if (period_->lengthMinutes() > 0 &&
                   minute - firstMinute_ >= period_->lengthMinutes()) {
            report_.add(CheckRule::LongerThanContest, number, [this, minute] {
                return QStringLiteral("QSO at %1, %2 h after the first (line %3): %4 lasts %5")
                    .arg(clock(minute))
                    .arg((minute - firstMinute_) / 60)
                    .arg(firstQso_)
                    .arg(contestName_, hours(period_->lengthMinutes()));
            });
        }
    }

    static QString hours(qint64 minutes) {
        return minutes % 60 == 0 ? QStringLiteral("%1 h").arg(minutes / 60)
                                 : QStringLiteral("%1 min").arg(minutes);
    }

    static QString clock(qint64 minute) {
        const ContestPeriod::Window w{minute, minute + 1};
        QString text = ContestPeriod::describe(w);
        return text.left(text.indexOf(QStringLiteral(" to ")));
    }

    void checkSentCall(QStringView sent, qint64 number, CheckReport& report) const {
        const QString& own = header_.callsign;
        // A CALLSIGN that is no call sign has its own error.
        if (!ownIsCall_ || sent.isEmpty() || sent == own ||
            sent.compare(own, Qt::CaseInsensitive) == 0)
            return;
        if (movingStation_) {
            // A rover or a portable station signs its call with a portable part.
            for (const QStringView part : sent.split(u'/'))
                for (const QStringView ownPart : QStringView(own).split(u'/'))
                    if (part.size() > 2 && part.compare(ownPart, Qt::CaseInsensitive) == 0)
                        return;
        }
        report.add(CheckRule::SentCall, number, [sent, &own] {
            return QStringLiteral("sent call %1 is not CALLSIGN %2").arg(sent, own);
        });
    }

    // The duplicates and the stations with two exchanges, once every QSO is
    // in: found (in a big log on two threads, half of the buckets each) and
    // reported in the order of the lines (and of the values on one line).
    // Only the QSOs behind the texts the report keeps are looked up.
    void reportAcrossLines() {
        if (qsos_.size() < 2)
            return;
        // A small log's repeats are found sooner than a thread starts.
        const WorkPool pool(logBytes_ >= kParallelBytes ? WorkPool::processors() : 1);
        buckets_.emplace(std::span<const Qso>(qsos_), byCall, pool);
        // The list in its order is no longer needed.
        qsos_ = decltype(qsos_)();
        const HashBuckets<Qso>& qsos = *buckets_;
        // By line, a byte of what was found there: kDuplicate, and the number
        // of values that differ from their station's first (saturating).
        // One byte a line: a bigger record of each finding, written at random
        // lines, cost more in cache misses than the finding itself.
        std::vector<quint8, HugePages::Allocator<quint8>> found(static_cast<size_t>(lineCount_) +
                                                                1);
        // The lines with more such values than a byte counts, one entry for
        // each more (seldom), by part.
        std::array<std::vector<size_t>, 2> beyond;
        // All items of a line share its call, so its bucket and its part:
        // each byte is written by one thread.
        pool.run(2, [&](size_t part) {
            qsos.forEachRepeat<SameContact>(
                [&](Place at, Place /*first*/) {
                    found[static_cast<size_t>(qsos.at(at).line)] |= kDuplicate;
                },
                part, 2);
            qsos.forEachRepeat<SameKind>(
                [&](Place at, Place first) {
                    const Qso& q = qsos.at(at);
                    if (q.value == qsos.at(first).value)
                        return;
                    quint8& here = found[static_cast<size_t>(q.line)];
                    if ((here & kTwoCount) == kTwoCount)
                        beyond[part].push_back(static_cast<size_t>(q.line));
                    else
                        here = static_cast<quint8>(here + kOneTwo);
                },
                part, 2);
        });
        std::vector<size_t> more = std::move(beyond[0]);
        more.insert(more.end(), beyond[1].begin(), beyond[1].end());
        std::sort(more.begin(), more.end());

        // The texts the report keeps: its first findings of each rule.
        std::vector<size_t> dupeLines;
        std::vector<size_t> twoLines;
        for (size_t line = 0; line < found.size(); ++line) {
            if ((found[line] & kDuplicate) && dupeLines.size() < CheckReport::kShown)
                dupeLines.push_back(line);
            if ((found[line] & kTwoCount) && twoLines.size() < CheckReport::kShown)
                twoLines.push_back(line);
            if (dupeLines.size() == CheckReport::kShown && twoLines.size() == CheckReport::kShown)
                break;
        }
        const Resolved resolved = resolve(dupeLines, twoLines);

        size_t next = 0;
        for (size_t line = 0; line < found.size(); ++line) {
            const quint8 here = found[line];
            if (here == 0)
                continue;
            const auto at = static_cast<qint64>(line);
            if (here & kDuplicate)
                report_.add(CheckRule::Duplicate, at, [&, line] {
                    return dupeText(resolved.dupes.contains(line) ? resolved : resolve({line}, {}),
                                    line);
                });
            size_t twos = (here & kTwoCount) / kOneTwo;
            for (; next < more.size() && more[next] == line; ++next)
                ++twos;
            for (size_t k = 0; k < twos; ++k)
                report_.add(CheckRule::TwoExchanges, at, [&, line, k] {
                    return twoText(resolved.twos.contains(line) ? resolved : resolve({}, {line}),
                                   line, k);
                });
        }
    }

    static constexpr quint8 kDuplicate = 1;
    static constexpr quint8 kOneTwo = 2;
    static constexpr quint8 kTwoCount = 0xFE;

    // The QSOs behind the findings of some lines: for a duplicate the item
    // and the first it repeats, for two exchanges each value on the line that
    // differs from its station's first, in the order of the line, with that
    // first.
    struct Resolved {
        QHash<size_t, std::pair<Place, Place>> dupes;
        QHash<size_t, std::vector<std::pair<Place, Place>>> twos;
    };

    // One pass over the QSOs for the lines asked for.
    Resolved resolve(const std::vector<size_t>& dupeLines,
                     const std::vector<size_t>& twoLines) const {
        Resolved r;
        const HashBuckets<Qso>& qsos = *buckets_;
        for (Place p = 0; p < qsos.size(); ++p) {
            const Qso& q = qsos.at(p);
            const auto line = static_cast<size_t>(q.line);
            if (SameContact::has(q) &&
                std::find(dupeLines.begin(), dupeLines.end(), line) != dupeLines.end()) {
                const Place first = qsos.firstWithKey<SameContact>(p);
                if (first != p)
                    r.dupes.insert(line, {p, first});
            }
            if (SameKind::has(q) &&
                std::find(twoLines.begin(), twoLines.end(), line) != twoLines.end()) {
                const Place first = qsos.firstWithKey<SameKind>(p);
                if (qsos.at(first).value != q.value)
                    r.twos[line].push_back({p, first});
            }
        }
        for (auto& values : r.twos)
            std::sort(values.begin(), values.end(), [&qsos](const auto& a, const auto& b) {
                return qsos.at(a.first).slot < qsos.at(b.first).slot;
            });
        return r;
    }

    QString dupeText(const Resolved& r, size_t line) const {
        // A duplicate has its first's call, band and mode.
        const Qso& first = buckets_->at(r.dupes.value(line).second);
        return QStringLiteral("duplicate of line %1 (%2 on %3 in %4): keep it, the sponsor "
                              "scores it")
            .arg(first.line)
            .arg(calls_.text(first.call), bands_[first.bandMode / 8],
                 kModeCodes[first.bandMode % 8]);
    }

    QString twoText(const Resolved& r, size_t line, size_t k) const {
        const std::vector<std::pair<Place, Place>> values = r.twos.value(line);
        if (k >= values.size()) // never: found and resolve() count alike
            return CheckReport::summary(CheckRule::TwoExchanges);
        const std::pair<Place, Place> two = values[k];
        const Qso& q = buckets_->at(two.first);
        const Qso& first = buckets_->at(two.second);
        return QStringLiteral("%1 sent %2 %3 here and %4 on line %5: likely busted")
            .arg(calls_.text(q.call), kindWords(static_cast<TokenKind>(q.kind)),
                 values_.text(q.value), values_.text(first.value))
            .arg(first.line);
    }

    // The exchange of a QSO line on its own; the values the checks across
    // lines follow go to block.values.
    void lookExchanges(const QsoTokenLayout& layout, QsoFacts& fact, Block& block) const {
        CheckReport& report = block.report;
        const qint64 number = fact.line;
        const std::span<const QStringView> sent = layout.sentExchange();
        const std::span<const QStringView> received = layout.receivedExchange();
        const Fitting sentFit = fittingAlternative(contest_->sent, sent);
        const Fitting receivedFit = fittingAlternative(contest_->received, received);
        if (!sentFit.shape || !receivedFit.shape) {
            const bool sentSide = !sentFit.shape;
            report.add(CheckRule::QsoShape, number, [this, sentSide, sent, received] {
                const ContestTable::Fit fit = ContestTable::fit(
                    sentSide ? contest_->sent : contest_->received, sentSide ? sent : received);
                return QStringLiteral("the %1 exchange does not fit %2: %3")
                    .arg(sentSide ? QStringLiteral("sent") : QStringLiteral("received"),
                         contestName_, fit.problem);
            });
            return;
        }
        fact.firstValue = block.values.size();
        // The values, each side against its shaped alternative (again only
        // where some did not fit it).
        for (size_t i = 0; i < sent.size(); ++i) {
            const ExchangeToken& kind = (*sentFit.shape)[i];
            if (!sentFit.fits && !ContestTable::fits(kind, sent[i])) {
                report.add(CheckRule::SentValue, number, [&kind, &sent, i] {
                    return QStringLiteral("sent %1: the robot refuses the exchange")
                        .arg(valueProblem(kind, sent[i]));
                });
                continue;
            }
            if (kind.kind == TokenKind::Serial || sentStays(kind.kind))
                block.values.push_back({kind.kind, true, sent[i]});
        }
        for (size_t i = 0; i < received.size(); ++i) {
            const ExchangeToken& kind = (*receivedFit.shape)[i];
            if (!receivedFit.fits && !ContestTable::fits(kind, received[i])) {
                report.add(CheckRule::ReceivedValue, number, [&kind, &received, i] {
                    return QStringLiteral("received %1: the robot scores the QSO as busted")
                        .arg(valueProblem(kind, received[i]));
                });
                continue;
            }
            if (receivedStays(kind.kind))
                block.values.push_back(
                    {kind.kind, false, received[i], Packer::packed(received[i])});
        }
        fact.values = block.values.size() - fact.firstValue;
    }

    // A sent value of a kind the station keeps, against the first.
    void checkSentStays(TokenKind kind, QStringView value, qint64 number) {
        Seen& seen = sentValues_[static_cast<size_t>(kind)];
        if (seen.line == 0) {
            seen = {value.toString().toUpper(), number};
        } else if (value.compare(seen.value, Qt::CaseInsensitive) != 0) {
            report_.add(CheckRule::SentChanges, number, [kind, &seen, value] {
                return QStringLiteral("the sent %1 changes from %2 (line %3) to %4")
                    .arg(kindWords(kind), seen.value)
                    .arg(seen.line)
                    .arg(value);
            });
        }
    }

    void checkSerial(int serial, int band, QStringView transmitter, qint64 number) {
        // A multi-operator entry counts its serials a transmitter and a band at a time.
        Serial* last = &serial_;
        if (multiOp_) {
            const QString key = transmitter.toString() + u' ' + QString::number(band);
            last = &serials_[key];
        }
        if (last->line > 0 && serial <= last->value) {
            const Serial seen = *last;
            report_.add(CheckRule::SerialNotIncreasing, number, [serial, seen] {
                return QStringLiteral("sent serial %1 does not increase on line %2's %3")
                    .arg(serial)
                    .arg(seen.line)
                    .arg(seen.value);
            });
        }
        *last = {serial, number};
    }

    const ContestTable& contests_;
    const HeaderValues& headerValues_;
    Pass pass_;
    qint64 lineCount_ = 0;
    qint64 scanned_ = 0; // the lines the first pass read
    bool lateHeader_ = false;
    QString wanted_;
    Scan scan_;
    qint64 logBytes_;
    CheckReport report_;
    Header header_;
    qint64 callsignLine_ = 0;
    QHash<QString, int> tagLines_;
    QString contestName_;
    const Contest* contest_ = nullptr;
    const ContestPeriod* period_ = nullptr;
    std::vector<QsoTokenLayout::SideCounts> counts_;
    bool multiOp_ = false;
    bool ownIsCall_ = false;
    bool movingStation_ = false;
    qint64 firstQso_ = 0;
    qint64 firstMinute_ = 0;
    qint64 lastMinute_ = -1;
    qint64 lastLine_ = 0;
    qint64 inPeriod_ = 0;
    // The bands seen (views of the band table's text).
    std::vector<QStringView> bands_;
    unsigned allowedModes_ = 0x1F;
    std::vector<Qso, HugePages::Allocator<Qso>> qsos_;
    std::optional<HashBuckets<Qso>> buckets_; // the QSOs by call, once all are in
    Packer calls_;
    Packer values_;
    std::array<Seen, 32> sentValues_{};
    struct Serial {
        int value = 0;
        qint64 line = 0;
    };
    Serial serial_;
    QHash<QString, Serial> serials_;
};

} // namespace

CabrilloCheck::CabrilloCheck(const ContestTable& contests, const HeaderValues& header)
    : contests_(contests), header_(header) {}

namespace {

CheckReport checkLines(const ContestTable& contests, const HeaderValues& header,
                       const Run::Pass& pass, QStringView contest, qint64 logBytes) {
    {
        Run run(contests, header, pass, contest, Run::Scan::ToFirstQso, logBytes);
        run.scan();
        CheckReport report = run.run();
        if (!run.lateHeader())
            return report;
    }
    Run run(contests, header, pass, contest, Run::Scan::Whole, logBytes);
    run.scan();
    return run.run();
}

} // namespace

CheckReport CabrilloCheck::check(const LineList& lines, QStringView contest) const {
    return checkLines(
        contests_, header_,
        [&lines]() -> Run::Lines {
            return [&lines, i = qsizetype{0}](QStringView& line) mutable {
                if (i >= lines.size())
                    return false;
                line = lines.at(i++);
                return true;
            };
        },
        contest, lines.size() * 40);
}

CheckReport CabrilloCheck::check(QByteArrayView bytes, QStringView contest) const {
    return checkLines(
        contests_, header_,
        [bytes]() -> Run::Lines {
            auto reader = std::make_shared<TextLineReader>(bytes);
            return [reader](QStringView& line) { return reader->next(line); };
        },
        contest, bytes.size());
}

CheckReport CabrilloCheck::check(const LogSource& log, const std::optional<TextEncoding>& markless,
                                 QStringView contest) const {
    TextEncoding encoding = markless.value_or(TextEncoding());
    bool malformed = false;
    const auto pass = [&log, &encoding, &malformed]() -> Run::Lines {
        std::shared_ptr<TextLineReader> reader = log.lines(encoding);
        return [reader, &malformed](QStringView& line) {
            if (reader->next(line))
                return true;
            malformed = reader->malformed();
            return false;
        };
    };
    CheckReport report = checkLines(contests_, header_, pass, contest, log.size());
    // A log that is not the UTF-8 it was read as was written in a legacy code
    // page: checked again in that one.
    if (malformed && !markless) {
        encoding = log.guessLegacy();
        report = checkLines(contests_, header_, pass, contest, log.size());
    }
    return report;
}

} // namespace ravenquay
