#include "LogbookMerge.h"

#include "Adif3Conversion.h"
#include "AdifBands.h"
#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "AdxRecordPlaces.h"
#include "ContestTable.h"
#include "ConversionState.h"
#include "Failure.h"
#include "MappedPages.h"
#include "ModeTable.h"
#include "RavenquayFields.h"
#include "Text.h"
#include "TextFileReader.h"
#include "WorkPool.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <span>
#include <utility>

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

// The same names as bytes, for writing.
const std::array<QByteArray, LogbookMerge::kFieldCount>& fieldNamesLatin1() {
    static const std::array<QByteArray, LogbookMerge::kFieldCount> names = [] {
        std::array<QByteArray, LogbookMerge::kFieldCount> n;
        for (size_t k = 0; k < n.size(); ++k)
            n[k] = kFields[k].toLatin1();
        return n;
    }();
    return names;
}

// The fields a record is matched by, read before the exchange fields.
enum Wanted { kCall, kDate, kTime, kBand, kFreq, kMode, kMatchFields };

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

// The band of a FREQ in megahertz, as many decimals as a logger writes.
QStringView bandOfFrequency(QStringView freq) {
    bool ok = false;
    const double mhz = text::trim(freq).toDouble(&ok);
    if (!ok || !(mhz > 0) || mhz > 1e7)
        return {};
    return AdifBands::bandAt(static_cast<qint64>(std::llround(mhz * 1e4)));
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
    quint64 band = 0;    // packedBand(), 0: none
    qint32 call = 0;     // in the calls of its block, or of the records
    qint32 callSize = 0;
    qint32 block = 0;   // a line's block
    qint32 inBlock = 0; // a line's place among the block's QSO lines
    qint32 number = 0;  // a line's line in its log, a record's number
    qint8 group = -1;   // modeGroup()
    bool matchable() const noexcept {
        return seconds >= 0 && callSize > 0 && band != 0 && group >= 0;
    }
};

