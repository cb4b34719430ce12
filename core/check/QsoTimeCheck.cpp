// QsoTimeCheck: the rules of the QSOs' times across lines: time order, the
// contest period, the contest's length.
#include "QsoTimeCheck.h"

#include "ContestPeriod.h"
#include "HeaderCheck.h"

namespace ravenquay {

namespace {

// Whole hours print as hours, any other length in minutes: 2880 gives "48 h", 90 gives "90 min".
QString hours(qint64 minutes) {
    return minutes % 60 == 0 ? QStringLiteral("%1 h").arg(minutes / 60)
                             : QStringLiteral("%1 min").arg(minutes);
}

// Borrows describe()'s wording for a one-minute window and keeps what precedes " to ". Without
// that separator indexOf() gives -1, and left() then returns the whole text.
QString clock(qint64 minute) {
    const ContestPeriod::Window w{minute, minute + 1};
    QString text = ContestPeriod::describe(w);
    return text.left(text.indexOf(QStringLiteral(" to ")));
}

} // namespace

QsoTimeCheck::QsoTimeCheck(const HeaderCheck& header, CheckReport& report)
    : contestName_(header.contestName()), period_(header.period()), report_(report) {}

void QsoTimeCheck::take(const CheckBlock& block) {
    // A fact with a negative minute is passed over, so it can become neither the first QSO nor the
    // latest one that later lines are measured against.
    for (const QsoFacts& fact : block.facts)
        if (fact.qso && fact.minute >= 0)
            checkWhen(fact.minute, fact.inPeriod, fact.line);
}

void QsoTimeCheck::finish() {
    // firstQso_: a QSO with a real date and time, whose minute names the
    // window; QSO lines without have errors of their own.
    if (period_ && period_->hasDays() && firstQso_ > 0 && inPeriod_ == 0)
        report_.add(CheckRule::NothingInPeriod, firstQso_, [this] {
            // The window shown is the one nearest the first QSO, the line the finding is filed
            // under.
            const ContestPeriod::Window w = period_->nearest(firstMinute_);
            return QStringLiteral("no QSO inside the period of %1 (in that year %2): the "
                                  "wrong year or the wrong CONTEST?")
                .arg(contestName_, ContestPeriod::describe(w));
        });
}

void QsoTimeCheck::checkWhen(qint64 minute, bool inside, qint64 number) {
    if (firstQso_ == 0) {
        firstQso_ = number;
        firstMinute_ = minute;
    }
    if (lastMinute_ >= 0 && minute < lastMinute_)
        report_.add(CheckRule::OutOfOrder, number, [this, minute] {
            return QStringLiteral("QSO at %1 after line %2's at %3: QSO lines go in time "
                                  "order")
                .arg(clock(minute))
                .arg(lastLine_)
                .arg(clock(lastMinute_));
        });
    // The mark is the latest minute so far and does not move back: of minutes 100, 90 and 95, both
    // 90 and 95 are reported against 100. An equal minute is in order and moves lastLine_ on to
    // its line.
    if (minute >= lastMinute_) {
        lastMinute_ = minute;
        lastLine_ = number;
    }
    if (!period_)
        return;
    if (period_->hasDays()) {
        if (inside) {
            // Counted only for a period with days, which is why finish() asks hasDays() before it
            // reads a zero here.
            ++inPeriod_;
        } else {
            report_.add(CheckRule::OutOfPeriod, number, [this, minute] {
                return QStringLiteral("QSO at %1 outside the period of %2 (%3): the sponsor "
                                      "removes it")
                    .arg(clock(minute), contestName_,
                         ContestPeriod::describe(period_->nearest(minute)));
            });
        }
    } else if (period_->lengthMinutes() > 0 && minute - firstMinute_ >= period_->lengthMinutes()) {
        // The length is an open end: with 1440 minutes, a QSO 1439 after the first passes and one
        // at 1440 is reported. A QSO earlier than the first gives a negative difference and passes
        // here.
        report_.add(CheckRule::LongerThanContest, number, [this, minute] {
            return QStringLiteral("QSO at %1, %2 h after the first (line %3): %4 lasts %5")
                .arg(clock(minute))
                .arg((minute - firstMinute_) / 60)
                .arg(firstQso_)
                .arg(contestName_, hours(period_->lengthMinutes()));
        });
    }
}

} // namespace ravenquay
