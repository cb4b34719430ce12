/*
 * Runs one log through two passes: scan() collects the header values, checks the lines and settles
 * the text encoding, then writeTo() sends the records to a file or a stream. The first pass leaves
 * its results in state_ and shape_, and the second relies on them, so it must follow a scan of the
 * same log. Both passes go either line by line or, for large logs when allowed, through
 * BlockConversion. Failures thrown below are caught here and returned as a Problem that names the
 * log or the output. The log is kept by pointer and has to outlive the writing and warnings().
 */
#include "LogConversion.h"

#include "Adif3Conversion.h"
#include "BlockConversion.h"
#include "ErrnoText.h"
#include "Failure.h"
#include "TextEncoder.h"

#include <cerrno>

namespace ravenquay {

namespace {

QString lineSubject(const LogSource& log, qint64 line) {
    return QStringLiteral("%1:%2").arg(log.name()).arg(line);
}

// Passes the records on and remembers whether the output failed, so that its
// failure is reported under its own name rather than the log's.
class OutputGuard final : public LineSink {
public:
    explicit OutputGuard(LineSink& target) : target_(target) {}
    void addLine(QStringView line) override {
        try {
            target_.addLine(line);
        } catch (const Failure&) {
            // The exception goes on unchanged; the flag only lets write() tell whom to blame.
            failed_ = true;
            throw;
        }
    }
    bool failed() const noexcept { return failed_; }

private:
    LineSink& target_;
    bool failed_ = false;
};

// A short count is a failure as well as no output at all. Bytes already handed over cannot be
// taken back.
void writeTo(std::FILE* out, QByteArrayView bytes) {
    if (std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), out) !=
        static_cast<size_t>(bytes.size()))
        throw Failure(LogConversion::standardOutputFailure(errno));
}

} // namespace

// The two tables are held by reference and must outlive this object; the options and the encoding
// are its own.
LogConversion::LogConversion(const ModeTable& modes, const ContestTable& contests,
                             ConversionOptions options, Format format,
                             std::optional<TextEncoding> encoding, bool inBlocks)
    : modes_(modes), contests_(contests), options_(options), format_(format),
      encoding_(std::move(encoding)), inBlocks_(inBlocks) {}

// log_ is followed only for a report with entries, and those come from writeAdif3(), which runs
// after a scan has set it. The closing line about dropped warnings belongs to no single line, so
// its subject is the bare log name: "1 more warning not shown", "3 more warnings not shown".
std::vector<LogConversion::Warning> LogConversion::warnings() const {
    std::vector<Warning> all;
    const QString name = log_ ? log_->name() : QString();
    for (const ConversionWarning& w : report_.warnings())
        all.push_back({lineSubject(*log_, w.line), QStringLiteral("warning: ") + w.text});
    if (report_.dropped() > 0)
        all.push_back({name, QStringLiteral("warning: %1 more warning%2 not shown")
                                 .arg(report_.dropped())
                                 .arg(report_.dropped() == 1 ? QString() : QStringLiteral("s"))});
    return all;
}

QString LogConversion::standardOutputFailure(int error) {
    return QStringLiteral("Cannot write to standard output. %1").arg(errnoText(error));
}

std::optional<LogConversion::Problem> LogConversion::scan(const LogSource& log) {
    log_ = &log;
    bool malformed = false;
    std::optional<Problem> problem = scanWith(encoding_.value_or(TextEncoding()), malformed);
    // Whatever the first reading reported is thrown away, as a fault found in wrongly decoded text
    // means nothing. The header values it collected go too, or they would remain wherever the
    // second reading finds none.
    if (malformed) {
        // Not UTF-8 after all: read once more in the code page it was written in.
        state_ = ConversionState();
        problem = scanWith(log.guessLegacy(), malformed);
    }
    return problem;
}

std::optional<LogConversion::Problem> LogConversion::scanWith(const TextEncoding& markless,
                                                              bool& malformed) {
    const bool adif3 = format_ == Format::Adif3;
    // Both formats share the loop below and differ only in these two functions.
    const BlockConversion::LineCheck check =
        adif3 ? &Adif3Conversion::checkLine : &ConversionRun::checkLine;
    const BlockConversion::HeaderScan scanHeader =
        adif3 ? &Adif3Conversion::scanHeaderLine : &ConversionRun::scanHeaderLine;
    try {
        std::unique_ptr<TextLineReader> reader = log_->lines(markless);
        // Kept for the second pass: markless reopens the log for reading by line, while encoding,
        // mark length and size let it choose and start the block route just as here.
        shape_ = {markless, reader->encoding(), reader->markLength(), reader->sizeHint()};
        if (inBlocks_ && BlockConversion::suits(shape_.encoding, shape_.size)) {
            reader.reset();
            const BlockConversion::Scan scan = BlockConversion::scan(
                *log_, shape_.encoding, shape_.markLength, state_, check, scanHeader);
            malformed = scan.malformed;
            // A failure in malformed text is not worth naming, since scan() reads the log again
            // and replaces the result.
            if (scan.failure && !malformed)
                return Problem{lineSubject(*log_, scan.failureLine), *scan.failure};
            return std::nullopt;
        }
        QStringView line;
        qint64 number = 0;
        while (reader->next(line)) {
            ++number;
            // Runs over every line, not just the top of the log, so a CALLSIGN or CONTEST line
            // further down is still known before the first record is written.
            scanHeader(line, state_);
            try {
                check(line);
            } catch (const Failure& failure) {
                // The rest only tells whether the text is what it was read as.
                while (reader->next(line)) {
                }
                malformed = reader->malformed();
                return Problem{lineSubject(*log_, number), failure.message()};
            }
        }
        malformed = reader->malformed();
    } catch (const Failure& failure) {
        // The log could not be opened or read, so there is no line to name.
        return Problem{log_->name(), failure.message()};
    }
    return std::nullopt;
}

