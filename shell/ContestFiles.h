// ContestFiles: the tables a command reads where files live, and a Cabrillo log checked and scored.
#pragma once

#include "CheckReport.h"
#include "ContestTable.h"
#include "LineList.h"
#include "LogScore.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace ravenquay {

class LogScorer;

// The contest, header and scoring tables as FileLocations finds them for the
// program's folder, read afresh at each call, so that a file edited while the
// window is open counts at once.
class ContestFiles {
public:
    explicit ContestFiles(QString programFolder);

    // The contest table, with the country file it finds (none: places by the
    // ITU series); throws Failure for a table or country file that does not
    // parse.
    ContestTable contests() const;
    // Whether the check's header table is there to check a log with.
    bool canCheck() const;
    // The findings of a check of log against contests; throws Failure when
    // the header table cannot be read.
    CheckReport check(const ContestTable& contests, const LineList& log) const;
    // log scored (SCORING.txt, the country file the contests place stations
    // by); its unscored says why where it has none, a scoring table that does
    // not read included.
    LogScore score(const ContestTable& contests, const LineList& log) const;
    // The same for a Cabrillo log's bytes as this program writes them, of contest.
    LogScore score(const ContestTable& contests, const QByteArray& log,
                   const QString& contest) const;

private:
    LogScore scoreWith(const ContestTable& contests,
                       const std::function<LogScore(const LogScorer&)>& count) const;

    QString programFolder_;
};

} // namespace ravenquay
