// MergeRecords: an ADI or ADX logbook streamed a record at a time into entries, held
// fields and places.
#include "MergeRecords.h"

#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "AdxRecordPlaces.h"
#include "Failure.h"
#include "MappedPages.h"
#include "MergeFields.h"
#include "MergeValues.h"
#include "Text.h"
#include "TextFileReader.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace ravenquay {

namespace {

// The fields a record is matched by, read before the exchange fields.
enum Wanted { kCall, kDate, kTime, kBand, kFreq, kMode, kMatchFields };

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Gathers the records of an ADI or ADX logbook as the merge wants them.
class RecordTaker final : public AdifRecordStream::Consumer {
public:
    std::function<void(const AdifRecordStream&)> take;
    void record(const AdifRecordStream& stream) override { take(stream); }
};

} // namespace

void MergeRecords::read(QByteArrayView logbook, bool mapped) {
    const TextFileReader::Mark mark = TextFileReader::detectMark(logbook);
    if (mark.length == 2 || mark.length == 4)
        throw Failure(
            QStringLiteral("the logbook is in UTF-16: save it in UTF-8 to merge into it"));
    adx_ = AdifReader::isAdx(logbook);
    std::vector<AdxRecordPlaces::Place> adxPlaces;
    if (adx_)
        adxPlaces = AdxRecordPlaces::find(logbook);
    std::vector<QStringView> wanted = {u"CALL", u"QSO_DATE", u"TIME_ON", u"BAND", u"FREQ", u"MODE"};
    wanted.insert(wanted.end(), MergeFields::names().begin(), MergeFields::names().end());
    const QString tooMany = QStringLiteral("the logbook's calls are");
    RecordTaker taker;
    taker.take = [&](const AdifRecordStream& stream) {
        QStringView band = stream.value(kBand);
        if (text::trim(band).isEmpty())
            band = MergeValues::bandOfFrequency(stream.value(kFreq));
        if (const qsizetype number = stream.number();
            number != static_cast<qsizetype>(entries_.size()) + 1)
            numbers_.emplace_back(entries_.size(), number);
        try {
            entries_.push_back(MergeEntry::make(
                text::trim(stream.value(kCall)), band, MergeValues::modeGroup(stream.value(kMode)),
                MergeValues::secondsOf(stream.value(kDate), stream.value(kTime)), texts_, tooMany));
        } catch (const Failure& failure) {
            throw Failure(
                QStringLiteral("record %1: %2").arg(stream.number()).arg(failure.message()));
        }
        hold(stream);
        if (!adx_) {
            // Before <EOR>, after the blanks that stand there.
            Place place;
            place.at = mark.length + stream.recordEnd();
            constexpr qsizetype kMaxBlanks = 16;
            while (place.at - place.blankBack > 0 && place.blankBack < kMaxBlanks &&
                   isBlank(logbook[place.at - place.blankBack - 1]))
                ++place.blankBack;
            place.blankSize = place.blankBack;
            places_.push(place);
        }
    };
    // Room for as many records as the logbook could hold: memory the records
    // never reach is never touched.
    const auto most = static_cast<size_t>(logbook.size() / 48 + 16);
    entries_.reserve(most);
    places_.reserve(most);
    texts_.reserve(logbook.size() / 16 + 16);
    AdifRecordStream stream(wanted, taker);
    if (mapped)
        AdifReader::streamMapped(logbook, stream);
    else
        AdifReader::stream(logbook, stream);
    // Read again only when the merged logbook is written.
    if (mapped)
        MappedPages::release(logbook, 0, logbook.size());
    if (entries_.size() > std::numeric_limits<quint32>::max())
        throw Failure(QStringLiteral("the logbook's records are too many to merge"));
    if (adx_)
        placeAdx(adxPlaces);
}

void MergeRecords::placeAdx(const std::vector<AdxRecordPlaces::Place>& adxPlaces) {
    if (adxPlaces.size() != entries_.size())
        throw Failure(QStringLiteral("the ADX file's records could not be placed"));
    places_.reserve(adxPlaces.size());
    for (size_t i = 0; i < adxPlaces.size(); ++i) {
        const AdxRecordPlaces::Place& p = adxPlaces[i];
        // Only a last field of gigabytes puts its blanks that far back.
        constexpr qsizetype kMost = std::numeric_limits<quint32>::max();
        if (p.at - p.blankFrom > kMost || p.blankTo - p.blankFrom > kMost)
            throw Failure(QStringLiteral("the ADX file's records could not be placed"));
        places_.push({p.at, p.at - p.blankFrom, p.blankTo - p.blankFrom});
    }
}

// The exchange fields of the record just read: a new run when they are not
// those of the record before.
void MergeRecords::hold(const AdifRecordStream& stream) {
    const auto record = static_cast<quint32>(entries_.size() - 1);
    const qsizetype from = held_.size();
    for (qsizetype k = 0; k < static_cast<qsizetype>(MergeFields::names().size()); ++k)
        if (const QStringView v = stream.value(kMatchFields + k); !v.isNull())
            MergeFields::keep(held_, static_cast<int>(k), v);
    if (held_.size() > std::numeric_limits<quint32>::max())
        throw Failure(QStringLiteral("record %1: the logbook's fields are too many to merge")
                          .arg(stream.number()));
    const qsizetype last = runs_.empty() ? 0 : runs_.back().from;
    if (!runs_.empty() &&
        QByteArrayView(held_).sliced(last, from - last) == QByteArrayView(held_).sliced(from)) {
        held_.truncate(from);
        return;
    }
    runs_.push_back({record, static_cast<quint32>(from)});
}

QByteArrayView MergeRecords::held(size_t record) const noexcept {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), record,
                                        [](size_t r, const Run& run) { return r < run.first; });
    if (after == runs_.begin())
        return {};
    const qsizetype from = (after - 1)->from;
    const qsizetype to = after == runs_.end() ? held_.size() : after->from;
    return QByteArrayView(held_).sliced(from, to - from);
}

QString MergeRecords::named(size_t record) const {
    qsizetype number = static_cast<qsizetype>(record) + 1;
    const auto it =
        std::lower_bound(numbers_.begin(), numbers_.end(), std::pair<size_t, qsizetype>(record, 0));
    if (it != numbers_.end() && it->first == record)
        number = it->second;
    const MergeEntry& e = entries_[record];
    return QStringLiteral("record %1 (%2%3)")
        .arg(number)
        .arg(e.call(texts_),
             e.seconds >= 0 ? u' ' + MergeValues::dateAndTime(e.seconds) : QString());
}

void MergeRecords::dropEntries() {
    entries_ = {};
    texts_ = QByteArray();
    held_ = QByteArray();
    runs_ = {};
    numbers_ = {};
}

} // namespace ravenquay
