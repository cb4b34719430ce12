// MergePlaces: places packed into 64 bits, the rare one that does not fit kept by its record.
#include "MergePlaces.h"

#include <algorithm>

namespace ravenquay {

quint64 MergePlaces::pack(const Place& p) noexcept {
    constexpr qsizetype kMostAt = (qsizetype{1} << 40) - 1;
    // Blanks of 4095 are refused though 12 bits hold them, so low 24 bits all ones can only mean a
    // place kept in wide_; an at of -1 goes there too.
    if (p.at < 0 || p.at > kMostAt || p.blankBack < 0 || p.blankBack >= qsizetype{kWide} ||
        p.blankSize < 0 || p.blankSize >= qsizetype{kWide})
        return kWide << 12 | kWide;
    return static_cast<quint64>(p.at) << 24 | static_cast<quint64>(p.blankBack) << 12 |
           static_cast<quint64>(p.blankSize);
}

void MergePlaces::push(const Place& place) {
    packed_.push_back(pack(place));
    // Keyed by the index just filled, so wide_ stays sorted by record, as the search in operator[]
    // needs.
    if ((packed_.back() & 0xFFFFFF) == (kWide << 12 | kWide))
        wide_.emplace_back(packed_.size() - 1, place);
}

void MergePlaces::append(const MergePlaces& other) {
    // Taken before the insert: after 10 records here, record 3 of other becomes 13.
    const size_t base = packed_.size();
    packed_.insert(packed_.end(), other.packed_.begin(), other.packed_.end());
    for (const auto& [record, place] : other.wide_)
        wide_.emplace_back(record + base, place);
}

MergePlaces::Place MergePlaces::operator[](size_t record) const noexcept {
    const quint64 p = packed_[record];
    if ((p & 0xFFFFFF) == (kWide << 12 | kWide)) {
        // Each marked record has its entry in wide_, so the search needs no check for the end.
        const auto it = std::lower_bound(wide_.begin(), wide_.end(), record,
                                         [](const auto& w, size_t r) { return w.first < r; });
        return it->second;
    }
    return {static_cast<qsizetype>(p >> 24), static_cast<qsizetype>(p >> 12 & kWide),
            static_cast<qsizetype>(p & kWide)};
}

} // namespace ravenquay
