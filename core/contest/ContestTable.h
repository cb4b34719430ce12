// ContestTable: the contest table (CONTESTS.txt), its contests and their exchange templates.
#pragma once

#include "CallPlace.h"
#include "ContestPeriod.h"
#include "ExchangeFit.h"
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

// A contest as the table gives it: the Cabrillo CONTEST names it goes by,
// its ADIF Contest_ID (empty where ADIF has none), and for each side the exchanges a
// station may send, the first that fits a QSO line's tokens being the one.
struct Contest {
    QStringList names;
    QString adifId;
    std::vector<ExchangeTemplate> sent;
    std::vector<ExchangeTemplate> received;
    // For each alternative of a side, the places (CallPlace) of the stations
    // that send it, as the table tags it ("[W/VE] rst state | [DX] rst power");
    // empty: any station. Empty vectors: no alternative is tagged.
    std::vector<QStringList> sentPlaces;
    std::vector<QStringList> receivedPlaces;
    // The table's codes beside ADIF's (every row shares them); null: none.
    std::shared_ptr<const ContestCodes> codes;
    // How the table places stations (every row shares it); null: by the ITU
    // series alone.
    std::shared_ptr<const CallPlace> callPlace;
    // The Cabrillo mode codes (CW, PH, FM, RY, DG) the contest allows; empty: any.
    QStringList modes;
    // The ADIF bands ("20m", "2m", lower case) the contest allows; empty: any.
    QStringList bands;
    // When the contest runs; empty: not known.
    ContestPeriod period;

    // Whether this is a contest the table does not know (ContestTable::outside):
    // it has no alternatives, so each side is taken as logged.
    bool outsideTable() const noexcept { return sent.empty(); }
    // The place of call, as the table places stations (callPlace).
    QStringView placeOf(QStringView call) const noexcept {
        return callPlace ? callPlace->place(call) : CallPlace::of(call);
    }
};

// The contest table, a text file a person can read and edit (CONTESTS.txt).
// One contest a line, four columns separated by ':', and three more that may be
// left out:
//
//   NAMES : CONTEST_ID : SENT : RECEIVED [: MODES [: BANDS [: PERIOD]]]
//   CQ-WW-CW : CQ-WW-CW : rst cqz : rst cqz : CW : 160m 80m 40m 20m 15m 10m
//   ARRL-10 : ARRL-10 : rst state | rst serial : rst state | rst serial : CW PH : 10m
//
// An alternative may start with the places of the stations that send it,
// "[W/VE] rst state | [DX] rst power": W, KL, KH, KP, VE, XE and NA as
// CallPlace names them, DX for a station of none of the places the side's other
// alternatives name.
// A line "= KIND CODE ADIF" (KIND state or sect) makes CODE one of the kind's
// values, written as ADIF's ADIF ("-": none, the code fills no field).
// NAMES separated by ',', CONTEST_ID "-" where ADIF has none (the log's CONTEST
// value is kept, as for a contest not in the table), each side's alternatives
// separated by '|', each a list of token kinds (TokenKinds). MODES are Cabrillo
// mode codes and BANDS ADIF band names, separated by blanks; "*", nothing or a
// missing column allows any. PERIOD is when the contest runs (ContestPeriod).
// Blank lines and lines starting with '#' are
// comments. Names match without regard to case and separators (see key());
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

    // The contest a Cabrillo CONTEST value (or a log's CONTEST_ID) names, or
    // null. A name matches a row when its key() is one of the row's names'.
    // Failing that, its years (a word 1900-2099, or those four digits ending
    // the name after a letter) and the word CONTEST are left out, then region
    // and mode words (regionOrModeWords()) one at a time from its end, the
    // first name the table knows winning. So a year or suffix counts wherever
    // the rows carry it (CQ-WW-CW and CQ-WW-SSB stay two contests) and is
    // passed over where it tells no rows apart ("SA-10-CW 2024" is SA10M).
    const Contest* find(QStringView name) const;
    // The first names of up to max rows whose names are close to name (a few
    // letters apart, or one beginning the other), nearest first; empty when
    // none is close. For a name find() does not know.
    QStringList nearestNames(QStringView name, int max = 3) const;
    // "contest 'X' is not in the contest table (nearest: SA10M); " + then +
    // "; add the name to CONTESTS.txt": what both directions say once per log
    // of a contest find() does not know.
    QString notInTable(QStringView name, QStringView then) const;
    // Whether code is one of Cabrillo's mode codes (CW, PH, FM, RY, DG), in
    // upper case.
    static bool isModeCode(QStringView code) noexcept;
    // The words find() leaves out from a name's end: DX, NA, SA, EU, CW, SSB ...
    static QStringView regionOrModeWords() noexcept;
    // Every contest some name still leads to, in table order.
    std::vector<const Contest*> contests() const;
    bool isEmpty() const noexcept { return byName_.isEmpty(); }

    // Places stations by countries where it places a call (Contest::placeOf,
    // CallPlace); null: by the ITU series alone, as without. Every row, read
    // or still to read, shares it.
    void setCountryFile(std::shared_ptr<const CountryFile> countries);
    // The country file, or null.
    const std::shared_ptr<const CountryFile>& countryFile() const noexcept {
        return callPlace_->countries();
    }

    // A contest the table does not know, named name (trimmed, printable ASCII
    // in upper case): no template, any mode and band.
    static Contest outside(QStringView name);

    // A name as it is compared: upper case, without separators (space, tab,
    // '-', '_', '/', '.'): SA-10, sa_10 and SA10 are one.
    static QString key(QStringView name);

private:
    const Contest* findKey(const QString& key) const;
    // The name's words, upper case, without its years and the word CONTEST.
    static QStringList wordsOf(QStringView name);

    std::vector<std::shared_ptr<const Contest>> rows_;
    QHash<QString, qsizetype> byName_;
    std::shared_ptr<ContestCodes> codes_ = std::make_shared<ContestCodes>();
    std::shared_ptr<CallPlace> callPlace_ = std::make_shared<CallPlace>();
};

} // namespace ravenquay
