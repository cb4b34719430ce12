// MergeWriter: the insertions made in ADI or ADX form, the output in stretches on a few cores.
#include "MergeWriter.h"

#include "BlockPipeline.h"
#include "MappedPages.h"
#include "MergeFields.h"
#include "MergeLineFields.h"
#include "MergeLines.h"
#include "SpareBuffers.h"
#include "WorkPool.h"

#include <algorithm>
#include <optional>

namespace ravenquay {

MergeWriter::MergeWriter(QByteArrayView logbook, bool mapped, bool adx, Plan plan,
                         const MergeLines& lines, int threads)
    : logbook_(logbook), mapped_(mapped), adx_(adx), plan_(std::move(plan)), lines_(&lines),
      threads_(threads) {}

// The insertions a stretch made of kept field sets (MergeLines::knownFields),
// by the set, the fields added and the blank: the records of a contest gain
// the same few over and over.
struct MergeWriter::Made {
    struct Slot {
        const char* fields = nullptr; // the set's bytes, which stay put
        qsizetype size = 0;
        quint32 add = 0;
        QByteArray blank;
        QByteArray bytes;
    };
    static constexpr int kSlotBits = 8;
    std::array<Slot, size_t{1} << kSlotBits> slots;
};

void MergeWriter::appendKnown(size_t r, QByteArrayView fields, Made& made, QByteArray& out) const {
    const quint32 add = plan_.addMask[r];
    const MergePlaces::Place place = plan_.places[r];
    const QByteArrayView blank = logbook_.sliced(place.at - place.blankBack, place.blankSize);
    const auto at = reinterpret_cast<quintptr>(fields.data());
    Made::Slot& slot =
        made.slots[((at ^ quint64{add} << 40) * 0x9E3779B97F4A7C15ull) >> (64 - Made::kSlotBits)];
    if (slot.fields != fields.data() || slot.size != fields.size() || slot.add != add ||
        slot.blank != blank) {
        slot.fields = fields.data();
        slot.size = fields.size();
        slot.add = add;
        slot.blank = blank.toByteArray();
        slot.bytes.resize(0);
        appendInsertion(r, fields, slot.bytes);
    }
    out.append(slot.bytes);
}

// The fields record r gains, as they go into the logbook.
void MergeWriter::appendInsertion(size_t r, QByteArrayView fields, QByteArray& out) const {
    const quint32 add = plan_.addMask[r];
    const MergePlaces::Place place = plan_.places[r];
    const QByteArrayView blank = logbook_.sliced(place.at - place.blankBack, place.blankSize);
    const auto added = [add](const MergeFields::Kept& f) { return (add & (1u << f.field)) != 0; };
    const std::array<QByteArray, MergeFields::kCount>& names = MergeFields::namesLatin1();
    const auto nameOf = [&names](const MergeFields::Kept& f) {
        return QByteArrayView(names[static_cast<size_t>(f.field)]);
    };
    if (adx_) {
        // ADX: after the last field, each new one after the blanks it has.
        MergeFields::forEach(fields, [&](MergeFields::Kept f) {
            if (!added(f))
                return;
            qsizetype escaped = 0;
            for (const char c : f.value)
                escaped += c == '&' ? 4 : c == '<' || c == '>' ? 3 : 0;
            const QByteArrayView name = nameOf(f);
            char* o = MergeFields::grow(out, blank.size() + 2 * name.size() + 5 + f.value.size() +
                                                 escaped);
            o = MergeFields::put(o, blank);
            *o++ = '<';
            o = MergeFields::put(o, name);
            *o++ = '>';
            for (const char c : f.value)
                o = c == '&'   ? MergeFields::put(o, "&amp;")
                    : c == '<' ? MergeFields::put(o, "&lt;")
                    : c == '>' ? MergeFields::put(o, "&gt;")
                               : (*o = c, o + 1);
            o = MergeFields::put(o, "</");
            o = MergeFields::put(o, name);
            *o = '>';
        });
        return;
    }
    // ADI: before <EOR>, each new field followed by the blanks that stand
    // before it. Values are ASCII: the length counts bytes and characters
    // alike. The record's room is made in one go.
    char digits[24];
    char* const digitsEnd = digits + sizeof digits;
    const auto lengthOf = [digitsEnd](qsizetype n) {
        char* d = digitsEnd;
        do {
            *--d = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        return QByteArrayView(d, digitsEnd - d);
    };
    qsizetype size = 0;
    MergeFields::forEach(fields, [&](MergeFields::Kept f) {
        if (added(f))
            size += nameOf(f).size() + lengthOf(f.value.size()).size() + 3 + f.value.size() +
                    blank.size();
    });
    char* o = MergeFields::grow(out, size);
    MergeFields::forEach(fields, [&](MergeFields::Kept f) {
        if (!added(f))
            return;
        *o++ = '<';
        o = MergeFields::put(o, nameOf(f));
        *o++ = ':';
        o = MergeFields::put(o, lengthOf(f.value.size()));
        *o++ = '>';
        o = MergeFields::put(o, f.value);
        o = MergeFields::put(o, blank);
    });
}

std::vector<MergeWriter::Insertion> MergeWriter::insertions() const {
    std::vector<Insertion> all;
    if (!lines_)
        return all;
    MergeLineFields fields(*lines_);
    for (size_t r = 0; r < plan_.addMask.size(); ++r)
        if (plan_.addMask[r] != 0) {
            Insertion i;
            i.at = plan_.places[r].at;
            appendInsertion(r, fields.of(static_cast<size_t>(plan_.matchedLine[r])), i.bytes);
            all.push_back(std::move(i));
        }
    return all;
}

// The output goes in stretches of the logbook's records, made on a few cores
// and written in order as each is ready (BlockPipeline): a thread held up
// holds up the writing by one stretch, and only the stretches on the way
// take memory. Writing a stretch takes longer than making one, and every
// handover wakes each thread of the pipeline: beyond two making while a
// third writes, more threads only slow the writing down.
bool MergeWriter::write(const std::function<bool(QByteArrayView)>& write) const {
    constexpr int kThreads = 3;
    constexpr size_t kRecordsAStretch = 4096;
    constexpr size_t kReleaseEvery = 8;
    constexpr qsizetype kBehind = 1 << 16;
    const size_t records = plan_.addMask.size();
    const size_t stretches = records / kRecordsAStretch + 1;
    // Stretch s runs from the place of its first record to that of the next
    // stretch's first: an insertion goes before the byte at its place.
    const auto boundary = [&](size_t s) -> qsizetype {
        if (s == 0)
            return 0;
        return s * kRecordsAStretch < records ? plan_.places[s * kRecordsAStretch].at
                                              : logbook_.size();
    };
    struct Stretch {
        size_t index = 0;
        QByteArray bytes; // empty: the stretch gains nothing and goes out as it is
    };
    size_t next = 0;
    bool written = true;
    // The stretches' buffers go round.
    SpareBuffers buffers;
    std::optional<MergeLineFields::Spares> spares;
    if (lines_)
        spares.emplace(*lines_);
    BlockPipeline::run<Stretch>(
        WorkPool(std::min(threads_, kThreads)),
        [&](Stretch& stretch, size_t) {
            stretch.index = next++;
            return stretch.index < stretches;
        },
        [&](Stretch& stretch) {
            const size_t s = stretch.index;
            QByteArray& out = stretch.bytes;
            qsizetype from = boundary(s);
            const qsizetype to = boundary(s + 1);
            const size_t end = std::min(records, (s + 1) * kRecordsAStretch);
            std::unique_ptr<MergeLineFields> fields;
            std::unique_ptr<Made> made;
            for (size_t r = s * kRecordsAStretch; r < end; ++r) {
                if (plan_.addMask[r] == 0)
                    continue;
                if (!fields) {
                    out = buffers.take();
                    out.reserve(to - from + (to - from) / 2);
                    fields = spares->take();
                    made = std::make_unique<Made>();
                }
                out.append(logbook_.sliced(from, plan_.places[r].at - from));
                from = plan_.places[r].at;
                const auto line = static_cast<size_t>(plan_.matchedLine[r]);
                if (const std::optional<QByteArrayView> known = lines_->knownFields(line))
                    appendKnown(r, *known, *made, out);
                else
                    appendInsertion(r, fields->of(line), out);
            }
            if (fields)
                out.append(logbook_.sliced(from, to - from));
            if (fields)
                spares->give(std::move(fields));
        },
        [&](Stretch& stretch) {
            const qsizetype from = boundary(stretch.index);
            const qsizetype to = boundary(stretch.index + 1);
            const QByteArrayView bytes =
                stretch.bytes.isEmpty() ? logbook_.sliced(from, to - from) : stretch.bytes;
            const bool wrote = bytes.isEmpty() || write(bytes);
            buffers.give(std::move(stretch.bytes));
            if (!wrote)
                return written = false;
            // The logbook's pages behind the writing go as it moves on; the
            // logs' from time to time, wherever their lines lay.
            if (mapped_)
                MappedPages::release(logbook_, std::max<qsizetype>(0, from - kBehind), to);
            if (lines_ && stretch.index % kReleaseEvery == kReleaseEvery - 1)
                lines_->releasePages();
            return true;
        });
    return written;
}

} // namespace ravenquay
