#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace ravenquay {

// Sorts items stably by key(item), an unsigned integer, a digit of 11 bits at
// a time from the lowest (a digit every item shares costs one counting pass
// and no move). scratch is a buffer of the same type, resized as needed, so
// that sorts by several keys, least significant first, reuse it.
//
// In the check of the 1M-QSO log, its lists sorted with std::sort and a
// comparator took 27% of the time, sorted this way 17% (two lists at once on
// two threads; perf samples, one run each).
template <typename Vector, typename Key>
void radixSort(Vector& items, Vector& scratch, const Key& key) {
    using Value = std::invoke_result_t<Key, const typename Vector::value_type&>;
    static_assert(std::is_unsigned_v<Value>, "radixSort wants an unsigned key");
    constexpr int kBits = 11;
    constexpr size_t kDigits = size_t{1} << kBits;
    constexpr int kKeyBits = static_cast<int>(sizeof(Value) * 8);
    if (items.size() < 2)
        return;
    scratch.resize(items.size());
    std::vector<size_t> counts(kDigits);
    for (int shift = 0; shift < kKeyBits; shift += kBits) {
        const auto digit = [&key, shift](const auto& item) {
            return static_cast<size_t>((key(item) >> shift) & (kDigits - 1));
        };
        std::fill(counts.begin(), counts.end(), size_t{0});
        for (const auto& item : items)
            ++counts[digit(item)];
        if (counts[digit(items.front())] == items.size())
            continue;
        size_t start = 0;
        for (size_t& c : counts) {
            const size_t n = c;
            c = start;
            start += n;
        }
        for (const auto& item : items)
            scratch[counts[digit(item)]++] = item;
        items.swap(scratch);
    }
}

} // namespace ravenquay