struct LogbookMerge::Log {
    const LineList* lines = nullptr;
    ConversionState state;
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

// The lines of a stretch of a log, converted on a thread of their own.
struct LogbookMerge::LineBlock {
    size_t index = 0; // in blocks_
    size_t log = 0;
    qsizetype from = 0; // lines [from, to) of the log
    qsizetype to = 0;
    size_t first = 0;       // the place of line from in lines_
    qsizetype qsoLines = 0; // the QSO lines among them
    QByteArray fields;
    std::vector<qsizetype> fieldEnds; // each QSO line's, in order
    QString calls;
    std::exception_ptr failure;
};

// The key of a QSO: its call (in calls), its band and its mode group.
quint64 LogbookMerge::keyOf(const Qso& q, QStringView calls) noexcept {
    quint64 h = 0xCBF29CE484222325ull;
    const char16_t* c = calls.utf16() + q.call;
    for (qint32 i = 0; i < q.callSize; ++i)
        h = (h ^ c[i]) * 0x100000001B3ull;
    return mix(mix(h, q.band), static_cast<quint64>(q.group));
}

QStringView LogbookMerge::lineCall(const Qso& q) const noexcept {
    return QStringView(blocks_[static_cast<size_t>(q.block)].calls).sliced(q.call, q.callSize);
}

QByteArrayView LogbookMerge::lineFields(const Qso& q) const noexcept {
    const LineBlock& block = blocks_[static_cast<size_t>(q.block)];
    const auto k = static_cast<size_t>(q.inBlock);
    const qsizetype from = k == 0 ? 0 : block.fieldEnds[k - 1];
    return QByteArrayView(block.fields).sliced(from, block.fieldEnds[k] - from);
}

const std::array<QStringView, LogbookMerge::kFieldCount>& LogbookMerge::fieldNames() {
    return kFields;
}

LogbookMerge::LogbookMerge(const ModeTable& modes, const ContestTable& contests)
    : modes_(modes), contests_(contests) {
    recordFieldStart_.push_back(0);
}

LogbookMerge::~LogbookMerge() = default;

int LogbookMerge::modeGroup(QStringView mode) {
    mode = text::trim(mode);
    if (mode.isEmpty())
        return -1;
    // Up to twelve letters in upper case, compared at once: this runs for
    // every record of the logbook.
    constexpr qsizetype kLongest = 12; // DIGITALVOICE
    if (mode.size() > kLongest)
        return 4;
    char16_t name[kLongest];
    for (qsizetype i = 0; i < mode.size(); ++i)
        name[i] = upper(mode[i].unicode());
    const QStringView m(name, mode.size());
    const auto is = [m](QStringView word) { return text::equals(m, word); };
    if (is(u"CW"))
        return 0;
    if (is(u"SSB") || is(u"AM") || is(u"USB") || is(u"LSB") || is(u"PH") || is(u"DIGITALVOICE"))
        return 1;
    if (is(u"FM"))
        return 2;
    if (is(u"RTTY") || is(u"RY"))
        return 3;
    return 4;
}

// A band's name, lower case, packed into a number: every ADIF band has at
// most eight letters. 0 for none or for a longer name.
quint64 LogbookMerge::packedBand(QStringView band) {
    band = text::trim(band);
    if (band.isEmpty() || band.size() > 8)
        return 0;
    quint64 packed = 0;
    for (const QChar c : band) {
        if (c.unicode() <= u' ' || c.unicode() >= 0x7F)
            return 0;
        packed = packed << 8 | lower(c.unicode());
    }
    return packed;
}

namespace {

QString unpackedBand(quint64 packed) {
    QString band;
    for (int shift = 56; shift >= 0; shift -= 8)
        if (const auto c = static_cast<char16_t>(packed >> shift & 0xFF))
            band.append(QChar(c));
    return band;
}

// The fields of the record line the ADIF 3 output makes of a QSO line, each
// <TAG:n>value or <TAG:n:T>value, in ASCII.
class RecordLine final : public LineSink {
public:
    void addLine(QStringView line) override {
        text_.truncate(0);
        text_.append(line);
    }
    bool isEmpty() const noexcept { return text_.isEmpty(); }
    void clear() { text_.truncate(0); }

