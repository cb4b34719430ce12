#pragma once

#include "ConversionRun.h"
#include "ConversionState.h"
#include "ModeTable.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringConverter>

#include <functional>

namespace ravenquay {

// The converter's two passes on every core. The log, an 8-bit text, is cut
// after LF bytes into blocks of whole lines: each block decodes to the same
// lines as in the whole text and is converted on its own, with copies of the
// header values and the mode table; the records go out in log order. Only
// for a log that the first pass read to the end and checked line by line.
class BlockConversion {
public:
    using Output = std::function<void(QByteArrayView bytes)>;

    // Whether a log of size bytes in encoding is worth cutting on this machine.
    static bool suits(QStringConverter::Encoding encoding, qint64 size);

    // The first pass the same way: the header values into state, and the
    // failure of the first line that fails check thrown as Failure.
    using LineCheck = void (*)(QStringView line);
    static void scan(const QString& path, QStringConverter::Encoding encoding, qsizetype markLength,
                     ConversionState& state, LineCheck check = &ConversionRun::checkLine);

    // Converts the log at path, whose mark takes markLength bytes: the bytes
    // of the ADIF text go to output in order, the first with the mark and the
    // header. Throws Failure when the log cannot be read or a line fails.
    static void run(const QString& path, QStringConverter::Encoding encoding, qsizetype markLength,
                    const ConversionState& header, const ModeTable& modes,
                    ConversionOptions options, const Output& output);
    // The same in ADIF 3 (Adif3Conversion), the header stamped created.
    static void runAdif3(const QString& path, QStringConverter::Encoding encoding,
                         qsizetype markLength, const ConversionState& header,
                         const ModeTable& modes, ConversionOptions options,
                         const QDateTime& created, const Output& output);

    static constexpr qsizetype kBlockBytes = qsizetype{4} << 20;
    static constexpr qsizetype kMinimumBlockBytes = qsizetype{256} << 10;
};

} // namespace ravenquay
