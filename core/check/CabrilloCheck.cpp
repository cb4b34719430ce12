// CabrilloCheck: the log check's entry points, for a log's lines, its bytes
// or its file.
#include "CabrilloCheck.h"

#include "CheckRun.h"
#include "LinePass.h"

#include <memory>

namespace ravenquay {

CabrilloCheck::CabrilloCheck(const ContestTable& contests, const HeaderValues& header)
    : contests_(contests), header_(header) {}

CheckReport CabrilloCheck::check(const LineList& lines, QStringView contest) const {
    return CheckRun::check(contests_, header_, LinePass::over(lines), contest, lines.size() * 40);
}

CheckReport CabrilloCheck::check(QByteArrayView bytes, QStringView contest) const {
    return CheckRun::check(contests_, header_, LinePass::over(bytes), contest, bytes.size());
}

CheckReport CabrilloCheck::check(const LogSource& log, const std::optional<TextEncoding>& markless,
                                 QStringView contest) const {
    return checkSource(log, markless, contest, nullptr, nullptr);
}

CheckReport CabrilloCheck::check(const LogSource& log, const std::optional<TextEncoding>& markless,
                                 QStringView contest, const LogScorer& scorer,
                                 LogScore& score) const {
    return checkSource(log, markless, contest, &scorer, &score);
}

CheckReport CabrilloCheck::checkSource(const LogSource& log,
                                       const std::optional<TextEncoding>& markless,
                                       QStringView contest, const LogScorer* scorer,
                                       LogScore* score) const {
    TextEncoding encoding = markless.value_or(TextEncoding());
    bool malformed = false;
    const LinePass::Pass pass = LinePass::over(log, encoding, malformed);
    CheckReport report =
        CheckRun::check(contests_, header_, pass, contest, log.size(), scorer, score);
    // A log that is not the UTF-8 it was read as was written in a legacy code
    // page: checked again in that one.
    if (malformed && !markless) {
        encoding = log.guessLegacy();
        report = CheckRun::check(contests_, header_, pass, contest, log.size(), scorer, score);
    }
    return report;
}

} // namespace ravenquay