std::optional<LogConversion::Problem>
LogConversion::write(LineSink& lines, const std::function<void(QByteArrayView)>& blocks,
                     const QString& outputName) {
    OutputGuard output(lines);
    // Does for encoded blocks what OutputGuard does for single lines.
    bool blockOutputFailed = false;
    const auto writeBlock = [&](QByteArrayView bytes) {
        try {
            blocks(bytes);
        } catch (const Failure&) {
            blockOutputFailed = true;
            throw;
        }
    };
    try {
        // ADIF 3 is taken first because writeAdif3() chooses between blocks and lines itself.
        if (format_ == Format::Adif3) {
            writeAdif3(output, writeBlock);
        } else if (inBlocks_ && BlockConversion::suits(shape_.encoding, shape_.size)) {
            BlockConversion::run(*log_, shape_.encoding, shape_.markLength, state_, modes_,
                                 options_, writeBlock);
        } else {
            // Opened with the same fallback encoding the scan settled on, so the lines decode to
            // the text that was checked.
            std::unique_ptr<TextLineReader> reader = log_->lines(shape_.markless);
            ConversionRun::WriteAdifHeader(output);
            ConversionRun conversion(state_, modes_, options_);
            QStringView line;
            while (reader->next(line))
                conversion.convertLine(line, output);
        }
    } catch (const Failure& failure) {
        if (output.failed() || blockOutputFailed)
            return Problem{outputName, failure.message()};
        // Only a log changed since the first pass gets here.
        return Problem{log_->name(), failure.message()};
    }
    return std::nullopt;
}

void LogConversion::writeAdif3(LineSink& output,
                               const std::function<void(QByteArrayView)>& blocks) {
    // Taken once, so the header carries the same moment on either route.
    const QDateTime created = QDateTime::currentDateTimeUtc();
    // Starts empty, or a second write would repeat the warnings of the first.
    report_ = ConversionReport();
    if (inBlocks_ && BlockConversion::suits(shape_.encoding, shape_.size)) {
        BlockConversion::runAdif3(*log_, shape_.encoding, shape_.markLength, state_, modes_,
                                  contests_, options_, created, blocks, report_);
        return;
    }
    std::unique_ptr<TextLineReader> reader = log_->lines(shape_.markless);
    Adif3Conversion conversion(state_, modes_, contests_, options_, created, &report_);
    conversion.writeHeader(output);
    QStringView line;
    while (reader->next(line))
        conversion.convertLine(line, output);
}

// The file serves both routes: as a LineSink it takes single lines, and addEncoded() takes blocks
// that are already bytes.
std::optional<LogConversion::Problem> LogConversion::writeTo(TextFileWriter& file,
                                                             const QString& outputName) {
    return write(
        file, [&file](QByteArrayView bytes) { file.addEncoded(bytes); }, outputName);
}

std::optional<LogConversion::Problem> LogConversion::writeTo(std::FILE* out) {
    const QString name = QStringLiteral("-");
    try {
        // The member functions named writeTo hide the free one, hence the qualified call. A single
        // write uses either the encoder or the block callback, so bytes waiting in the encoder
        // cannot end up behind blocks written directly.
        TextEncoder stream([out](QByteArrayView bytes) { ravenquay::writeTo(out, bytes); });
        if (std::optional<Problem> problem = write(
                stream, [out](QByteArrayView bytes) { ravenquay::writeTo(out, bytes); }, name))
            return problem;
        // The encoder has to pass on its last bytes before stdio is flushed. fflush() is checked
        // because a full disk may show only when the buffered bytes really go out.
        stream.flush();
        if (std::fflush(out) != 0)
            throw Failure(standardOutputFailure(errno));
    } catch (const Failure& failure) {
        return Problem{name, failure.message()};
    }
    return std::nullopt;
}

} // namespace ravenquay