    template <typename F> void forEachField(F&& f) const {
        const char16_t* s = reinterpret_cast<const char16_t*>(text_.utf16());
        const qsizetype n = text_.size();
        qsizetype i = 0;
        while (i < n) {
            if (s[i] != u'<') {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && s[j] != u':' && s[j] != u'>')
                ++j;
            if (j >= n || s[j] != u':') {
                i = j + 1;
                continue;
            }
            const QStringView tag(s + i + 1, j - i - 1);
            qsizetype length = 0;
            ++j;
            while (j < n && s[j] >= u'0' && s[j] <= u'9')
                length = length * 10 + (s[j++] - u'0');
            while (j < n && s[j] != u'>')
                ++j;
            const qsizetype value = j + 1;
            length = std::min(length, n - value);
            if (length < 0)
                return;
            f(tag, QStringView(s + value, length));
            i = value + length;
        }
    }

private:
    QString text_;
};

// The number of an exchange field by its name, or -1.
int fieldIndex(QStringView tag) noexcept {
    for (size_t k = 0; k < kFields.size(); ++k)
        if (kFields[k].size() == tag.size() && kFields[k][0] == tag[0] &&
            text::equals(kFields[k], tag))
            return static_cast<int>(k);
    return -1;
}

} // namespace

void LogbookMerge::addLog(const LineList& log, const QString& name) {
    Log entry;
    entry.lines = &log;
    for (qsizetype i = 0; i < log.size(); ++i)
        Adif3Conversion::scanHeaderLine(log.at(i), entry.state);
    // The station's header values are the same in every record and none of
    // the exchange: they are left out.
    entry.state.station = {};
    entry.name = name;
    entry.contest = entry.state.contestname.trimmed();
    logs_.push_back(std::move(entry));
}

void LogbookMerge::convertBlock(LineBlock& block) {
    const Log& log = logs_[block.log];
    const ModeTable modes(modes_.modelist());
    Adif3Conversion conversion(log.state, modes, contests_, {}, QDateTime());
    RecordLine record;
    block.fieldEnds.reserve(static_cast<size_t>(block.to - block.from));
    for (qsizetype i = block.from; i < block.to; ++i) {
        const QStringView line = log.lines->at(i);
        record.clear();
        try {
            conversion.convertLine(line, record);
        } catch (const Failure& failure) {
            throw Failure(
                QStringLiteral("%1:%2: %3").arg(log.name).arg(i + 1).arg(failure.message()));
        }
        if (record.isEmpty())
            continue;
        QStringView call, date, time, band, mode, cabrilloMode;
        record.forEachField([&](QStringView tag, QStringView value) {
            if (const int k = fieldIndex(tag); k >= 0)
                keepField(block.fields, k, value);
            else if (text::equals(tag, u"CALL"_sv))
                call = value;
            else if (text::equals(tag, u"QSO_DATE"_sv))
                date = value;
            else if (text::equals(tag, u"TIME_ON"_sv))
                time = value;
            else if (text::equals(tag, u"BAND"_sv))
                band = value;
            else if (text::equals(tag, u"MODE"_sv))
                mode = value;
            else if (text::equals(tag, kModeField))
                cabrilloMode = value;
        });
        block.fieldEnds.push_back(block.fields.size());
        Qso qso;
        qso.block = static_cast<qint32>(block.index);
        qso.inBlock = static_cast<qint32>(block.qsoLines);
        qso.number = static_cast<qint32>(i + 1);
        qso.seconds = secondsOf(date, time);
        qso.band = packedBand(band);
        qso.group = static_cast<qint8>(modeGroup(mode.isEmpty() ? cabrilloMode : mode));
        qso.call = static_cast<qint32>(block.calls.size());
        for (const QChar c : call)
            block.calls.append(QChar(upper(c.unicode())));
        qso.callSize = static_cast<qint32>(block.calls.size() - qso.call);
        qso.key = keyOf(qso, block.calls);
        // Each block fills its own stretch of lines_: no other thread writes there.
        lines_[block.first + static_cast<size_t>(i - block.from)] = qso;
        ++block.qsoLines;
    }
}

namespace {

// Gathers the records of an ADI or ADX logbook as the merge wants them.
class RecordTaker final : public AdifRecordStream::Consumer {
public:
    std::function<void(const AdifRecordStream&)> take;
    void record(const AdifRecordStream& stream) override { take(stream); }
};

} // namespace

void LogbookMerge::readLogbook() {
    const QByteArrayView logbook = logbook_;
    const TextFileReader::Mark mark = TextFileReader::detectMark(logbook);
    if (mark.length == 2 || mark.length == 4)
        throw Failure(
            QStringLiteral("the logbook is in UTF-16: save it in UTF-8 to merge into it"));
    adx_ = AdifReader::isAdx(logbook);
    std::vector<AdxRecordPlaces::Place> adxPlaces;
    if (adx_)
        adxPlaces = AdxRecordPlaces::find(logbook);

    std::vector<QStringView> wanted = {u"CALL", u"QSO_DATE", u"TIME_ON", u"BAND", u"FREQ", u"MODE"};
    wanted.insert(wanted.end(), kFields.begin(), kFields.end());
    RecordTaker taker;
    taker.take = [&](const AdifRecordStream& stream) {
        Qso qso;
        qso.number = static_cast<qint32>(stream.number());
        qso.seconds = secondsOf(stream.value(kDate), stream.value(kTime));
        QStringView band = stream.value(kBand);
        if (text::trim(band).isEmpty())
            band = bandOfFrequency(stream.value(kFreq));
        qso.band = packedBand(band);
        qso.group = static_cast<qint8>(modeGroup(stream.value(kMode)));
        const QStringView call = text::trim(stream.value(kCall));
        // Calls are found by 32-bit offsets: no logbook of calls comes near.
        if (recordCalls_.size() + call.size() > std::numeric_limits<qint32>::max())
            throw Failure(QStringLiteral("record %1: the logbook's calls are too many to merge")
                              .arg(stream.number()));
        qso.call = static_cast<qint32>(recordCalls_.size());
        recordCalls_.resize(recordCalls_.size() + call.size());
        std::transform(call.begin(), call.end(), recordCalls_.begin() + qso.call,
                       [](QChar c) { return QChar(upper(c.unicode())); });
        qso.callSize = static_cast<qint32>(recordCalls_.size() - qso.call);
        qso.key = keyOf(qso, recordCalls_);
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
                   isBlank(logbook[place.blankFrom - 1]))
                --place.blankFrom;
        }
        places_.push_back(place);
    };
    // Room for as many records as the logbook could hold: memory the records
    // never reach is never touched.
    const auto most = static_cast<size_t>(logbook.size() / 48 + 16);
    records_.reserve(most);
    places_.reserve(most);
    recordFieldStart_.reserve(most + 1);
    recordCalls_.reserve(logbook.size() / 8 + 16);
    AdifRecordStream stream(wanted, taker);
    if (mapped_)
        AdifReader::streamMapped(logbook, stream);
    else
        AdifReader::stream(logbook, stream);
    // Read again only when the merged logbook is written.
    if (mapped_)
        MappedPages::release(logbook, 0, logbook.size());
    if (adx_) {
        if (adxPlaces.size() != records_.size())
            throw Failure(QStringLiteral("the ADX file's records could not be placed"));
        for (size_t i = 0; i < places_.size(); ++i)
            places_[i] = {adxPlaces[i].at, adxPlaces[i].blankFrom, adxPlaces[i].blankTo};
    }
}

