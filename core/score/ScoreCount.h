// ScoreCount: a log's score counted a line at a time, for whichever reads the
// log (LogScorer on its own, or the log check beside its rules): each line on
// its own on any thread, then the lines in log order.
#pragma once

#include "ContestPeriod.h"
#include "ContestTable.h"
#include "CountryFile.h"
#include "LogScore.h"
#include "QsoTokenLayout.h"
#include "ScoringRules.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

namespace ravenquay {

// What a QSO, X-QSO or QTC line says on its own, for the count in log order.
struct ScoreLook {
    static constexpr size_t kMaxMultipliers = 8;
    // The mode groups scoring tells apart: CW, phone (PH, FM), digital (RY, DG);
    // mode below is an index into them.
    static constexpr std::array<QStringView, 3> kModeGroups{u"CW", u"PH", u"DG"};
    enum class Status : quint8 { Counted, XQso, Qtc, OutsidePeriod, OffContest, Unreadable };
    Status status = Status::Counted;
    qint8 mode = 0;
    quint8 spilled = 0; // bit m: value m is a text in the lines' spill
    quint8 given = 0;   // bit m: the QSO gives value m
    bool callSpilled = false;
    bool unplaced = false; // the country file places the worked call nowhere
    qint32 points = 0;
    QStringView band; // of the band table's own text
    quint64 call = 0; // packed, or an index into the spill
    // Where its values are in the lines' values, one for each bit of given.
    quint32 firstValue = 0;
};

// The looks of a block of lines, their multipliers' values (packed, or an
// index into spill for a text that does not pack).
struct ScoreLines {
    std::vector<ScoreLook> looks;
    std::vector<quint64> values;
    std::vector<QString> spill;

    void clear() {
        looks.clear();
        values.clear();
        spill.clear();
    }
};

class ScoreCount {
public:
    // What look() keeps from one line to the next, one for each thread.
    struct Scratch {
        QsoTokenLayout layout;
        int year = 0; // of the period's windows below
        std::vector<ContestPeriod::Window> windows;
    };

    // The count of a log of contest, scored by rules from the station
    // ownCall, whose places countries gives; logBytes, the log's size, sizes
    // the table of calls. All must outlive the count.
    ScoreCount(const Contest& contest, const ScoringRules& rules, const CountryFile& countries,
               QStringView ownCall, qint64 logBytes);
    ~ScoreCount();
    ScoreCount(const ScoreCount&) = delete;
    ScoreCount& operator=(const ScoreCount&) = delete;

    // What a caller knows of a QSO line already, as the log check finds it:
    // its band (empty: none; a view of the band table's text), the index of
    // its mode code in CW PH FM RY DG (-1: none), the minute of its date and
    // time (-1: none) and whether that lies in the contest's period.
    struct Known {
        QStringView band;
        int mode = -1;
        qint64 minute = -1;
        bool inPeriod = false;
    };

    // One line on its own, on any thread: a QSO, X-QSO or QTC line (tag, its
    // tag) goes into lines, any other is passed over. laid: the QSO line laid
    // out with the contest's exchange lengths already, or null; known: what
    // is known of it already, or null.
    void look(QStringView line, QStringView tag, const QsoTokenLayout* laid, const Known* known,
              Scratch& scratch, ScoreLines& lines) const;
    // The lines looked at, in log order, into score's rows.
    void take(const ScoreLines& lines, LogScore& score);
    // take() on a thread of its own, the lines in the order given: for a
    // reader whose own work in log order is the slower (the log check), so
    // that the two go side by side. finish() waits for it.
    void takeLater(ScoreLines&& lines, LogScore& score);
    // Lines that takeLater's thread is done with, empty, their room kept:
    // fresh room for each block costs a page fault per 4 KiB.
    ScoreLines spareLines();
    // The totals and the score, once every line is taken; rethrows what
    // takeLater's thread threw.
    void finish(LogScore& score);
    // The contest counted: a QSO line laid out by its exchange lengths may be
    // handed to look() as it is.
    const Contest& contest() const noexcept { return contest_; }

private:
    class Impl;
    class Later;
    const Contest& contest_;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Later> later_;
};

} // namespace ravenquay
