// MergeRecordPiece: a record's entry, held fields and place taken, and pieces joined.
#include "MergeRecordPiece.h"

#include "Failure.h"
#include "MergeFields.h"
#include "MergeValues.h"
#include "Text.h"

#include <algorithm>
#include <limits>

namespace ravenquay {

namespace {

// The fields a record is matched by, read before the exchange fields.
enum Wanted { kCall, kDate, kTime, kBand, kFreq, kMode, kMatchFields };

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr qsizetype kMost32 = std::numeric_limits<quint32>::max();

} // namespace

MergeRecordPiece::MergeRecordPiece(QByteArrayView logbook, qsizetype offset, bool adx,
                                   qsizetype reserve)
    : logbook_(logbook), offset_(offset), adx_(adx) {
    const auto most = static_cast<size_t>(reserve / 48 + 16);
    entries.reserve(most);
    if (!adx_)
        places.reserve(most);
    texts.reserve(reserve / 16 + 16);
}

std::vector<QStringView> MergeRecordPiece::wanted() {
    std::vector<QStringView> names = {u"CALL", u"QSO_DATE", u"TIME_ON", u"BAND", u"FREQ", u"MODE"};
    names.insert(names.end(), MergeFields::names().begin(), MergeFields::names().end());
    return names;
}

void MergeRecordPiece::record(const AdifRecordStream& stream) {
    QStringView band = stream.value(kBand);
    if (text::trim(band).isEmpty())
        band = MergeValues::bandOfFrequency(stream.value(kFreq));
    if (const qsizetype number = stream.number();
        number != static_cast<qsizetype>(entries.size()) + 1)
        numbers.emplace_back(entries.size(), number);
    try {
        entries.push_back(MergeEntry::make(
            text::trim(stream.value(kCall)), band, MergeValues::modeGroup(stream.value(kMode)),
            MergeValues::secondsOf(stream.value(kDate), stream.value(kTime)), texts,
            QStringLiteral("the logbook's calls are")));
    } catch (const Failure& failure) {
        throw Failure(QStringLiteral("record %1: %2").arg(stream.number()).arg(failure.message()));
    }
    hold(stream);
    if (adx_)
        return;
    // Before <EOR>, after the blanks that stand there.
    MergePlaces::Place place;
    place.at = offset_ + stream.recordEnd();
    constexpr qsizetype kMaxBlanks = 16;
    while (place.at - place.blankBack > 0 && place.blankBack < kMaxBlanks &&
           isBlank(logbook_[place.at - place.blankBack - 1]))
        ++place.blankBack;
    place.blankSize = place.blankBack;
    places.push(place);
}

// The exchange fields of the record just read: a new run when they are not
// those of the record before.
void MergeRecordPiece::hold(const AdifRecordStream& stream) {
    const auto record = static_cast<quint32>(entries.size() - 1);
    const qsizetype from = held_.size();
    for (qsizetype k = 0; k < static_cast<qsizetype>(MergeFields::names().size()); ++k)
        if (const QStringView v = stream.value(kMatchFields + k); !v.isNull())
            MergeFields::keep(held_, static_cast<int>(k), v);
    if (held_.size() > kMost32)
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

bool MergeRecordPiece::append(MergeRecordPiece&& next) {
    // A call of 64 KiB more than texts hold, the most one record adds, would
    // have been refused by the whole reading on its way: it is left to that.
    constexpr qsizetype kMargin = qsizetype{1} << 17;
    if (texts.size() + next.texts.size() > kMost32 - kMargin ||
        held_.size() + next.held_.size() > kMost32 - kMargin ||
        entries.size() + next.entries.size() > static_cast<size_t>(kMost32))
        return false;
    const auto firstRecord = static_cast<quint32>(entries.size());
    const auto textBase = static_cast<quint32>(texts.size());
    for (MergeEntry e : next.entries) {
        e.text += textBase;
        entries.push_back(e);
    }
    next.entries = {};
    texts.append(next.texts);
    next.texts = QByteArray();
    places.append(next.places);
    next.places = MergePlaces();
    for (const auto& [record, number] : next.numbers)
        numbers.emplace_back(record + firstRecord, number);
    // The first run of next goes on this one's last when both hold the same,
    // as the record after a run that holds the same joins it.
    size_t run = 0;
    qsizetype skipped = 0;
    if (!runs_.empty() && !next.runs_.empty()) {
        const qsizetype to = next.runs_.size() > 1 ? next.runs_[1].from : next.held_.size();
        const QByteArrayView lastHeld = QByteArrayView(held_).sliced(runs_.back().from);
        if (lastHeld == QByteArrayView(next.held_).first(to)) {
            run = 1;
            skipped = to;
        }
    }
    const auto heldBase = static_cast<qsizetype>(held_.size()) - skipped;
    held_.append(QByteArrayView(next.held_).sliced(skipped));
    for (; run < next.runs_.size(); ++run)
        runs_.push_back({next.runs_[run].first + firstRecord,
                         static_cast<quint32>(next.runs_[run].from + heldBase)});
    next.held_ = QByteArray();
    next.runs_ = {};
    return true;
}

QByteArrayView MergeRecordPiece::held(size_t record) const noexcept {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), record,
                                        [](size_t r, const Run& run) { return r < run.first; });
    if (after == runs_.begin())
        return {};
    const qsizetype from = (after - 1)->from;
    const qsizetype to = after == runs_.end() ? held_.size() : after->from;
    return QByteArrayView(held_).sliced(from, to - from);
}

} // namespace ravenquay
