#pragma once

#include "ContestPeriod.h"
#include "LineList.h"
#include "TokenKind.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>
#include <span>
#include <vector>

namespace ravenquay {

// One token of a contest exchange as the table gives it: its kind and, for a
// district, the DXCC entities whose subdivision lists it belongs to.
struct ExchangeToken {
    TokenKind kind = TokenKind::Text;
    QVarLengthArray<int, 4> entities;
};
using ExchangeTemplate = std::vector<ExchangeToken>;

// A contest as the table gives it: the Cabrillo CONTEST names it goes by,
// its ADIF Contest_ID (empty where ADIF has none), and for each side the exchanges a
// station may send, the first that fits a QSO line's tokens being the one.
struct Contest {
    QStringList names;
    QString adifId;
    std::vector<ExchangeTemplate> sent;
    std::vector<ExchangeTemplate> received;
    // The Cabrillo mode codes (CW, PH, FM, RY, DG) the contest allows; empty: any.
    QStringList modes;
    // The ADIF bands ("20m", "2m", lower case) the contest allows; empty: any.
    QStringList bands;
    // When the contest runs; empty: not known.
    ContestPeriod period;
};

// The contest table, a text file a person can read and edit (CONTESTS.txt).
// One contest a line, four columns separated by ':', and three more that may be
// left out:
//
//   NAMES : CONTEST_ID : SENT : RECEIVED [: MODES [: BANDS [: PERIOD]]]
//   CQ-WW-CW : CQ-WW-CW : rst cqz : rst cqz : CW : 160m 80m 40m 20m 15m 10m
//   ARRL-10 : ARRL-10 : rst state | rst serial : rst state | rst serial : CW PH : 10m
//
// NAMES separated by ',', CONTEST_ID "-" where ADIF has none (the log's CONTEST
// value is kept, as for a contest not in the table), each side's alternatives
// separated by '|', each a list of token kinds (TokenKinds). MODES are Cabrillo
// mode codes and BANDS ADIF band names, separated by blanks; "*", nothing or a
// missing column allows any. PERIOD is when the contest runs (ContestPeriod).
// Blank lines and lines starting with '#' are
// comments. Names match without regard to case, with space, '-' and '_' equal;
// a later row takes a name from an earlier one.
class ContestTable {
public:
    // Adds the rows of lines, read from fileName. Throws Failure naming
    // "fileName:LINE" and the fault for a line that does not parse; the table
    // is then left as it was.
    void read(const LineList& lines, const QString& fileName);
    // The same for the file at path; throws Failure when it cannot be read.
    void readFile(const QString& path);
    // The table of files, each in turn (FileLocations::contestTableFiles).
    static ContestTable load(const QStringList& files);

    // The contest a Cabrillo CONTEST value names, or null.
    const Contest* find(QStringView name) const;
    // Every contest some name still leads to, in table order.
    std::vector<const Contest*> contests() const;
    bool isEmpty() const noexcept { return byName_.isEmpty(); }

    // A name as it is compared: upper case, '-' for space and '_'.
    static QString key(QStringView name);

    // Which alternative of side the tokens fit (-1: none); for none, why, in
    // words that name the first token that does not fit.
    struct Fit {
        int alternative = -1;
        QString problem;
    };
    static Fit fit(const std::vector<ExchangeTemplate>& side, std::span<const QStringView> tokens);
    // Whether token is a value of kind that ADIF takes (or, for DX, a state
    // or section the contest allows).
    static bool fits(const ExchangeToken& kind, QStringView token);
    // "rst cqz", as the table writes it.
    static QString describe(const ExchangeTemplate& exchange);

private:
    std::vector<std::shared_ptr<const Contest>> rows_;
    QHash<QString, qsizetype> byName_;
};

} // namespace ravenquay