void LogbookMerge::merge(QByteArrayView logbook, const QString& name, bool mapped) {
    mapped_ = mapped;
    logbook_ = logbook;
    logbookName_ = name;
    // The logbook is read while the logs are converted, in blocks on every core.
    constexpr qsizetype kBlockLines = 32768;
    std::vector<LineBlock>& blocks = blocks_;
    size_t logFirst = 0;
    for (size_t l = 0; l < logs_.size(); ++l) {
        for (qsizetype from = 0; from < logs_[l].lines->size(); from += kBlockLines) {
            LineBlock block;
            block.index = blocks.size();
            block.log = l;
            block.from = from;
            block.to = std::min(logs_[l].lines->size(), from + kBlockLines);
            block.first = logFirst + static_cast<size_t>(from);
            blocks.push_back(std::move(block));
        }
        logFirst += static_cast<size_t>(logs_[l].lines->size());
    }
    // A place for every line of every log, a line that is no QSO staying
    // empty; the blocks fill them in.
    for (Log& log : logs_) {
        log.first = lines_.size();
        lines_.resize(lines_.size() + static_cast<size_t>(log.lines->size()));
        log.end = lines_.size();
    }
    std::exception_ptr readFailure;
    const WorkPool pool(WorkPool::processors());
    pool.run(blocks.size() + 1, [&](size_t i) {
        try {
            if (i == 0)
                readLogbook();
            else
                convertBlock(blocks[i - 1]);
        } catch (...) {
            (i == 0 ? readFailure : blocks[i - 1].failure) = std::current_exception();
        }
    });
    // A log's failure first: it is named before the logbook is.
    for (const LineBlock& block : blocks)
        if (block.failure)
            std::rethrow_exception(block.failure);
    if (readFailure)
        std::rethrow_exception(readFailure);

    for (Log& log : logs_)
        findPeriod(log);
    counts_.records = static_cast<qsizetype>(records_.size());
    for (const LineBlock& block : blocks)
        counts_.lines += block.qsoLines;
    match(pool);
    decide();
}

