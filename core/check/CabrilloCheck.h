// CabrilloCheck: the log check of a Cabrillo log, for its lines, its bytes or its file.
#pragma once

#include "CheckReport.h"
#include "ContestTable.h"
#include "HeaderValues.h"
#include "LineList.h"
#include "LogScorer.h"
#include "LogSource.h"
#include "TextEncoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace ravenquay {

// A Cabrillo log checked as a contest's robot would check it before taking
// it: the header against the header table (HeaderValues) and the Cabrillo
// rules, the QSO lines against the contest's row of the contest table (its
// exchange templates, modes, bands and period). Errors are what makes a robot
// refuse the log; warnings what it takes, though QSOs may be lost. The check
// reads the log and changes nothing.
class CabrilloCheck {
public:
    // contests and header must outlive the check.
    CabrilloCheck(const ContestTable& contests, const HeaderValues& header);

    // The findings for the log in lines. contest, when not empty, names the
    // contest whose row the QSO lines are checked against, whatever the log's
    // CONTEST line says.
    CheckReport check(const LineList& lines, QStringView contest = {}) const;
    // The same for a log's bytes as this program writes them (UTF-8 or
    // ASCII), read twice a piece at a time rather than made lines first.
    CheckReport check(QByteArrayView bytes, QStringView contest = {}) const;
    // The same for a log read twice a piece at a time, never held whole, as
    // the converter reads it: a text without a mark in markless, else as
    // UTF-8 or the legacy code page it turns out to be written in. Throws
    // Failure when the log cannot be read.
    CheckReport check(const LogSource& log, const std::optional<TextEncoding>& markless,
                      QStringView contest = {}) const;
    // The same, the log scored on the way by scorer into score: its lines
    // counted beside the check's rules, not read once more.
    CheckReport check(const LogSource& log, const std::optional<TextEncoding>& markless,
                      QStringView contest, const LogScorer& scorer, LogScore& score) const;

private:
    CheckReport checkSource(const LogSource& log, const std::optional<TextEncoding>& markless,
                            QStringView contest, const LogScorer* scorer, LogScore* score) const;
    const ContestTable& contests_;
    const HeaderValues& header_;
};

} // namespace ravenquay
