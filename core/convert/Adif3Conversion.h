// Adif3Conversion: the ADIF 3.1.4 output of a Cabrillo log's QSO lines.
#pragma once

#include "Adif3Exchanges.h"
#include "Adif3Record.h"
#include "Adif3StationFields.h"
#include "AdifModes.h"
#include "ContestTable.h"
#include "ConversionReport.h"
#include "ConversionRun.h"
#include "ConversionState.h"
#include "Frequency.h"
#include "LineList.h"
#include "LineSink.h"
#include "QsoTokenLayout.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <utility>
#include <vector>

namespace ravenquay {

class ModeTable;

// The ADIF 3.1.4 output: the same QSO lines make records, with fields that
// strict readers accept, each written only when it has a value. The sides of
// a line are found by QsoTokenLayout; CALL is the worked station (the heard
// one in listener mode); exchanges go to RST_SENT/RST_RCVD when they start
// with a report, the rest to STX_STRING/SRX_STRING (STX/SRX when it is one
// whole number, MY_GRIDSQUARE/GRIDSQUARE when it holds a locator). For a
// contest in the contest table, the template's token kinds fill ADIF's own
// fields instead (CQZ, STATE, ARRL_SECT ...), and the whole exchanges stay in
// STX_STRING/SRX_STRING. What ADIF has no field for (an X-QSO line, a mode
// code without an ADIF mode, a transmitter number) goes into the application
// fields of RavenquayFields.h. Every value is printable ASCII.
class Adif3Conversion {
public:
    // state gives call, contestname and the station values (kept as they
    // are); the contest is looked up in contests once, here. created is the
    // header's CREATED_TIMESTAMP, in UTC. What cannot be placed goes to report
    // when there is one, at lines counted from 1 by convertLine's calls.
    Adif3Conversion(const ConversionState& state, const ModeTable& modes,
                    const ContestTable& contests, ConversionOptions options, QDateTime created,
                    ConversionReport* report = nullptr);

    // The whole conversion: clears output, takes the header values into state,
    // then fills output. On failure (a frequency column that is neither a
    // number nor a band designator) throws Failure; output keeps the lines
    // made before the failing one.
    static void run(const LineList& input, ConversionState& state, const ModeTable& modes,
                    const ContestTable& contests, ConversionOptions options,
                    const QDateTime& created, LineList& output, ConversionReport* report = nullptr);

    // First pass, one line: the header values of ConversionRun::scanHeaderLine
    // and the station's (ConversionState::Station).
    static void scanHeaderLine(QStringView line, ConversionState& state);

    // The lines convertLine has been given so far.
    qint64 lines() const noexcept { return lineNumber_; }

    // Header text, ADIF_VER, PROGRAMID, PROGRAMVERSION, CREATED_TIMESTAMP, <EOH>.
    void writeHeader(LineSink& out);

    // A QSO line ("QSO:" or "X-QSO:") becomes one record line in out; other
    // lines give nothing.
    void convertLine(QStringView line, LineSink& out);

    // Throws the Failure that convertLine would throw for line, and does
    // nothing else.
    static void checkLine(QStringView line);

    static constexpr QStringView kAdifVersion = u"3.1.4";

private:
    const AdifModes::Entry& adifMode(QStringView code);
    // A QSO line's date without its first two dashes, as in the default
    // output; in dateBuffer_ when it had dashes.
    QStringView adifDate(QStringView date);
    // The record's fields after its mode: both exchanges, the station's fields,
    // the application fields, <EOR>.
    void putExchangesAndStation(bool xQso, bool unmappedMode);
    void warn(QString text);

    const ConversionState& state_;
    const ModeTable& modes_;
    ConversionOptions options_;
    QDateTime created_;
    const Contest* contest_ = nullptr;
    ConversionReport* report_ = nullptr;
    // For a contest the table does not know: what is said once, at its first QSO line.
    QString notInTable_;
    qint64 lineNumber_ = 0;
    std::vector<QsoTokenLayout::SideCounts> counts_;
    QsoTokenLayout layout_;
    Adif3Record record_;
    Adif3Exchanges exchanges_;
    Adif3StationFields stationFields_;
    QVarLengthArray<char16_t, 16> dateBuffer_;
    Frequency::Buffer freqBuffer_;
    // A log uses few mode codes, line after line: their answers are kept.
    struct ModeAnswer {
        QString code;
        AdifModes::Entry entry;
    };
    std::array<ModeAnswer, 4> modeAnswers_;
    int modeAnswerCount_ = 0;
    int nextModeAnswer_ = 0;
};

} // namespace ravenquay
