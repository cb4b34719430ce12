// AdifExport: the two passes over a log (the header scanned, then the lines converted) and the file
// written.
#include "AdifExport.h"

#include "Adif3Conversion.h"
#include "BlockConversion.h"
#include "Failure.h"

#include <QDateTime>

namespace ravenquay {

namespace {

// Passes the records on and remembers whether the output failed, so that its
// failure is reported under its own name rather than the log's.
class OutputGuard final : public LineSink {
public:
    explicit OutputGuard(LineSink& target) : target_(target) {}
    void addLine(QStringView line) override {
        try {
            target_.addLine(line);
        } catch (const Failure&) {
            failed_ = true;
            throw;
        }
    }
    bool failed() const noexcept { return failed_; }

private:
    LineSink& target_;
    bool failed_ = false;
};

} // namespace

AdifExport::AdifExport(const ModeTable& modes, const ContestTable& contests, Settings settings)
    : modes_(modes), contests_(contests), settings_(std::move(settings)) {}

QString AdifExport::lineSubject(qint64 line) const {
    return QStringLiteral("%1:%2").arg(log_ ? log_->name() : QString()).arg(line);
}

std::vector<AdifExport::Warning> AdifExport::warnings() const {
    std::vector<Warning> all;
    const QString name = log_ ? log_->name() : QString();
    for (const ConversionWarning& w : report_.warnings())
        all.push_back({lineSubject(w.line), QStringLiteral("warning: ") + w.text});
    if (report_.dropped() > 0)
        all.push_back({name, QStringLiteral("warning: %1 more warning%2 not shown")
                                 .arg(report_.dropped())
                                 .arg(report_.dropped() == 1 ? QString() : QStringLiteral("s"))});
    return all;
}

void AdifExport::convert(const LineList& input, ConversionState& state, LineList& output) {
    report_ = ConversionReport();
    if (settings_.format == Format::Adif3)
        Adif3Conversion::run(input, state, modes_, contests_, settings_.options,
                             QDateTime::currentDateTimeUtc(), output, &report_);
    else
        ConversionRun::run(input, state, modes_, settings_.options, output);
}

std::optional<AdifExport::Problem> AdifExport::scan(const LogSource& log) {
    log_ = &log;
    bool malformed = false;
    std::optional<Problem> problem =
        scanWith(settings_.encoding.value_or(TextEncoding()), malformed);
    if (malformed) {
        // Not UTF-8 after all: read once more in the code page it was written in.
        state_ = ConversionState();
        problem = scanWith(log.guessLegacy(), malformed);
    }
    return problem;
}

BlockConversion::HeaderScan AdifExport::headerScan() const {
    return settings_.format == Format::Adif3 ? &Adif3Conversion::scanHeaderLine
                                             : &ConversionRun::scanHeaderLine;
}

BlockConversion::LineCheck AdifExport::lineCheck() const {
    if (!settings_.checkLines)
        return [](QStringView) {};
    return settings_.format == Format::Adif3 ? &Adif3Conversion::checkLine
                                             : &ConversionRun::checkLine;
}

bool AdifExport::inBlocks() const {
    return settings_.inBlocks && BlockConversion::suits(shape_.encoding, shape_.size);
}

std::optional<AdifExport::Problem> AdifExport::scanWith(const TextEncoding& markless,
                                                        bool& malformed) {
    try {
        std::unique_ptr<TextLineReader> reader = log_->lines(markless);
        shape_ = {markless, reader->encoding(), reader->markLength(), reader->sizeHint()};
        if (!inBlocks())
            return scanLines(*reader, malformed);
        reader.reset();
        const BlockConversion::Scan scan = BlockConversion::scan(
            *log_, shape_.encoding, shape_.markLength, state_, lineCheck(), headerScan());
        malformed = scan.malformed;
        if (scan.failure && !malformed)
            return Problem{lineSubject(scan.failureLine), *scan.failure};
    } catch (const Failure& failure) {
        return Problem{log_->name(), failure.message()};
    }
    return std::nullopt;
}

std::optional<AdifExport::Problem> AdifExport::scanLines(TextLineReader& reader, bool& malformed) {
    const BlockConversion::HeaderScan scanHeader = headerScan();
    const BlockConversion::LineCheck check = lineCheck();
    QStringView line;
    qint64 number = 0;
    while (reader.next(line)) {
        ++number;
        scanHeader(line, state_);
        try {
            check(line);
        } catch (const Failure& failure) {
            // The rest only tells whether the text is what it was read as.
            while (reader.next(line)) {
            }
            malformed = reader.malformed();
            return Problem{lineSubject(number), failure.message()};
        }
    }
    malformed = reader.malformed();
    return std::nullopt;
}

std::optional<AdifExport::Problem> AdifExport::write(LineSink& lines, const Output& bytes,
                                                     const QString& outputName) {
    OutputGuard output(lines);
    bool bytesFailed = false;
    const auto writeBytes = [&](QByteArrayView block) {
        try {
            bytes(block);
        } catch (const Failure&) {
            bytesFailed = true;
            throw;
        }
    };
    report_ = ConversionReport();
    try {
        if (inBlocks())
            writeBlocks(writeBytes);
        else
            writeLines(output);
    } catch (const Failure& failure) {
        if (output.failed() || bytesFailed)
            return Problem{outputName, failure.message()};
        // Only a log changed since the first pass gets here.
        return Problem{log_->name(), failure.message()};
    }
    return std::nullopt;
}

void AdifExport::writeBlocks(const Output& bytes) {
    if (settings_.format == Format::Adif3)
        BlockConversion::runAdif3(*log_, shape_.encoding, shape_.markLength, state_, modes_,
                                  contests_, settings_.options, QDateTime::currentDateTimeUtc(),
                                  bytes, report_);
    else
        BlockConversion::run(*log_, shape_.encoding, shape_.markLength, state_, modes_,
                             settings_.options, bytes);
}

void AdifExport::writeLines(LineSink& output) {
    std::unique_ptr<TextLineReader> reader = log_->lines(shape_.markless);
    QStringView line;
    if (settings_.format == Format::Adif3) {
        Adif3Conversion conversion(state_, modes_, contests_, settings_.options,
                                   QDateTime::currentDateTimeUtc(), &report_);
        conversion.writeHeader(output);
        while (reader->next(line))
            conversion.convertLine(line, output);
        return;
    }
    ConversionRun::WriteAdifHeader(output);
    ConversionRun conversion(state_, modes_, settings_.options);
    while (reader->next(line))
        conversion.convertLine(line, output);
}

std::optional<AdifExport::Problem> AdifExport::writeTo(TextFileWriter& file,
                                                       const QString& outputName) {
    return write(
        file, [&file](QByteArrayView bytes) { file.addEncoded(bytes); }, outputName);
}

} // namespace ravenquay
