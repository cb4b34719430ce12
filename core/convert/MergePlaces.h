// MergePlaces: where each record of a logbook takes fields, in 8 bytes a record.
#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

namespace ravenquay {

// Where each record of a logbook takes fields, and the blanks it separates
// them by, in 8 bytes a record: a place within the first terabyte and blanks
// of fewer than 4095 bytes each, as every logbook has; any other kept aside.
class MergePlaces {
public:
    // The blanks are [at - blankBack, at - blankBack + blankSize).
    struct Place {
        qsizetype at = -1;
        qsizetype blankBack = 0;
        qsizetype blankSize = 0;
    };

    void reserve(size_t records) { packed_.reserve(records); }
    void push(const Place& place);
    // Those of other after these, as though pushed one by one.
    void append(const MergePlaces& other);
    Place operator[](size_t record) const noexcept;
    size_t size() const noexcept { return packed_.size(); }

private:
    static constexpr quint64 kWide = 0xFFF;
    static quint64 pack(const Place& place) noexcept;

    std::vector<quint64> packed_; // at << 24 | blankBack << 12 | blankSize
    std::vector<std::pair<size_t, Place>> wide_;
};

} // namespace ravenquay
