#pragma once

#include "ContestTable.h"
#include "ConversionReport.h"
#include "ConversionRun.h"
#include "ConversionState.h"
#include "LogSource.h"
#include "ModeTable.h"
#include "TextEncoding.h"
#include "TextFileWriter.h"

#include <QString>

#include <cstdio>
#include <optional>
#include <vector>

namespace ravenquay {

// One log converted the way the converter does it, in two passes. The first
// takes the header values, checks the frequency of every QSO line (the one
// thing that can fail) and settles how a text without a mark is read; the
// second streams the records out. A log that fails is thus reported before
// any output is touched.
class LogConversion {
public:
    // What failed, named for the user: the log (with the line, "LOG:LINE",
    // when one line is at fault) or the output, and why.
    struct Problem {
        QString subject;
        QString message;
    };

    // The records written: the default layout, or ADIF 3 (Adif3Conversion).
    enum class Format { Classic, Adif3 };

    // encoding, when given, is how a log without a mark is read. inBlocks lets
    // a large log be converted on every core. contests serves ADIF 3.
    LogConversion(const ModeTable& modes, const ContestTable& contests, ConversionOptions options,
                  Format format, std::optional<TextEncoding> encoding, bool inBlocks);

    // The first pass.
    std::optional<Problem> scan(const LogSource& log);
    // The second pass, after a scan without problem: into a file that the
    // caller then commits, or to a stream as it comes (outputName names it in
    // problems).
    std::optional<Problem> writeTo(TextFileWriter& file, const QString& outputName);
    std::optional<Problem> writeTo(std::FILE* out);

    // What the second pass could not place (ADIF 3 only).
    const ConversionReport& report() const noexcept { return report_; }
    // The report as the converter prints it, one "LOG:LINE" subject and
    // "warning: TEXT" message a warning.
    struct Warning {
        QString subject;
        QString message;
    };
    std::vector<Warning> warnings() const;

    // "Cannot write to standard output. <reason>"
    static QString standardOutputFailure(int error);

private:
    struct Shape {
        TextEncoding markless;
        TextEncoding encoding;
        qsizetype markLength = 0;
        qint64 size = 0;
    };
    std::optional<Problem> scanWith(const TextEncoding& markless, bool& malformed);
    // The second pass in ADIF 3, the header stamped now.
    void writeAdif3(LineSink& output, const std::function<void(QByteArrayView)>& blocks);
    std::optional<Problem> write(LineSink& lines, const std::function<void(QByteArrayView)>& blocks,
                                 const QString& outputName);

    const ModeTable& modes_;
    const ContestTable& contests_;
    ConversionReport report_;
    ConversionOptions options_;
    Format format_;
    std::optional<TextEncoding> encoding_;
    bool inBlocks_;
    const LogSource* log_ = nullptr;
    ConversionState state_;
    Shape shape_;
};

} // namespace ravenquay
