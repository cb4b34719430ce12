// AdifExport: a Cabrillo log turned into an ADIF file, the one way for the window and the
// converter.
#pragma once

#include "BlockConversion.h"
#include "ContestTable.h"
#include "ConversionReport.h"
#include "ConversionRun.h"
#include "ConversionState.h"
#include "LineList.h"
#include "LineSink.h"
#include "LogSource.h"
#include "ModeTable.h"
#include "TextEncoding.h"
#include "TextFileWriter.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ravenquay {

// A Cabrillo log turned into an ADIF file, in the default output or in ADIF 3
// (Adif3Conversion): the one way of doing it, for the window and the
// converter alike.
//
// A log in a file (or in memory, LogSource) goes in two passes. The first
// (scan) takes the header values, checks the frequency of every QSO line (the
// one thing that can fail) and settles how a text without a mark is read,
// reading it once more in its legacy code page when it is not UTF-8; the
// second (write) streams the records out. A log that fails is thus reported
// before any output is touched. A big log is converted on every core
// (BlockConversion) when the settings allow it.
//
// A log the window already holds as lines goes in one pass (convert).
class AdifExport {
public:
    // The records written: the default layout, or ADIF 3.
    enum class Format { Classic, Adif3 };

    struct Settings {
        ConversionOptions options;
        Format format = Format::Classic;
        // How a log without a mark is read; none: as UTF-8, else its legacy code page.
        std::optional<TextEncoding> encoding;
        // Whether a big log may be converted on every core.
        bool inBlocks = false;
        // Whether the first pass checks each QSO line; a caller that converts
        // every line itself and names the one that fails may spare it.
        bool checkLines = true;
    };

    // What failed, named for the user: the log (with the line, "LOG:LINE",
    // when one line is at fault) or the output, and why.
    struct Problem {
        QString subject;
        QString message;
    };

    // A warning as the converter prints it: a "LOG:LINE" subject and a
    // "warning: TEXT" message.
    struct Warning {
        QString subject;
        QString message;
    };

    // The bytes of the ADIF text as a block conversion makes them; output
    // takes them whole or throws Failure.
    using Output = std::function<void(QByteArrayView bytes)>;

    // modes and contests (ADIF 3 only) must outlive the export.
    AdifExport(const ModeTable& modes, const ContestTable& contests, Settings settings);

    // The first pass.
    std::optional<Problem> scan(const LogSource& log);
    // The second pass, after a scan without problem, into lines or, for a log
    // converted in blocks, into bytes; outputName names the output in
    // problems.
    std::optional<Problem> write(LineSink& lines, const Output& bytes, const QString& outputName);
    // The same into a file that the caller then commits.
    std::optional<Problem> writeTo(TextFileWriter& file, const QString& outputName);

    // The log in lines, in one pass: clears output, takes the header values
    // into state, then fills output. call and contestname carry over from the
    // log before when this one has no such line. On failure (an invalid
    // frequency) throws Failure; output keeps the records made before the
    // failing line, and report() their warnings.
    void convert(const LineList& input, ConversionState& state, LineList& output);

    // After a scan without problem: the header values it found, how the log
    // is read, and whether the second pass goes in blocks (BlockConversion).
    const ConversionState& header() const noexcept { return state_; }
    const TextEncoding& encoding() const noexcept { return shape_.encoding; }
    qsizetype markLength() const noexcept { return shape_.markLength; }
    bool goesInBlocks() const { return inBlocks(); }

    // What the last conversion could not place (ADIF 3 only).
    const ConversionReport& report() const noexcept { return report_; }
    // The report of the last write, one warning a line.
    std::vector<Warning> warnings() const;

private:
    // How the log of the last scan is read.
    struct Shape {
        TextEncoding markless;
        TextEncoding encoding;
        qsizetype markLength = 0;
        qint64 size = 0;
    };
    std::optional<Problem> scanWith(const TextEncoding& markless, bool& malformed);
    std::optional<Problem> scanLines(TextLineReader& reader, bool& malformed);
    bool inBlocks() const;
    // The first pass's work on a line, for the format: the header values it
    // gives, and whether it fails.
    BlockConversion::HeaderScan headerScan() const;
    BlockConversion::LineCheck lineCheck() const;
    // The second pass line by line, or in blocks.
    void writeLines(LineSink& output);
    void writeBlocks(const Output& bytes);
    QString lineSubject(qint64 line) const;

    const ModeTable& modes_;
    const ContestTable& contests_;
    Settings settings_;
    ConversionReport report_;
    const LogSource* log_ = nullptr;
    ConversionState state_;
    Shape shape_;
};

} // namespace ravenquay
