// ConversionOptions, ConversionRun: the lines of a Cabrillo log turned into the lines of an ADIF
// file.
#pragma once

#include "ConversionState.h"
#include "LineList.h"
#include "LineSink.h"
#include "QsoFieldViews.h"

#include <QStringView>

namespace ravenquay {

class ModeTable;

struct ConversionOptions {
    bool listener = false;  // short-wave listener record layout
    bool reference = false; // a canton or IOTA reference may follow the sent exchange
};

// Turns the lines of a Cabrillo log into the lines of an ADIF file: the six
// header lines, then one record line per QSO line, in log order.
class ConversionRun {
public:
    ConversionRun(ConversionState& state, const ModeTable& modes, ConversionOptions options);

    // The whole conversion: clears output, then fills it. On failure (an invalid
    // frequency) throws Failure; output keeps the lines made before the failing one.
    static void run(const LineList& input, ConversionState& state, const ModeTable& modes,
                    ConversionOptions options, LineList& output);

    // First pass: the last "CALLSIGN:" and "CONTEST:" lines give call and contestname.
    static void ScanHeader(const LineList& input, ConversionState& state);
    static void scanHeaderLine(QStringView line, ConversionState& state);

    static void WriteAdifHeader(LineSink& out);

    // Second pass, one input line: a QSO line ("QSO:" or "X-QSO:") becomes one
    // record line in out; other lines give nothing.
    void convertLine(QStringView line, LineSink& out);

    // Appends to state.adi (which holds the OPERATOR field) the fields of the
    // current layout and "<EOR>".
    void ComposeRecord(const QsoFieldViews& fields);

    static bool isQsoLine(QStringView line);

    // Throws the Failure that convertLine would throw for line, and does nothing
    // else: a log can be checked before the first of its records goes out.
    static void checkLine(QStringView line);

private:
    ConversionState& state_;
    const ModeTable& modes_;
    ConversionOptions options_;
    QsoFieldViews fields_;
};

} // namespace ravenquay