// The records worth naming lie in the contest's period, found from the
// log's first QSO; without days in the table, in the log's span.
void LogbookMerge::findPeriod(Log& log) const {
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (size_t i = log.first; i < log.end; ++i)
        if (lines_[i].seconds >= 0) {
            first = std::min(first, lines_[i].seconds);
            last = std::max(last, lines_[i].seconds);
        }
    if (first > last)
        return;
    const Contest* contest = contests_.find(log.state.contestname);
    const ContestPeriod::Window window = contest && contest->period.hasDays()
                                             ? contest->period.nearest(first / 60)
                                             : ContestPeriod::Window{};
    if (window.end > window.start) {
        log.from = window.start * 60;
        log.to = window.end * 60;
        log.period = QStringLiteral("the period of %1 (%2)")
                         .arg(log.contest, ContestPeriod::describe(window));
    } else {
        log.from = first - kWindowSeconds;
        log.to = last + 60 + kWindowSeconds;
        log.period = QStringLiteral("the log's span (%1)")
                         .arg(ContestPeriod::describe({first / 60, last / 60 + 1}));
    }
}

// A line or record in the order of matching.
struct LogbookMerge::Sorted {
    quint64 key;
    qint64 seconds;
    qint32 index;
    bool operator<(const Sorted& o) const noexcept {
        return key != o.key           ? key < o.key
               : seconds != o.seconds ? seconds < o.seconds
                                      : index < o.index;
    }
};

// Pairs the lines and records of each key, in the window, as many as can be
// in the order of time, then the nearest: a clock a few minutes off and two
// QSOs a few minutes apart both come out right.
void LogbookMerge::match(const WorkPool& pool) {
    // Keys are hashes: spread by their top bits into buckets, each bucket
    // sorted on its own, on every core.
    constexpr int kBucketBits = 12;
    constexpr size_t kBuckets = size_t{1} << kBucketBits;
    const auto spread = [](const std::vector<Qso>& qsos, std::vector<Sorted>& sorted,
                           std::vector<size_t>& starts) {
        starts.assign(kBuckets + 1, 0);
        for (const Qso& q : qsos)
            if (q.matchable())
                ++starts[(q.key >> (64 - kBucketBits)) + 1];
        for (size_t b = 1; b <= kBuckets; ++b)
            starts[b] += starts[b - 1];
        sorted.resize(starts[kBuckets]);
        std::vector<size_t> next(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < qsos.size(); ++i)
            if (qsos[i].matchable())
                sorted[next[qsos[i].key >> (64 - kBucketBits)]++] = {qsos[i].key, qsos[i].seconds,
                                                                     static_cast<qint32>(i)};
    };
    std::vector<Sorted> lines;
    std::vector<Sorted> records;
    std::vector<size_t> lineStarts;
    std::vector<size_t> recordStarts;
    pool.run(2, [&](size_t i) {
        if (i == 0)
            spread(lines_, lines, lineStarts);
        else
            spread(records_, records, recordStarts);
    });
    constexpr size_t kBucketsATask = 64;
    pool.run(2 * kBuckets / kBucketsATask, [&](size_t task) {
        const bool isLine = task < kBuckets / kBucketsATask;
        std::vector<Sorted>& sorted = isLine ? lines : records;
        const std::vector<size_t>& starts = isLine ? lineStarts : recordStarts;
        const size_t first = (task % (kBuckets / kBucketsATask)) * kBucketsATask;
        for (size_t b = first; b < first + kBucketsATask; ++b)
            std::sort(sorted.begin() + static_cast<qptrdiff>(starts[b]),
                      sorted.begin() + static_cast<qptrdiff>(starts[b + 1]));
    });
    matchedLine_.assign(records_.size(), -1);
    std::vector<char> lineTaken(lines_.size(), 0);
    // Keys of different buckets never match: the buckets are paired on
    // every core, each task writing only the entries of its own lines and
    // records.
    constexpr size_t kTasks = kBuckets / kBucketsATask;
    std::array<qsizetype, kTasks> matched{};
    pool.run(kTasks, [&](size_t task) {
        const size_t firstBucket = task * kBucketsATask;
        const size_t endBucket = firstBucket + kBucketsATask;
        pairBuckets(std::span<const Sorted>(lines.data() + lineStarts[firstBucket],
                                            lineStarts[endBucket] - lineStarts[firstBucket]),
                    std::span<const Sorted>(records.data() + recordStarts[firstBucket],
                                            recordStarts[endBucket] - recordStarts[firstBucket]),
                    lineTaken, matched[task]);
    });
    for (const qsizetype m : matched)
        counts_.matched += m;
    listUnmatched(lineTaken);
}

