// QsoTimeCheck: the rules of the QSOs' times across lines.
#pragma once

#include "CheckBlock.h"
#include "CheckReport.h"

#include <QString>

namespace ravenquay {

class ContestPeriod;
class HeaderCheck;

// The QSO lines' times in log order: a QSO earlier than the line before it,
// a QSO outside the contest's period or, for a period of a length alone,
// later than that after the first; and a log none of whose QSOs with a real
// date and time lies in the period.
class QsoTimeCheck {
public:
    // header: after its first pass. report must outlive the check.
    QsoTimeCheck(const HeaderCheck& header, CheckReport& report);

    // The QSO lines of block, in log order after those of the blocks before.
    void take(const CheckBlock& block);
    // Once every line is taken.
    void finish();

private:
    // inside: the QSO in the period, when the period has days.
    void checkWhen(qint64 minute, bool inside, qint64 number);

    QString contestName_;
    const ContestPeriod* period_;
    CheckReport& report_;
    qint64 firstQso_ = 0;
    qint64 firstMinute_ = 0;
    qint64 lastMinute_ = -1;
    qint64 lastLine_ = 0;
    qint64 inPeriod_ = 0;
};

} // namespace ravenquay
