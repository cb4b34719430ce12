// ScoreTally: the looked-at lines of a log in log order, into its score's rows
// (duplicates, the multipliers first worked), then the totals and the score.
#pragma once

#include "LogScore.h"
#include "PairSet.h"
#include "ScoreCount.h"
#include "ScoringRules.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

namespace ravenquay {

class ScoreTally {
public:
    // The tally by rules (which must outlive it); logBytes, the log's size,
    // sizes the table of calls.
    ScoreTally(const ScoringRules& rules, qint64 logBytes);

    // The lines of block in log order: first each counted QSO's call, band
    // and row, then the duplicates and multipliers, the memory of each call's
    // place in the table asked for a few QSOs ahead (a million calls do not
    // stay in the cache).
    void take(const ScoreLines& block, LogScore& score);
    // The totals and the score, once every line is taken.
    void finish(LogScore& score);

private:
    using Look = ScoreLook;

    // A spilled text's number, above every packed one.
    quint64 codeOf(const QString& text);
    int indexOfBand(QStringView band);
    static quint32 scopeOf(ScoreScope scope, int band, int mode);
    // The row of a band and mode in rows_, a new one added.
    int rowIndexOf(int band, int mode);

    // A counted QSO as take() files it.
    struct Key {
        const Look* look;
        quint64 call;
        quint64 hash;
        quint32 scope;
        int band;
        int row;
    };

    const ScoringRules& rules_;
    bool modes_ = false;
    std::vector<QStringView> bands_;
    std::vector<int> rowIndex_;
    std::vector<LogScore::Row> rows_;
    std::vector<Key> keys_;
    PairSet worked_;
    PairSet multipliers_;
    QHash<QString, quint64> texts_;
};

} // namespace ravenquay
