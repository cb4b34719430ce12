#include "LogbookMerge.h"

#include "Adif3Conversion.h"
#include "AdifBands.h"
#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "AdxRecordPlaces.h"
#include "ContestTable.h"
#include "ConversionReport.h"
#include "ConversionState.h"
#include "Failure.h"
#include "ModeTable.h"
#include "RavenquayFields.h"
#include "Text.h"
#include "TextFileReader.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace ravenquay {

using namespace text::literals;

namespace {

constexpr std::array<QStringView, LogbookMerge::kFieldCount> kFields = {
    u"RST_SENT",   u"RST_RCVD",     u"STX",       u"SRX",         u"STX_STRING",    u"SRX_STRING",
    u"CONTEST_ID", u"MY_CQ_ZONE",   u"CQZ",       u"MY_ITU_ZONE", u"ITUZ",          u"MY_STATE",
    u"STATE",      u"MY_ARRL_SECT", u"ARRL_SECT", u"PRECEDENCE",  u"CHECK",         u"CLASS",
    u"MY_NAME",    u"NAME",         u"TX_PWR",    u"RX_PWR",      u"MY_GRIDSQUARE", u"GRIDSQUARE",
    u"MY_IOTA",    u"IOTA",         u"DARC_DOK",  u"AGE",
};
static_assert(LogbookMerge::kFieldCount <= 32, "a record's fields are a 32-bit mask");

// The fields a record is matched by, read before the exchange fields.
enum Wanted { kCall, kDate, kTime, kBand, kFreq, kMode, kSubmode, kMatchFields };

int fieldIndex(QStringView tag) {
    for (size_t k = 0; k < kFields.size(); ++k)
        if (text::equals(kFields[k], tag))
            return static_cast<int>(k);
    return -1;
}

constexpr char16_t upper(char16_t c) noexcept {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

constexpr char16_t lower(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool allDigits(QStringView s) noexcept {
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int digits(QStringView s) noexcept {
    int n = 0;
    for (const QChar c : s)
        n = n * 10 + (c.unicode() - u'0');
    return n;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int y, int m, int d) noexcept {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64{era} * 146097 + doe - 719468;
}

// Seconds since 1970 of yyyymmdd and hhmm or hhmmss (blanks around either
// aside); -1 when either is no real one.
qint64 secondsOf(QStringView date, QStringView time) noexcept {
    date = text::trim(date);
    time = text::trim(time);
    if (date.size() != 8 || !allDigits(date) || (time.size() != 4 && time.size() != 6) ||
        !allDigits(time))
        return -1;
    const int y = digits(date.first(4));
    const int m = digits(date.sliced(4, 2));
    const int d = digits(date.sliced(6, 2));
    constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        return -1;
    const int h = digits(time.first(2));
    const int mi = digits(time.sliced(2, 2));
    const int s = time.size() == 6 ? digits(time.sliced(4, 2)) : 0;
    if (h > 23 || mi > 59 || s > 59)
        return -1;
    return daysFromCivil(y, m, d) * 86400 + h * 3600 + mi * 60 + s;
}

// A 64-bit mix of the words of a key.
constexpr quint64 mix(quint64 h, quint64 v) noexcept {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// A value as it is compared: without blanks around it, letters in any case,
// a whole number by its value ("007" is "7").
bool sameValue(QStringView a, QStringView b) {
    a = text::trim(a);
    b = text::trim(b);
    if (allDigits(a) && allDigits(b)) {
        while (a.size() > 1 && a.front() == u'0')
            a = a.sliced(1);
        while (b.size() > 1 && b.front() == u'0')
            b = b.sliced(1);
        return a == b;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Fields as LogbookMerge keeps them: a byte for the field, two for the
// length, then the value's UTF-8 bytes.
// Values longer than 64 KiB are cut: no exchange is that long.
void keepField(QByteArray& out, int field, QStringView value) {
    const bool ascii =
        std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray utf8 = ascii ? QByteArray() : value.toUtf8();
    const qsizetype size = ascii ? value.size() : utf8.size();
    const auto n = std::min<qsizetype>(size, 0xFFFF);
    out.append(static_cast<char>(field));
    out.append(static_cast<char>(n >> 8));
    out.append(static_cast<char>(n & 0xFF));
    if (!ascii) {
        out.append(utf8.constData(), n);
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + n);
    char* o = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        o[i] = static_cast<char>(value[i].unicode());
}

struct KeptField {
    int field;
    QByteArrayView value;
};

template <typename F> void forEachKept(QByteArrayView fields, F&& f) {
    qsizetype i = 0;
    while (i + 3 <= fields.size()) {
        const int field = static_cast<unsigned char>(fields[i]);
        const qsizetype n = (qsizetype{static_cast<unsigned char>(fields[i + 1])} << 8) |
                            static_cast<unsigned char>(fields[i + 2]);
        f(KeptField{field, fields.sliced(i + 3, n)});
        i += 3 + n;
    }
}

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString plural(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1StringView(n == 1 ? one : many));
}

} // namespace

// A QSO line or a record as it is matched.
struct LogbookMerge::Qso {
    quint64 key = 0;     // of call, band and mode group
    qint64 seconds = -1; // -1: no real date and time
    qsizetype call = 0;  // in calls_
    qint32 callSize = 0;
    qint16 band = -1;  // in bands_
    qint8 group = -1;  // modeGroup()
    qint32 log = 0;    // a line's log
    qint64 number = 0; // a line's line in its log, a record's number
    bool matchable() const noexcept {
        return seconds >= 0 && callSize > 0 && band >= 0 && group >= 0;
    }
};

struct LogbookMerge::Log {
    QString name;
    QString contest;  // as the header names it
    size_t first = 0; // its lines in lines_
    size_t end = 0;
    // When a record without a line is worth naming: the contest's period, or
    // the log's own span when the table gives no days.
    qint64 from = 0; // seconds, end excluded
    qint64 to = 0;
    QString period; // how the messages name it
    qsizetype unmatchedRecords = 0;
    QStringList recordExamples;
};

const std::array<QStringView, LogbookMerge::kFieldCount>& LogbookMerge::fieldNames() {
    return kFields;
}

LogbookMerge::LogbookMerge(const ModeTable& modes, const ContestTable& contests)
    : modes_(modes), contests_(contests) {
    lineFieldStart_.push_back(0);
    recordFieldStart_.push_back(0);
}

LogbookMerge::~LogbookMerge() = default;

int LogbookMerge::modeGroup(QStringView mode, QStringView submode) {
    mode = text::trim(mode);
    if (mode.isEmpty())
        return -1;
    const auto is = [mode](QStringView name) {
        return mode.compare(name, Qt::CaseInsensitive) == 0;
    };
    Q_UNUSED(submode);
    if (is(u"CW"))
        return 0;
    if (is(u"SSB") || is(u"AM") || is(u"USB") || is(u"LSB") || is(u"DIGITALVOICE") || is(u"PH"))
        return 1;
    if (is(u"FM"))
        return 2;
    if (is(u"RTTY") || is(u"RY"))
        return 3;
    return 4;
}

int LogbookMerge::bandId(QStringView band) {
    band = text::trim(band);
    if (band.isEmpty())
        return -1;
    QString key(band.size(), Qt::Uninitialized);
    std::transform(band.begin(), band.end(), key.begin(),
                   [](QChar c) { return QChar(lower(c.unicode())); });
    for (size_t i = 0; i < bands_.size(); ++i)
        if (bands_[i] == key)
            return static_cast<int>(i);
    if (bands_.size() >= 0x7FFF)
        return -1;
    bands_.push_back(key);
    return static_cast<int>(bands_.size() - 1);
}

namespace {

// Takes the record line the ADIF 3 output makes of a QSO line.
class RecordLine final : public LineSink {
public:
    void addLine(QStringView line) override {
        text_.truncate(0);
        text_.append(line);
    }
    QStringView text() const noexcept { return text_; }
    void clear() { text_.truncate(0); }

    // Each <TAG:n>value (or <TAG:n:T>value) of the line, in order.
    template <typename F> void forEachField(F&& f) const {
        const QStringView s = text_;
        qsizetype i = 0;
        while ((i = s.indexOf(u'<', i)) >= 0) {
            const qsizetype close = s.indexOf(u'>', i);
            if (close < 0)
                return;
            const QStringView inside = s.sliced(i + 1, close - i - 1);
            const qsizetype colon = inside.indexOf(u':');
            if (colon < 0) {
                i = close + 1;
                continue;
            }
            const QStringView tag = inside.first(colon);
            QStringView length = inside.sliced(colon + 1);
            if (const qsizetype type = length.indexOf(u':'); type >= 0)
                length = length.first(type);
            const qsizetype n = length.toLongLong();
            const QStringView value = s.sliced(close + 1, std::min(n, s.size() - close - 1));
            f(tag, value);
            i = close + 1 + value.size();
        }
    }

private:
    QString text_;
};

} // namespace

void LogbookMerge::addLog(const LineList& log, const QString& name) {
    ConversionState state;
    for (qsizetype i = 0; i < log.size(); ++i)
        Adif3Conversion::scanHeaderLine(log.at(i), state);
    // The station's header values are the same in every record and none of
    // the exchange: they are left out.
    state.station = {};
    ConversionReport report;
    Adif3Conversion conversion(state, modes_, contests_, {}, QDateTime(), &report);
    Log entry;
    entry.name = name;
    entry.contest = state.contestname.trimmed();
    entry.first = lines_.size();
    RecordLine record;
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (qsizetype i = 0; i < log.size(); ++i) {
        const QStringView line = log.at(i);
        record.clear();
        try {
            conversion.convertLine(line, record);
        } catch (const Failure& failure) {
            throw Failure(QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(failure.message()));
        }
        if (record.text().isEmpty())
            continue;
        QStringView call, date, time, band, mode, submode, cabrilloMode;
        record.forEachField([&](QStringView tag, QStringView value) {
            if (text::equals(tag, u"CALL"_sv))
                call = value;
            else if (text::equals(tag, u"QSO_DATE"_sv))
                date = value;
            else if (text::equals(tag, u"TIME_ON"_sv))
                time = value;
            else if (text::equals(tag, u"BAND"_sv))
                band = value;
            else if (text::equals(tag, u"MODE"_sv))
                mode = value;
            else if (text::equals(tag, u"SUBMODE"_sv))
                submode = value;
            else if (text::equals(tag, kModeField))
                cabrilloMode = value;
            else if (const int k = fieldIndex(tag); k >= 0)
                keepField(lineFields_, k, value);
        });
        lineFieldStart_.push_back(lineFields_.size());
        Qso qso;
        qso.log = static_cast<qint32>(logs_.size());
        qso.number = i + 1;
        qso.seconds = secondsOf(date, time);
        qso.band = static_cast<qint16>(bandId(band));
        qso.group = static_cast<qint8>(modeGroup(mode.isEmpty() ? cabrilloMode : mode, submode));
        qso.call = calls_.size();
        for (const QChar c : call)
            calls_.append(QChar(upper(c.unicode())));
        qso.callSize = static_cast<qint32>(calls_.size() - qso.call);
        if (qso.seconds >= 0) {
            first = std::min(first, qso.seconds);
            last = std::max(last, qso.seconds);
        }
        lines_.push_back(qso);
    }
    entry.end = lines_.size();
    // The records worth naming lie in the contest's period, found from its
    // first QSO; without days in the table, in the log's span.
    if (first <= last) {
        const Contest* contest = contests_.find(state.contestname);
        const ContestPeriod::Window window = contest && contest->period.hasDays()
                                                 ? contest->period.nearest(first / 60)
                                                 : ContestPeriod::Window{};
        if (window.end > window.start) {
            entry.from = window.start * 60;
            entry.to = window.end * 60;
            entry.period = QStringLiteral("the period of %1 (%2)")
                               .arg(entry.contest, ContestPeriod::describe(window));
        } else {
            entry.from = first - kWindowSeconds;
            entry.to = last + 60 + kWindowSeconds;
            entry.period = QStringLiteral("the log's span (%1)")
                               .arg(ContestPeriod::describe({first / 60, last / 60 + 1}));
        }
    }
    logs_.push_back(std::move(entry));
}

namespace {

// Gathers the records of an ADI or ADX logbook as the merge wants them.
class RecordTaker final : public AdifRecordStream::Consumer {
public:
    std::function<void(const AdifRecordStream&)> take;
    void record(const AdifRecordStream& stream) override { take(stream); }
};

} // namespace

void LogbookMerge::merge(QByteArrayView logbook, const QString& name) {
    logbook_ = logbook;
    logbookName_ = name;
    const TextFileReader::Mark mark = TextFileReader::detectMark(logbook);
    if (mark.length == 2 || mark.length == 4)
        throw Failure(
            QStringLiteral("the logbook is in UTF-16: save it in UTF-8 to merge into it"));
    adx_ = AdifReader::isAdx(logbook);
    std::vector<AdxRecordPlaces::Place> adxPlaces;
    if (adx_)
        adxPlaces = AdxRecordPlaces::find(logbook);

    std::vector<QStringView> wanted = {u"CALL", u"QSO_DATE", u"TIME_ON", u"BAND",
                                       u"FREQ", u"MODE",     u"SUBMODE"};
    wanted.insert(wanted.end(), kFields.begin(), kFields.end());
    RecordTaker taker;
    taker.take = [&](const AdifRecordStream& stream) {
        Qso qso;
        qso.number = stream.number();
        qso.seconds = secondsOf(stream.value(kDate), stream.value(kTime));
        QStringView band = stream.value(kBand);
        if (text::trim(band).isEmpty())
            band = AdifBands::bandOf(text::trim(stream.value(kFreq)));
        qso.band = static_cast<qint16>(bandId(band));
        qso.group = static_cast<qint8>(modeGroup(stream.value(kMode), stream.value(kSubmode)));
        const QStringView call = text::trim(stream.value(kCall));
        qso.call = calls_.size();
        for (const QChar c : call)
            calls_.append(QChar(upper(c.unicode())));
        qso.callSize = static_cast<qint32>(calls_.size() - qso.call);
        records_.push_back(qso);
        for (qsizetype k = 0; k < static_cast<qsizetype>(kFields.size()); ++k)
            if (const QStringView v = stream.value(kMatchFields + k); !v.isNull())
                keepField(recordFields_, static_cast<int>(k), v);
        recordFieldStart_.push_back(recordFields_.size());
        Place place;
        if (!adx_) {
            // Before <EOR>, after the blanks that stand there.
            place.at = mark.length + stream.recordEnd();
            place.blankTo = place.at;
            place.blankFrom = place.at;
            constexpr qsizetype kMaxBlanks = 16;
            while (place.blankFrom > 0 && place.at - place.blankFrom < kMaxBlanks &&
                   isBlank(logbook_[place.blankFrom - 1]))
                --place.blankFrom;
        }
        places_.push_back(place);
    };
    AdifRecordStream stream(wanted, taker);
    AdifReader::stream(logbook, stream);
    if (adx_) {
        if (adxPlaces.size() != records_.size())
            throw Failure(QStringLiteral("the ADX file's records could not be placed"));
        for (size_t i = 0; i < places_.size(); ++i)
            places_[i] = {adxPlaces[i].at, adxPlaces[i].blankFrom, adxPlaces[i].blankTo};
    }
    counts_.records = static_cast<qsizetype>(records_.size());
    counts_.lines = static_cast<qsizetype>(lines_.size());
    const auto keyOf = [this](Qso& q) {
        quint64 h = 0xCBF29CE484222325ull;
        for (qsizetype i = 0; i < q.callSize; ++i)
            h = (h ^ calls_.at(q.call + i).unicode()) * 0x100000001B3ull;
        q.key = mix(mix(h, static_cast<quint64>(q.band)), static_cast<quint64>(q.group));
    };
    for (Qso& q : lines_)
        keyOf(q);
    for (Qso& q : records_)
        keyOf(q);
    match();
    decide();
}

// Pairs every line with the records of its key in the window, then takes the
// pairs nearest in time first: a clock a minute off and two QSOs a few
// minutes apart both come out right.
void LogbookMerge::match() {
    const auto order = [](const std::vector<Qso>& qsos) {
        std::vector<qint32> index;
        index.reserve(qsos.size());
        for (size_t i = 0; i < qsos.size(); ++i)
            if (qsos[i].matchable())
                index.push_back(static_cast<qint32>(i));
        std::sort(index.begin(), index.end(), [&qsos](qint32 a, qint32 b) {
            const Qso& x = qsos[static_cast<size_t>(a)];
            const Qso& y = qsos[static_cast<size_t>(b)];
            return x.key != y.key           ? x.key < y.key
                   : x.seconds != y.seconds ? x.seconds < y.seconds
                                            : a < b;
        });
        return index;
    };
    const std::vector<qint32> lines = order(lines_);
    const std::vector<qint32> records = order(records_);
    const auto sameKey = [this](const Qso& a, const Qso& b) {
        return a.key == b.key && a.band == b.band && a.group == b.group &&
               a.callSize == b.callSize &&
               QStringView(calls_).sliced(a.call, a.callSize) ==
                   QStringView(calls_).sliced(b.call, b.callSize);
    };
    struct Pair {
        qint64 distance;
        qint32 line;
        qint32 record;
    };
    std::vector<Pair> pairs;
    pairs.reserve(lines.size());
    // Of many records of one key in the window (a logbook of one call, say),
    // the nearest few are enough.
    constexpr size_t kMaxCandidates = 8;
    size_t r = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const Qso& line = lines_[static_cast<size_t>(lines[l])];
        const qint64 middle = line.seconds + 30;
        while (r < records.size() &&
               (records_[static_cast<size_t>(records[r])].key < line.key ||
                (records_[static_cast<size_t>(records[r])].key == line.key &&
                 records_[static_cast<size_t>(records[r])].seconds < middle - kWindowSeconds)))
            ++r;
        size_t taken = 0;
        for (size_t k = r; k < records.size() && taken < kMaxCandidates; ++k) {
            const Qso& record = records_[static_cast<size_t>(records[k])];
            if (record.key != line.key || record.seconds > middle + kWindowSeconds)
                break;
            if (!sameKey(line, record))
                continue;
            pairs.push_back({std::abs(record.seconds - middle), lines[l], records[k]});
            ++taken;
        }
    }
    std::sort(pairs.begin(), pairs.end(), [this](const Pair& a, const Pair& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        const qint64 ta = lines_[static_cast<size_t>(a.line)].seconds;
        const qint64 tb = lines_[static_cast<size_t>(b.line)].seconds;
        return ta != tb ? ta < tb : a.line != b.line ? a.line < b.line : a.record < b.record;
    });
    matchedLine_.assign(records_.size(), -1);
    std::vector<char> lineTaken(lines_.size(), 0);
    for (const Pair& p : pairs) {
        if (lineTaken[static_cast<size_t>(p.line)] ||
            matchedLine_[static_cast<size_t>(p.record)] >= 0)
            continue;
        lineTaken[static_cast<size_t>(p.line)] = 1;
        matchedLine_[static_cast<size_t>(p.record)] = p.line;
        ++counts_.matched;
    }
    // Lines without a record, by log; then the records without a line inside
    // a log's period.
    for (Log& log : logs_) {
        qsizetype missing = 0;
        QStringList examples;
        for (size_t i = log.first; i < log.end; ++i) {
            if (lineTaken[i])
                continue;
            ++missing;
            if (examples.size() < kExamples) {
                const Qso& q = lines_[i];
                examples.append(QStringLiteral("line %1 (%2)").arg(q.number).arg(describe(q)));
            }
        }
        if (missing > 0)
            unmatchedLines_.push_back(
                {log.name,
                 QStringLiteral("%1 without a record in the logbook: %2%3; a record matches with "
                                "the same call, band and mode within %4 minutes")
                     .arg(plural(missing, "QSO line", "QSO lines"), examples.join(u", "),
                          missing > examples.size() ? QStringLiteral(" ...") : QString())
                     .arg(kWindowSeconds / 60)});
    }
    for (size_t i = 0; i < records_.size(); ++i) {
        if (matchedLine_[i] >= 0 || records_[i].seconds < 0)
            continue;
        for (Log& log : logs_) {
            if (log.to <= log.from || records_[i].seconds < log.from ||
                records_[i].seconds >= log.to)
                continue;
            ++log.unmatchedRecords;
            if (log.recordExamples.size() < kExamples)
                log.recordExamples.append(named(static_cast<qsizetype>(i)));
            break;
        }
    }
}

// "K1ABC 20250111 1806 20m CW", what is known of it.
QString LogbookMerge::describe(const Qso& q) const {
    QStringList parts{QStringView(calls_).sliced(q.call, q.callSize).toString()};
    if (q.seconds >= 0) {
        const QDate date = QDate(1970, 1, 1).addDays(q.seconds / 86400);
        const qint64 clock = q.seconds % 86400;
        parts.append(date.toString(QStringLiteral("yyyyMMdd")));
        parts.append(QStringLiteral("%1%2")
                         .arg(clock / 3600, 2, 10, QLatin1Char('0'))
                         .arg(clock / 60 % 60, 2, 10, QLatin1Char('0')));
    }
    if (q.band >= 0)
        parts.append(bands_[static_cast<size_t>(q.band)]);
    constexpr const char* kGroups[] = {"CW", "phone", "FM", "RTTY", "digital"};
    if (q.group >= 0)
        parts.append(QLatin1StringView(kGroups[q.group]));
    return parts.join(u' ');
}

QString LogbookMerge::named(qsizetype record) const {
    const Qso& q = records_[static_cast<size_t>(record)];
    QString when;
    if (q.seconds >= 0) {
        const QDate date = QDate(1970, 1, 1).addDays(q.seconds / 86400);
        const qint64 clock = q.seconds % 86400;
        when = QStringLiteral(" %1 %2%3")
                   .arg(date.toString(QStringLiteral("yyyyMMdd")))
                   .arg(clock / 3600, 2, 10, QLatin1Char('0'))
                   .arg(clock / 60 % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("record %1 (%2%3)")
        .arg(q.number)
        .arg(QStringView(calls_).sliced(q.call, q.callSize), when);
}

// For each matched record, the line's fields it lacks; a field it holds with
// another value stays, and is reported.
void LogbookMerge::decide() {
    addMask_.assign(records_.size(), 0);
    qsizetype notShown = 0;
    for (size_t r = 0; r < records_.size(); ++r) {
        const qint32 line = matchedLine_[r];
        if (line < 0)
            continue;
        std::array<QByteArrayView, kFieldCount> held{};
        quint32 holds = 0;
        const QByteArrayView recordFields =
            QByteArrayView(recordFields_)
                .sliced(recordFieldStart_[r], recordFieldStart_[r + 1] - recordFieldStart_[r]);
        forEachKept(recordFields, [&](KeptField f) {
            held[static_cast<size_t>(f.field)] = f.value;
            holds |= 1u << f.field;
        });
        const auto l = static_cast<size_t>(line);
        const QByteArrayView lineFields =
            QByteArrayView(lineFields_)
                .sliced(lineFieldStart_[l], lineFieldStart_[l + 1] - lineFieldStart_[l]);
        quint32 add = 0;
        forEachKept(lineFields, [&](KeptField f) {
            const quint32 bit = 1u << f.field;
            if (!(holds & bit)) {
                add |= bit;
                ++counts_.added;
                return;
            }
            const QString mine = QString::fromUtf8(held[static_cast<size_t>(f.field)]);
            const QString theirs = QString::fromUtf8(f.value);
            if (sameValue(mine, theirs))
                return;
            ++counts_.differing;
            if (static_cast<qsizetype>(differences_.size()) >= kKeptDifferences) {
                ++notShown;
                return;
            }
            differences_.push_back(
                {logbookName_, QStringLiteral("%1: %2 '%3' kept; the log has '%4'")
                                   .arg(named(static_cast<qsizetype>(r)),
                                        kFields[static_cast<size_t>(f.field)], mine, theirs)});
        });
        addMask_[r] = add;
    }
    if (notShown > 0)
        differences_.push_back(
            {logbookName_, QStringLiteral("%1 more not shown")
                               .arg(plural(notShown, "difference", "differences"))});
}

std::vector<LogbookMerge::Message> LogbookMerge::messages() const {
    std::vector<Message> all = differences_;
    all.insert(all.end(), unmatchedLines_.begin(), unmatchedLines_.end());
    for (const Log& log : logs_)
        if (log.unmatchedRecords > 0)
            all.push_back(
                {logbookName_,
                 QStringLiteral("%1 inside %2 without a QSO line in %3: %4%5")
                     .arg(plural(log.unmatchedRecords, "record", "records"), log.period, log.name,
                          log.recordExamples.join(u", "),
                          log.unmatchedRecords > log.recordExamples.size() ? QStringLiteral(" ...")
                                                                           : QString())});
    all.push_back(
        {logbookName_, QStringLiteral("%1 of %2 matched; %3 added, %4 kept with another value")
                           .arg(counts_.matched)
                           .arg(plural(counts_.lines, "QSO line", "QSO lines"),
                                plural(counts_.added, "field", "fields"),
                                plural(counts_.differing, "field", "fields"))});
    return all;
}

bool LogbookMerge::write(const std::function<bool(QByteArrayView)>& write) const {
    QByteArray buffer;
    constexpr qsizetype kFlushAt = qsizetype{1} << 20;
    buffer.reserve(kFlushAt + 4096);
    qsizetype from = 0;
    const auto flush = [&]() {
        const bool ok = buffer.isEmpty() || write(buffer);
        buffer.truncate(0);
        return ok;
    };
    const auto copy = [&](qsizetype to) {
        // Long stretches of the logbook go out as they are, without a copy.
        if (to - from >= kFlushAt) {
            if (!flush() || !write(logbook_.sliced(from, to - from)))
                return false;
        } else {
            buffer.append(logbook_.sliced(from, to - from));
        }
        from = to;
        return buffer.size() < kFlushAt || flush();
    };
    char digits[24];
    for (size_t r = 0; r < records_.size(); ++r) {
        const quint32 add = addMask_.empty() ? 0 : addMask_[r];
        if (add == 0)
            continue;
        const Place& place = places_[r];
        if (!copy(place.at))
            return false;
        const QByteArrayView blank =
            logbook_.sliced(place.blankFrom, place.blankTo - place.blankFrom);
        const auto l = static_cast<size_t>(matchedLine_[r]);
        const QByteArrayView fields =
            QByteArrayView(lineFields_)
                .sliced(lineFieldStart_[l], lineFieldStart_[l + 1] - lineFieldStart_[l]);
        forEachKept(fields, [&](KeptField f) {
            if (!(add & (1u << f.field)))
                return;
            const QByteArray name = kFields[static_cast<size_t>(f.field)].toLatin1();
            if (adx_) {
                // ADX: after the last field, each new one after the blanks it has.
                buffer.append(blank);
                buffer.append('<').append(name).append('>');
                for (const char c : f.value) {
                    if (c == '&')
                        buffer.append("&amp;");
                    else if (c == '<')
                        buffer.append("&lt;");
                    else if (c == '>')
                        buffer.append("&gt;");
                    else
                        buffer.append(c);
                }
                buffer.append("</").append(name).append('>');
            } else {
                // ADI: before <EOR>, each new field followed by the blanks
                // that stand before it. Values are ASCII: the length counts
                // bytes and characters alike.
                const int n = std::snprintf(digits, sizeof digits, "%lld",
                                            static_cast<long long>(f.value.size()));
                buffer.append('<').append(name).append(':').append(digits, n).append('>');
                buffer.append(f.value);
                buffer.append(blank);
            }
        });
    }
    if (!copy(logbook_.size()))
        return false;
    return flush();
}

QByteArray LogbookMerge::merged() const {
    QByteArray all;
    all.reserve(logbook_.size() + counts_.added * 24);
    write([&all](QByteArrayView bytes) {
        all.append(bytes);
        return true;
    });
    return all;
}

} // namespace ravenquay
