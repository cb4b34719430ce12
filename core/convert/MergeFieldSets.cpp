// MergeFieldSets: a field set found by its bytes, or numbered and kept while there is room.
#include "MergeFieldSets.h"

namespace ravenquay {

quint32 MergeFieldSets::add(QByteArrayView fields) {
    // A QByteArray made of raw data copies nothing: it only looks the set up.
    const QByteArray key = QByteArray::fromRawData(fields.data(), fields.size());
    if (const auto found = numbers_.constFind(key); found != numbers_.constEnd())
        return *found;
    // The bytes, the array's and the table's upkeep, about.
    constexpr qsizetype kUpkeep = 96;
    if (bytes_ + fields.size() + kUpkeep > mostBytes_) {
        full_ = true;
        return kNone;
    }
    bytes_ += fields.size() + kUpkeep;
    const auto number = static_cast<quint32>(sets_.size());
    sets_.push_back(fields.toByteArray());
    numbers_.insert(sets_.back(), number);
    return number;
}

} // namespace ravenquay
