// Bytes -> text reading -> conversion. The input holds, in this order: a byte
// of flags (listener, reference, how to cut blocks), the reader's piece size, a
// byte giving the length of the mode table, the mode table, and the log.
// Besides finding crashes it holds the fast paths to their plain yardsticks:
// the one-pass reader to decoding and splitting the whole text, the encoder's
// ASCII path to Qt's encoder, the first pass's check to the conversion itself,
// and streaming records to collecting them. The ADIF 3 output, from the same
// input and a contest of the shipped table, is held to its own check and to
// printable ASCII. The log check has a target of its own (fuzz_check).
#include "Adif3Conversion.h"
#include "AsciiTransliterator.h"
#include "CharsetGuesser.h"
#include "ConversionRun.h"
#include "Failure.h"
#include "FuzzInput.h"
#include "LineList.h"
#include "ModeTable.h"
#include "TextEncoder.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "TextLineReader.h"

#include <QStringEncoder>

#include <cstdlib>
#include <optional>

using namespace ravenquay;

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

// A text that is not the UTF-8 it was read as is read again in its legacy
// code page, pieces ending anywhere inside its characters too.
LineList readInPieces(QByteArrayView bytes, qsizetype pieceBytes) {
    TextLineReader reader(bytes, pieceBytes);
    LineList lines;
    QStringView line;
    while (reader.next(line))
        lines.addLine(line);
    if (!reader.malformed())
        return lines;
    TextLineReader again(bytes, pieceBytes, CharsetGuesser::guessBytes(bytes));
    lines = LineList();
    while (again.next(line))
        lines.addLine(line);
    return lines;
}

// How the whole text is read in the end.
TextEncoding finalEncoding(QByteArrayView bytes) {
    TextLineReader whole(bytes);
    QStringView line;
    while (whole.next(line)) {
    }
    return whole.malformed() ? CharsetGuesser::guessBytes(bytes) : whole.encoding();
}

// The bytes of a saved text, line by line through Qt's encoder.
QByteArray plainEncode(const LineList& lines) {
    QByteArray out;
    if (lines.isEmpty())
        return out;
    if (TextEncoder::systemCodePageIsUtf8())
        out.append("\xEF\xBB\xBF");
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out.append(encoder.encode(lines.at(i)));
        out.append("\r\n");
    }
    return out;
}

std::optional<QString> failureOf(const auto& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return std::nullopt;
}

// The converter's blocks: an 8-bit log cut after LF bytes (here after every
// cutEvery-th one), each block read on its own, up to a NUL.
LineList readInBlocks(QByteArrayView bytes, const TextEncoding& encoding, int cutEvery) {
    bytes = bytes.sliced(TextLineReader(bytes).markLength());
    LineList lines;
    int breaks = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const bool cut = i == bytes.size() || (bytes[i] == '\n' && ++breaks % cutEvery == 0);
        if (!cut)
            continue;
        const qsizetype end = i == bytes.size() ? i : i + 1;
        TextLineReader reader(encoding, bytes.sliced(start, end - start));
        QStringView line;
        while (reader.next(line))
            lines.addLine(line);
        if (reader.endedAtNul())
            break;
        start = end;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const std::uint8_t pieceByte = input.byte();
    const qsizetype pieceBytes = 1 + pieceByte % 64;
    const QByteArrayView modeBytes = input.take(input.byte());
    const QByteArrayView logBytes = input.rest();
    const ConversionOptions options{(flags & 1) != 0, (flags & 2) != 0};

    const LineList log = TextFileReader::decodeLines(logBytes);
    require(log == TextFileReader::splitLines(TextFileReader::decode(logBytes)), "reader");
    require(log == readInPieces(logBytes, pieceBytes), "reader in pieces");
    if (const TextEncoding encoding = finalEncoding(logBytes); encoding.cutsAfterLineFeeds())
        require(log == readInBlocks(logBytes, encoding, 1 + flags / 4 % 4), "reader in blocks");
    const ModeTable modes(TextFileReader::decodeLines(modeBytes));

    // The conversion into a list, as the desktop program runs it.
    ConversionState listState;
    LineList records;
    const std::optional<QString> runFailure =
        failureOf([&] { ConversionRun::run(log, listState, modes, options, records); });

    // The converter's way: first pass with the check, then line by line into the encoder.
    ConversionState state;
    std::optional<QString> checkFailure;
    for (qsizetype i = 0; i < log.size() && !checkFailure; ++i) {
        ConversionRun::scanHeaderLine(log.at(i), state);
        checkFailure = failureOf([&] { ConversionRun::checkLine(log.at(i)); });
    }
    QByteArray streamed;
    TextEncoder encoder([&streamed](QByteArrayView bytes) { streamed.append(bytes); });
    ConversionRun::WriteAdifHeader(encoder);
    ConversionRun conversion(state, modes, options);
    std::optional<QString> lineFailure;
    for (qsizetype i = 0; i < log.size() && !lineFailure; ++i) {
        const std::optional<QString> checked =
            failureOf([&] { ConversionRun::checkLine(log.at(i)); });
        lineFailure = failureOf([&] { conversion.convertLine(log.at(i), encoder); });
        require(checked == lineFailure, "check agrees with conversion");
    }
    encoder.flush();
    require(runFailure == lineFailure, "failure of run and line by line");
    if (!checkFailure) {
        require(listState.call == state.call && listState.contestname == state.contestname,
                "header values");
        require(streamed == TextFileWriter::encode(records), "streamed records");
    }
    require(TextFileWriter::encode(records) == plainEncode(records), "encoder fast path");
    require(TextFileWriter::encode(log) == plainEncode(log), "encoder fast path on any text");

    // A log without a CONTEST line takes a contest of the shipped table
    // (one the piece-size byte picks), with its templates and warnings.
    static const ContestTable contests = [] {
        ContestTable table;
        table.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
        return table;
    }();
    static const std::vector<const Contest*> shipped = contests.contests();
    ConversionState adif3State;
    if (!shipped.empty())
        adif3State.contestname = shipped[pieceByte % shipped.size()]->names.front();
    LineList adif3;
    ConversionReport report;
    const QDateTime created(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const std::optional<QString> adif3Failure = failureOf([&] {
        Adif3Conversion::run(log, adif3State, modes, contests, options, created, adif3, &report);
    });
    require(report.count() >= static_cast<qint64>(report.warnings().size()), "warning count");
    std::optional<QString> adif3Check;
    for (qsizetype i = 0; i < log.size() && !adif3Check; ++i)
        adif3Check = failureOf([&] { Adif3Conversion::checkLine(log.at(i)); });
    require(adif3Failure == adif3Check, "ADIF 3 check agrees with its conversion");
    for (qsizetype i = 0; i < adif3.size(); ++i)
        require(AsciiTransliterator::isPrintableAscii(adif3.at(i)), "ADIF 3 text is ASCII");
    return 0;
}
