// QsoLineCheck: the rules of one QSO line of the log check.
#pragma once

#include "CheckBlock.h"
#include "CheckReport.h"
#include "ContestPeriod.h"
#include "ContestTable.h"
#include "QsoTokenLayout.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace ravenquay {

class HeaderCheck;

// A QSO line checked on its own, against what the header settled: its
// fields' shapes, its frequency, mode, date and time, the period, the sent
// call, and the exchanges against the contest's row. What the rules across
// lines need of it is left in the line's block (CheckBlock). Const, so that
// the lines of a big log are checked on every core.
class QsoLineCheck {
public:
    // The periods of a year and the one before (a contest may start on New
    // Year's Eve), as last asked for: each thread keeps its own.
    struct YearWindows {
        int year = 0;
        std::vector<ContestPeriod::Window> windows;
    };

    // header: after its first pass; what it settled is copied.
    explicit QsoLineCheck(const HeaderCheck& header);

    // The QSO line of that number, laid out in layout: its findings to
    // block.report, its facts to block.facts and block.values.
    void check(QStringView line, qint64 number, QsoTokenLayout& layout, YearWindows& windows,
               CheckBlock& block) const;
    // The contest whose exchange lengths check() lays lines out by; null: none.
    const Contest* contest() const noexcept { return contest_; }

private:
    // Whether minute, of a date in year, lies in the contest's period; cache:
    // the thread's own.
    bool inPeriod(qint64 minute, int year, YearWindows& cache) const;
    void checkSentCall(QStringView sent, qint64 number, CheckReport& report) const;
    // The exchange of a QSO line on its own; the values the checks across
    // lines follow go to block.values.
    void lookExchanges(const QsoTokenLayout& layout, QsoFacts& fact, CheckBlock& block) const;

    const Contest* contest_;
    QString contestName_;
    const ContestPeriod* period_;
    std::vector<QsoTokenLayout::SideCounts> counts_;
    unsigned allowedModes_;
    QString own_; // the CALLSIGN
    bool ownIsCall_;
    bool movingStation_;
};

} // namespace ravenquay
