// ConversionReport: the warnings gathered (some once a log), a later block's appended, and
// handed out.
#include "ConversionReport.h"

#include <algorithm>

namespace ravenquay {

void ConversionReport::warn(qint64 line, QString text) {
    // The cast keeps the comparison signed, as kKept is a qsizetype. Past the limit the text is
    // let go and just the number goes on: the 1001st warning leaves kept_ at 1000 and makes
    // dropped_ 1.
    if (static_cast<qsizetype>(kept_.size()) < kKept)
        kept_.push_back({line, std::move(text)});
    else
        ++dropped_;
}

void ConversionReport::unmappedMode(qint64 line, QStringView code) {
    for (Mode& m : modes_) {
        if (m.code == code) {
            ++m.count;
            return;
        }
    }
    // The first line is set here and not touched by later calls, so it is the lowest one only if
    // lines are reported in log order.
    modes_.push_back({code.toString(), 1, line});
}

void ConversionReport::warnOnce(qint64 line, QString text) {
    const auto it = std::find_if(once_.begin(), once_.end(),
                                 [&text](const ConversionWarning& w) { return w.text == text; });
    // Texts kept here do not count towards kKept, so a full kept_ cannot push them out.
    if (it == once_.end())
        once_.push_back({line, std::move(text)});
    else
        it->line = std::min(it->line, line);
}

void ConversionReport::append(const ConversionReport& later, qint64 linesBefore) {
    // Going through warn() applies this report's own limit: with 900 kept here and 300 kept and 50
    // dropped in later, 100 are added and dropped_ grows by 200, then by later's 50.
    for (const ConversionWarning& w : later.kept_)
        warn(linesBefore + w.line, w.text);
    dropped_ += later.dropped_;
    for (const ConversionWarning& w : later.once_)
        warnOnce(linesBefore + w.line, w.text);
    for (const Mode& m : later.modes_) {
        const auto it = std::find_if(modes_.begin(), modes_.end(),
                                     [&m](const Mode& own) { return own.code == m.code; });
        // A code already known keeps its first line, which relies on later being the part that
        // follows.
        if (it == modes_.end())
            modes_.push_back({m.code, m.count, linesBefore + m.first});
        else
            it->count += m.count;
    }
}

std::vector<ConversionWarning> ConversionReport::warnings() const {
    std::vector<ConversionWarning> all = kept_;
    all.insert(all.end(), once_.begin(), once_.end());
    for (const Mode& m : modes_)
        all.push_back(
            {m.first,
             QStringLiteral("mode %1 has no ADIF mode, %2 QSO line%3 from here written without "
                            "MODE: give it one in MODE.txt with a line such as %1=FT8")
                 .arg(m.code)
                 .arg(m.count)
                 .arg(m.count == 1 ? QString() : QStringLiteral("s"))});
    // The sort is stable, so warnings at the same line stay in the order gathered: kept, once,
    // modes.
    std::stable_sort(
        all.begin(), all.end(),
        [](const ConversionWarning& a, const ConversionWarning& b) { return a.line < b.line; });
    return all;
}

} // namespace ravenquay