void LogbookMerge::pairBuckets(std::span<const Sorted> lines, std::span<const Sorted> records,
                               std::vector<char>& lineTaken, qsizetype& matched) {
    const auto sameKey = [this](const Qso& line, const Qso& record) {
        return line.band == record.band && line.group == record.group &&
               line.callSize == record.callSize &&
               lineCall(line) == QStringView(recordCalls_).sliced(record.call, record.callSize);
    };
    // Whether a record lies within the window of a line's minute, and how
    // far it is from the middle of that minute.
    const auto near = [](const Sorted& line, const Sorted& record) {
        return record.seconds >= line.seconds - kWindowSeconds &&
               record.seconds < line.seconds + 60 + kWindowSeconds;
    };
    const auto distance = [](const Sorted& line, const Sorted& record) {
        return std::abs(record.seconds - (line.seconds + 30));
    };
    const auto allowed = [&](const Sorted& line, const Sorted& record) {
        return near(line, record) && sameKey(lines_[static_cast<size_t>(line.index)],
                                             records_[static_cast<size_t>(record.index)]);
    };
    const auto take = [&](qint32 line, qint32 record) {
        lineTaken[static_cast<size_t>(line)] = 1;
        matchedLine_[static_cast<size_t>(record)] = line;
        ++matched;
    };
    // One key at a time: its lines and records, each in time order.
    std::vector<std::pair<qint32, qint64>> best; // matches and their distance
    size_t r = 0;
    for (size_t a = 0; a < lines.size();) {
        const quint64 key = lines[a].key;
        size_t b = a;
        while (b < lines.size() && lines[b].key == key)
            ++b;
        while (r < records.size() && records[r].key < key)
            ++r;
        size_t d = r;
        while (d < records.size() && records[d].key == key)
            ++d;
        const std::span<const Sorted> ls(lines.data() + a, b - a);
        const std::span<const Sorted> rs(records.data() + r, d - r);
        a = b;
        r = d;
        if (rs.empty())
            continue;
        if (ls.size() == 1 && rs.size() == 1) {
            if (allowed(ls[0], rs[0]))
                take(ls[0].index, rs[0].index);
            continue;
        }
        // QSOs with one station on one band and mode come in the same order
        // in both files, whatever the clocks: the matches keep that order,
        // as many as can be, then the nearest. A key of countless QSOs (a
        // logbook of one call) takes the pairs nearest in time first.
        const size_t n = ls.size();
        const size_t m = rs.size();
        constexpr size_t kMaxCells = size_t{1} << 16;
        if ((n + 1) * (m + 1) <= kMaxCells) {
            best.assign((n + 1) * (m + 1), {0, 0});
            const auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
            const auto better = [](std::pair<qint32, qint64> x, std::pair<qint32, qint64> y) {
                return x.first != y.first ? x.first > y.first : x.second < y.second;
            };
            for (size_t i = 1; i <= n; ++i)
                for (size_t j = 1; j <= m; ++j) {
                    std::pair<qint32, qint64> v = best[at(i - 1, j)];
                    if (better(best[at(i, j - 1)], v))
                        v = best[at(i, j - 1)];
                    if (allowed(ls[i - 1], rs[j - 1])) {
                        const std::pair<qint32, qint64> p = {best[at(i - 1, j - 1)].first + 1,
                                                             best[at(i - 1, j - 1)].second +
                                                                 distance(ls[i - 1], rs[j - 1])};
                        if (better(p, v))
                            v = p;
                    }
                    best[at(i, j)] = v;
                }
            for (size_t i = n, j = m; i > 0 && j > 0;) {
                if (best[at(i, j)] == best[at(i - 1, j)]) {
                    --i;
                } else if (best[at(i, j)] == best[at(i, j - 1)]) {
                    --j;
                } else {
                    take(ls[i - 1].index, rs[j - 1].index);
                    --i;
                    --j;
                }
            }
            continue;
        }
        struct Pair {
            qint64 distance;
            qint32 line;
            qint32 record;
        };
        std::vector<Pair> pairs;
        // Each line's candidates, the nearest few: outward from the middle of
        // its minute, the nearer side first.
        constexpr int kMaxCandidates = 8;
        size_t middle = 0;
        for (const Sorted& line : ls) {
            while (middle < m && rs[middle].seconds < line.seconds + 30)
                ++middle;
            size_t left = middle;
            size_t right = middle;
            int taken = 0;
            while (taken < kMaxCandidates) {
                const bool canLeft = left > 0 && near(line, rs[left - 1]);
                const bool canRight = right < m && near(line, rs[right]);
                if (!canLeft && !canRight)
                    break;
                const bool goLeft = canLeft && (!canRight || distance(line, rs[left - 1]) <=
                                                                 distance(line, rs[right]));
                const size_t k = goLeft ? --left : right++;
                if (allowed(line, rs[k])) {
                    pairs.push_back({distance(line, rs[k]), line.index, rs[k].index});
                    ++taken;
                }
            }
        }
        std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
            return x.distance != y.distance ? x.distance < y.distance
                   : x.line != y.line       ? x.line < y.line
                                            : x.record < y.record;
        });
        for (const Pair& p : pairs)
            if (!lineTaken[static_cast<size_t>(p.line)] &&
                matchedLine_[static_cast<size_t>(p.record)] < 0)
                take(p.line, p.record);
    }
}

