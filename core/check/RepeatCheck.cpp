// RepeatCheck: the rules across lines for QSOs with the same station:
// duplicates, and two exchanges for one station.
#include "RepeatCheck.h"

#include "CheckWords.h"
#include "HugePages.h"
#include "WorkPool.h"

#include <algorithm>

namespace ravenquay {

namespace {

// About as many QSOs as a log of logBytes holds, a QSO line having some
// 40 bytes or more.
size_t roomFor(qint64 logBytes) {
    return static_cast<size_t>(std::clamp<qint64>(logBytes / 40, 0, 1 << 26));
}

} // namespace

RepeatCheck::RepeatCheck(qint64 logBytes, SeenBands& bands, CheckReport& report)
    : bands_(bands), report_(report) {
    // Room for as many QSOs as the log can hold: memory never touched costs
    // nothing, and the list grows without copying itself.
    qsos_.reserve(roomFor(logBytes));
}

void RepeatCheck::take(const CheckBlock& block) {
    for (const QsoFacts& fact : block.facts) {
        if (!fact.qso || fact.call.isEmpty())
            continue;
        const quint64 callCode = calls_.code(fact.call, fact.packedCall);
        const int bandIndex = fact.band ? bands_.indexOf(*fact.band) : -1;
        const auto values = block.valuesOf(fact);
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
    }
}

RepeatCheck::LineMarks RepeatCheck::markLines(qint64 lineCount, std::vector<size_t>& more) {
    // A small log's repeats are found sooner than a thread starts: two
    // threads from about the QSOs of a log whose lines are checked on every
    // core (CheckRun::kParallelBytes, a QSO line having some 40 bytes).
    constexpr size_t kParallelQsos = (size_t{4} << 20) / 40;
    const WorkPool pool(qsos_.size() >= kParallelQsos ? WorkPool::processors() : 1);
    buckets_.emplace(std::span<const Qso>(qsos_), byCall, pool);
    // The list in its order is no longer needed.
    qsos_ = decltype(qsos_)();
    const HashBuckets<Qso>& qsos = *buckets_;
    // By line, a byte of what was found there: kDuplicate, and the number
    // of values that differ from their station's first (saturating).
    // One byte a line: a bigger record of each finding, written at random
    // lines, cost more in cache misses than the finding itself.
    LineMarks found(static_cast<size_t>(lineCount) + 1);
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
    more = std::move(beyond[0]);
    more.insert(more.end(), beyond[1].begin(), beyond[1].end());
    std::sort(more.begin(), more.end());
    return found;
}

void RepeatCheck::finish(qint64 lineCount) {
    if (qsos_.size() < 2)
        return;
    std::vector<size_t> more;
    const LineMarks found = markLines(lineCount, more);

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
                return twoText(resolved.twos.contains(line) ? resolved : resolve({}, {line}), line,
                               k);
            });
    }
}

RepeatCheck::Resolved RepeatCheck::resolve(const std::vector<size_t>& dupeLines,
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

QString RepeatCheck::dupeText(const Resolved& r, size_t line) const {
    // A duplicate has its first's call, band and mode.
    const Qso& first = buckets_->at(r.dupes.value(line).second);
    return QStringLiteral("duplicate of line %1 (%2 on %3 in %4): keep it, the sponsor "
                          "scores it")
        .arg(first.line)
        .arg(calls_.text(first.call), bands_[first.bandMode / 8],
             CheckModes::kCodes[first.bandMode % 8]);
}

QString RepeatCheck::twoText(const Resolved& r, size_t line, size_t k) const {
    const std::vector<std::pair<Place, Place>> values = r.twos.value(line);
    if (k >= values.size()) // never: found and resolve() count alike
        return CheckReport::summary(CheckRule::TwoExchanges);
    const std::pair<Place, Place> two = values[k];
    const Qso& q = buckets_->at(two.first);
    const Qso& first = buckets_->at(two.second);
    return QStringLiteral("%1 sent %2 %3 here and %4 on line %5: likely busted")
        .arg(calls_.text(q.call), CheckWords::kind(static_cast<TokenKind>(q.kind)),
             values_.text(q.value), values_.text(first.value))
        .arg(first.line);
}

} // namespace ravenquay
