// HeaderCheck: the header rules of the log check, and what the header
// settles for the rules of the QSO lines.
#pragma once

#include "CheckReport.h"
#include "ContestTable.h"
#include "HeaderValues.h"
#include "QsoTokenLayout.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace ravenquay {

class ContestPeriod;

// A Cabrillo log's header checked: START-OF-LOG and the lines before it, each
// header line against the header table (HeaderValues) and the Cabrillo 3.0
// rules, the CALLSIGN and the CONTEST (against the contest table), and what
// the whole header lacks. Its findings go to the report it is given.
class HeaderCheck {
public:
    // The next line of the log, false at its end; the view holds until the
    // next call.
    using Lines = std::function<bool(QStringView& line)>;

    // How far the first pass reads: the header lines come before the QSO
    // lines in nearly every log, so the first QSO line ends the header, and
    // the lines after it are taken with the QSO lines (a log is read once
    // more when one of them changes how its QSOs are checked: lateHeader()).
    enum class Scan { ToFirstQso, Whole };

    // wanted: the contest the QSO lines are checked against, empty for the
    // log's CONTEST line. contests, header and report must outlive the check.
    HeaderCheck(const ContestTable& contests, const HeaderValues& header, QString wanted,
                CheckReport& report);

    // The first pass over the log, from its first line: the header lines
    // read and checked, and what they settle for the QSO lines.
    void scan(const Lines& next, Scan scan);
    // A line after the first QSO line, which the first pass left; a QSO
    // line is passed by.
    void lateLine(QStringView line, QStringView tag, qint64 number);
    // Whether a header line after the QSO lines changes how they are checked:
    // the log is then checked again with a whole first pass.
    bool lateHeader() const noexcept { return lateHeader_; }
    // What the whole header lacks, once every line of the log's lineCount is
    // read.
    void reportMissing(qint64 lineCount) const;

    // What the first pass settled. START-OF-LOG's line, 0 for none.
    qint64 start() const noexcept { return header_.start; }
    // The lines the first pass read.
    qint64 scanned() const noexcept { return scanned_; }
    // The CALLSIGN, upper case.
    const QString& callsign() const noexcept { return header_.callsign; }
    // The contest asked for, else the CONTEST line's; its row when the table
    // has it, and its period when it has one.
    const QString& contestName() const noexcept { return contestName_; }
    const Contest* contest() const noexcept { return contest_; }
    const ContestPeriod* period() const noexcept { return period_; }
    // The row's counts of sent and received tokens, for QsoTokenLayout.
    const std::vector<QsoTokenLayout::SideCounts>& counts() const noexcept { return counts_; }
    // The modes the contest allows, a bit for each index of CheckModes::kCodes.
    unsigned allowedModes() const noexcept { return allowedModes_; }
    bool multiOp() const noexcept { return multiOp_; }
    bool ownIsCall() const noexcept { return ownIsCall_; }
    // A rover, mobile, portable, expedition or distributed station.
    bool movingStation() const noexcept { return movingStation_; }

private:
    // What the header says, gathered before the QSO lines are checked.
    struct Header {
        qint64 start = 0; // START-OF-LOG's line; 0: none
        qint64 end = 0;   // the last END-OF-LOG's line
        QString callsign;
        QString contest;
        bool hasContest = false;
        QString operatorCategory;
        QString stationCategory;
        bool hasLocation = false;
        bool hasEmail = false;
        bool hasOperators = false;
        bool hasTransmitter = false;
    };

    void scanHeader(const Lines& next);
    // A line of the log after START-OF-LOG, other than a QSO line.
    void logLine(QStringView line, QStringView tag, qint64 number);
    // A header line but START-OF-LOG and END-OF-LOG, not blank.
    void headerLine(QStringView line, QStringView tag, qint64 number);
    // A Cabrillo 2.0 line (CATEGORY, ARRL-SECTION): true when it was one.
    bool cabrillo2Line(const QString& upperTag, QStringView value, qint64 number);
    // A line of a tag of the header table against its row.
    void checkRow(const HeaderTag* row, const QString& upperTag, QStringView line,
                  QStringView value, qint64 number);
    // What the QSO lines and reportMissing() need of a line's value.
    void keepValue(const QString& upperTag, QStringView value, qint64 number);
    // The CALLSIGN and the CONTEST, once the first pass is over; what they
    // settle for the QSO lines.
    void checkHeader();

    const ContestTable& contests_;
    const HeaderValues& headerValues_;
    QString wanted_;
    CheckReport& report_;
    Scan scan_ = Scan::ToFirstQso;
    qint64 scanned_ = 0; // the lines the first pass read
    bool lateHeader_ = false;
    Header header_;
    qint64 callsignLine_ = 0;
    QHash<QString, int> tagLines_;
    QString contestName_;
    const Contest* contest_ = nullptr;
    const ContestPeriod* period_ = nullptr;
    std::vector<QsoTokenLayout::SideCounts> counts_;
    unsigned allowedModes_ = 0x1F;
    bool multiOp_ = false;
    bool ownIsCall_ = false;
    bool movingStation_ = false;
};

} // namespace ravenquay