void LogbookMerge::listUnmatched(const std::vector<char>& lineTaken) {
    // Lines without a record, by log; then the records without a line inside
    // a log's period.
    for (Log& log : logs_) {
        qsizetype missing = 0;
        QStringList examples;
        for (size_t i = log.first; i < log.end; ++i) {
            if (lineTaken[i] || lines_[i].number == 0)
                continue;
            ++missing;
            if (examples.size() < kExamples)
                examples.append(QStringLiteral("line %1 (%2)")
                                    .arg(lines_[i].number)
                                    .arg(describe(lines_[i], lineCall(lines_[i]))));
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

namespace {

// yyyymmdd and hhmm of seconds since 1970.
QString dateAndTime(qint64 seconds) {
    const QDate date = QDate(1970, 1, 1).addDays(seconds / 86400);
    const qint64 clock = seconds % 86400;
    return QStringLiteral("%1 %2%3")
        .arg(date.toString(QStringLiteral("yyyyMMdd")))
        .arg(clock / 3600, 2, 10, QLatin1Char('0'))
        .arg(clock / 60 % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// "K1ABC 20250111 1806 20m CW", what is known of it.
QString LogbookMerge::describe(const Qso& q, QStringView call) const {
    QStringList parts{call.toString()};
    if (q.seconds >= 0)
        parts.append(dateAndTime(q.seconds));
    if (q.band != 0)
        parts.append(unpackedBand(q.band));
    constexpr const char* kGroups[] = {"CW", "phone", "FM", "RTTY", "digital"};
    if (q.group >= 0)
        parts.append(QLatin1StringView(kGroups[q.group]));
    return parts.join(u' ');
}

QString LogbookMerge::named(qsizetype record) const {
    const Qso& q = records_[static_cast<size_t>(record)];
    return QStringLiteral("record %1 (%2%3)")
        .arg(q.number)
        .arg(QStringView(recordCalls_).sliced(q.call, q.callSize),
             q.seconds >= 0 ? u' ' + dateAndTime(q.seconds) : QString());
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
        const QByteArrayView fromLine = lineFields(lines_[l]);
        quint32 add = 0;
        forEachKept(fromLine, [&](KeptField f) {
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

// The fields record r gains, as they go into the logbook.
void LogbookMerge::appendInsertion(size_t r, QByteArray& out) const {
    const quint32 add = addMask_[r];
    const Place& place = places_[r];
    const QByteArrayView blank = logbook_.sliced(place.blankFrom, place.blankTo - place.blankFrom);
    const auto l = static_cast<size_t>(matchedLine_[r]);
    const QByteArrayView fields = lineFields(lines_[l]);
    char digits[24];
    forEachKept(fields, [&](KeptField f) {
        if (!(add & (1u << f.field)))
            return;
        const QByteArrayView name = fieldNamesLatin1()[static_cast<size_t>(f.field)];
        if (adx_) {
            // ADX: after the last field, each new one after the blanks it has.
            out.append(blank);
            out.append('<').append(name).append('>');
            for (const char c : f.value) {
                if (c == '&')
                    out.append("&amp;");
                else if (c == '<')
                    out.append("&lt;");
                else if (c == '>')
                    out.append("&gt;");
                else
                    out.append(c);
            }
            out.append("</").append(name).append('>');
            return;
        }
        // ADI: before <EOR>, each new field followed by the blanks that
        // stand before it. Values are ASCII: the length counts bytes and
        // characters alike.
        char* const digitsEnd = digits + sizeof digits;
        char* d = digitsEnd;
        qsizetype n = f.value.size();
        do {
            *--d = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        out.append('<').append(name).append(':').append(d, digitsEnd - d).append('>');
        out.append(f.value);
        out.append(blank);
    });
}

std::vector<LogbookMerge::Insertion> LogbookMerge::insertions() const {
    std::vector<Insertion> all;
    for (size_t r = 0; r < addMask_.size(); ++r)
        if (addMask_[r] != 0) {
            Insertion i;
            i.at = places_[r].at;
            appendInsertion(r, i.bytes);
            all.push_back(std::move(i));
        }
    return all;
}

// The output goes in stretches of the logbook's records, made a round at a
// time on every core and written in order: a round holds a few megabytes.
bool LogbookMerge::write(const std::function<bool(QByteArrayView)>& write) const {
    constexpr size_t kRecordsAStretch = 8192;
    const size_t records = addMask_.size();
    const size_t stretches = records / kRecordsAStretch + 1;
    // Stretch s runs from the place of its first record to that of the next
    // stretch's first: an insertion goes before the byte at its place.
    const auto boundary = [&](size_t s) -> qsizetype {
        if (s == 0)
            return 0;
        return s * kRecordsAStretch < records ? places_[s * kRecordsAStretch].at : logbook_.size();
    };
    const WorkPool pool(WorkPool::processors());
    const auto round = static_cast<size_t>(pool.threads());
    std::vector<QByteArray> made(round);
    std::vector<char> plain(round);
    for (size_t first = 0; first < stretches; first += round) {
        const size_t count = std::min(round, stretches - first);
        pool.run(count, [&](size_t i) {
            const size_t s = first + i;
            QByteArray& out = made[i];
            out.truncate(0);
            qsizetype from = boundary(s);
            const qsizetype to = boundary(s + 1);
            const size_t end = std::min(records, (s + 1) * kRecordsAStretch);
            for (size_t r = s * kRecordsAStretch; r < end; ++r) {
                if (addMask_[r] == 0)
                    continue;
                if (out.isEmpty())
                    out.reserve(to - from + (to - from) / 2);
                out.append(logbook_.sliced(from, places_[r].at - from));
                from = places_[r].at;
                appendInsertion(r, out);
            }
            // A stretch that gains nothing goes out as it is, without a copy.
            plain[i] = out.isEmpty();
            if (!plain[i])
                out.append(logbook_.sliced(from, to - from));
        });
        for (size_t i = 0; i < count; ++i) {
            const qsizetype from = boundary(first + i);
            const QByteArrayView bytes = plain[i]
                                             ? logbook_.sliced(from, boundary(first + i + 1) - from)
                                             : QByteArrayView(made[i]);
            if (!bytes.isEmpty() && !write(bytes))
                return false;
        }
        if (mapped_)
            MappedPages::release(logbook_, 0, boundary(first + count));
    }
    return true;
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
