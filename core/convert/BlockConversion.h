// BlockConversion: AdifExport's two passes on every core, a big log cut into blocks of whole lines.
#pragma once

#include "ContestTable.h"
#include "ConversionReport.h"
#include "ConversionRun.h"
#include "ConversionState.h"
#include "LogSource.h"
#include "ModeTable.h"
#include "TextEncoding.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace ravenquay {

// AdifExport's two passes on every core, for a big log. The log, an 8-bit text, is cut
// after LF bytes into blocks of whole lines: each block decodes to the same
// lines as in the whole text and is converted on its own, with copies of the
// header values and the mode table; the records go out in log order. Only
// for a log that the first pass read to the end and checked line by line.
class BlockConversion {
public:
    using Output = std::function<void(QByteArrayView bytes)>;

    // Whether a log of size bytes in encoding is worth cutting on this machine.
    static bool suits(const TextEncoding& encoding, qint64 size);

    // What the first pass found: the first line that fails (counted from 1),
    // and whether the text is not the UTF-8 it was read as
    // (TextLineReader::malformed), in which case the rest means nothing.
    struct Scan {
        std::optional<QString> failure;
        qint64 failureLine = 0;
        bool malformed = false;
    };

    // The first pass the same way: the header values into state. Throws
    // Failure when the log cannot be read.
    // check decides which lines fail (ConversionRun::checkLine for the
    // default output).
    // scanHeader takes the header values of a line (ConversionRun's, or
    // Adif3Conversion's with the station's).
    using LineCheck = void (*)(QStringView line);
    using HeaderScan = void (*)(QStringView line, ConversionState& state);
    static Scan scan(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                     ConversionState& state, LineCheck check, HeaderScan scanHeader);

    // Converts the log, whose mark takes markLength bytes: the bytes of the
    // ADIF text go to output in order, the first with the mark and the header.
    // Throws Failure when the log cannot be read or a line fails.
    static void run(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                    const ConversionState& header, const ModeTable& modes,
                    ConversionOptions options, const Output& output);
    // The same in ADIF 3 (Adif3Conversion), the header stamped created; what
    // could not be placed goes to report, at the lines of the whole log.
    static void runAdif3(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                         const ConversionState& header, const ModeTable& modes,
                         const ContestTable& contests, ConversionOptions options,
                         const QDateTime& created, const Output& output, ConversionReport& report);

    static constexpr qsizetype kBlockBytes = qsizetype{4} << 20;
    static constexpr qsizetype kMinimumBlockBytes = qsizetype{256} << 10;
};

} // namespace ravenquay
