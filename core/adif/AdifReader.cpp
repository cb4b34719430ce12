#include "AdifReader.h"

#include "AdiParser.h"
#include "AdifLogBuilder.h"
#include "AdifRecordStream.h"
#include "AdifValueDecoder.h"
#include "AdxParser.h"
#include "CharsetGuesser.h"
#include "Failure.h"
#include "HugePages.h"
#include "TextFileReader.h"
#include "WorkPool.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ravenquay {

namespace {

bool startsWithCaseless(QByteArrayView bytes, QByteArrayView word) noexcept {
    if (bytes.size() < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char c = bytes[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        if (c != word[i])
            return false;
    }
    return true;
}

using Release = std::function<void(qsizetype)>;
// Makes the Release of the bytes from a position on; empty for bytes that
// are not mapped.
using Releaser = std::function<Release(qsizetype)>;

// Where the log goes: a whole AdifLog, or streams of records, one per piece.
struct Target {
    AdifLog* log = nullptr;
    std::span<AdifRecordStream* const> streams;
    qsizetype minPiece = 0;
    std::vector<AdifReader::PieceStart>* pieces = nullptr;
    const WorkPool* pool = nullptr;
};

constexpr bool isBlankByte(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where up to n pieces of at least minPiece bytes start: each right after an
// "<EOR>" found past its share of the bytes. That may be text inside a value;
// the reading of the piece before then tells.
std::vector<qsizetype> pieceStarts(QByteArrayView bytes, size_t n, qsizetype minPiece) {
    std::vector<qsizetype> starts{0};
    const qsizetype size = bytes.size();
    n = std::min(n, static_cast<size_t>(size / std::max<qsizetype>(minPiece, 1)));
    for (size_t k = 1; k < n; ++k) {
        qsizetype at =
            std::max(size / static_cast<qsizetype>(n) * static_cast<qsizetype>(k), starts.back());
        qsizetype found = -1;
        while (at + 5 <= size) {
            const void* lt = std::memchr(bytes.data() + at, '<', static_cast<size_t>(size - at));
            if (!lt)
                break;
            at = static_cast<const char*>(lt) - bytes.data();
            if (at + 5 <= size && startsWithCaseless(bytes.sliced(at, 5), "<EOR>")) {
                found = at + 5;
                break;
            }
            ++at;
        }
        if (found < 0)
            break;
        // A piece of nothing but blanks is no piece.
        qsizetype next = found;
        while (next < size && isBlankByte(bytes[next]))
            ++next;
        if (next == size)
            break;
        starts.push_back(found);
    }
    return starts;
}

void lowerTo(std::atomic<size_t>& value, size_t to) noexcept {
    size_t now = value.load();
    while (to < now && !value.compare_exchange_weak(now, to)) {
    }
}

// Reads the pieces at once, each on a thread of its own, then keeps those
// that hold: a piece holds when the one before ended with a record exactly
// where it starts and it read without fault. From the first that does not,
// the piece before it reads on to the end, as one reading of the whole would
// have: its failure, if any, is the log's.
void readAdiPieces(QByteArrayView bytes, const TextEncoding& encoding, const Releaser& releaser,
                   const Target& target) {
    const std::vector<qsizetype> starts =
        pieceStarts(bytes, target.streams.size(), target.minPiece);
    const size_t n = starts.size();
    struct Piece {
        std::unique_ptr<AdifValueDecoder> decoder;
        std::unique_ptr<AdiParser<AdifRecordStream>> parser;
        qsizetype stop = AdiParser<AdifRecordStream>::kAbandoned;
        bool endsAtNext = false; // a record ends where the next piece starts
        std::exception_ptr failure;
    };
    std::vector<Piece> pieces(n);
    std::atomic<size_t> firstBroken{n}; // the pieces from here on are not wanted
    for (size_t i = 0; i < n; ++i) {
        Piece& p = pieces[i];
        p.decoder = std::make_unique<AdifValueDecoder>(encoding);
        p.parser = std::make_unique<AdiParser<AdifRecordStream>>(
            bytes.sliced(starts[i]), *p.decoder, *target.streams[i],
            releaser ? releaser(starts[i]) : Release());
        if (i > 0)
            p.parser->startAfterRecord();
        p.parser->abandonWhen(&firstBroken, i);
    }
    const auto read = [&](size_t i) {
        Piece& p = pieces[i];
        if (firstBroken.load() <= i)
            return; // not wanted any more
        try {
            const qsizetype end = i + 1 < n ? starts[i + 1] - starts[i] : -1;
            p.stop = p.parser->parseUntil(end);
            p.endsAtNext = end >= 0 && p.stop == end && p.parser->betweenRecords();
            // Else the next piece started inside a value or a header: this
            // one reads on once the records before it are counted.
            if (end >= 0 && p.stop != AdiParser<AdifRecordStream>::kAbandoned && !p.endsAtNext)
                lowerTo(firstBroken, i + 1);
        } catch (...) {
            p.failure = std::current_exception();
            lowerTo(firstBroken, i);
        }
    };
    // A piece's failure is kept with it: it is the log's only when the
    // pieces before hold.
    target.pool->run(n, read);
    if (pieces[0].failure)
        std::rethrow_exception(pieces[0].failure);

    size_t used = 1;
    while (used < n && pieces[used - 1].endsAtNext && !pieces[used].failure &&
           pieces[used].stop != AdiParser<AdifRecordStream>::kAbandoned)
        ++used;
    std::vector<AdifReader::PieceStart> before(used);
    for (size_t i = 1; i < used; ++i) {
        before[i].records = before[i - 1].records + target.streams[i - 1]->number();
        before[i].lines =
            before[i - 1].lines + pieces[i - 1].parser->linesBefore(starts[i] - starts[i - 1]);
    }
    Piece& last = pieces[used - 1];
    if (last.stop != bytes.size() - starts[used - 1]) {
        // Read on as one reading of the whole would: a fault is then named
        // by its place in the log.
        target.streams[used - 1]->setPlaceBase(before[used - 1].records, before[used - 1].lines);
        last.parser->abandonWhen(nullptr, 0);
        last.parser->parseUntil(-1);
    }
    if (target.pieces)
        *target.pieces = std::move(before);
}

void readAdi(QByteArrayView bytes, const TextEncoding& encoding, const Releaser& releaser,
             const Target& target) {
    if (!target.streams.empty())
        return readAdiPieces(bytes, encoding, releaser, target);
    AdifValueDecoder decoder(encoding);
    AdifLogBuilder builder(AdifLog::Format::Adi, bytes.size());
    AdiParser<AdifLogBuilder> parser(bytes, decoder, builder, releaser ? releaser(0) : Release());
    parser.parse();
    *target.log = builder.finish(encoding.name());
}

void readAdx(QByteArrayView bytes, const Target& target) {
    if (!target.streams.empty()) {
        target.streams.front()->replay(AdxParser::parse(bytes));
        if (target.pieces)
            target.pieces->push_back({});
    } else {
        *target.log = AdxParser::parse(bytes);
    }
}

// The pieces of a log's file, each read a window at a time.
struct WindowedPieces {
    const Target& target;
    AdifReader::Windows windows;
    TextEncoding encoding;
    bool check;     // whether each window's bytes must be valid UTF-8
    qsizetype skip; // the byte-order mark, before the bytes
    qsizetype size; // the bytes after it
    std::vector<qsizetype> starts;
    std::vector<qint64> lines; // the line breaks in each piece
    // At most this is wanted: 0 once a piece fails or does not end where the
    // next starts.
    std::atomic<size_t> stop;

    // Reads piece i through file into buffer, of windows.window +
    // windows.margin bytes; false when the piece does not read cleanly so.
    bool read(size_t i, QFile& file, char* buffer);
};

bool WindowedPieces::read(size_t i, QFile& file, char* buffer) {
    const size_t n = starts.size();
    const qsizetype begin = starts[i];
    const qsizetype end = i + 1 < n ? starts[i + 1] : size;
    // The bytes from piece position at on, into the buffer: positions count
    // from the piece's start, as its parser has them.
    const auto fill = [&](qsizetype at) -> std::optional<QByteArrayView> {
        const qsizetype from = begin + at;
        const qsizetype count = std::min(windows.window + windows.margin, size - from);
        if (!file.seek(skip + from))
            return std::nullopt;
        for (qsizetype got = 0; got < count;) {
            const qint64 r = file.read(buffer + got, count - got);
            if (r <= 0)
                return std::nullopt;
            got += r;
        }
        return QByteArrayView(buffer, count);
    };
    std::optional<QByteArrayView> window = fill(0);
    if (!window)
        return false;
    AdifValueDecoder decoder(encoding);
    AdiParser<AdifRecordStream> parser(*window, decoder, *target.streams[i]);
    qsizetype at = 0;
    parser.readInWindows(size - begin);
    if (i > 0)
        parser.startAfterRecord();
    parser.abandonWhen(&stop, i);
    for (;;) {
        const qsizetype last = end - begin; // where the piece ends
        const bool toEnd = at + windows.window >= last;
        const qsizetype stopAt = toEnd ? (i + 1 < n ? last : -1) : at + windows.window;
        const qsizetype stopped = parser.parseUntil(stopAt);
        if (stopped == AdiParser<AdifRecordStream>::kAbandoned || parser.lookedPastWindow())
            return false;
        if (check && !AdifValueDecoder::isValidUtf8(window->sliced(0, stopped - at)))
            return false;
        if (stopAt < 0 || stopped >= last) {
            if (stopped != (stopAt < 0 ? size - begin : last) || !parser.betweenRecords())
                return false;
            lines[i] = parser.linesBefore(stopped);
            return true;
        }
        // A record that does not end inside the window: too big for it.
        if (stopped >= at + window->size())
            return false;
        at = stopped;
        if (!parser.moveTo(at, [&] { return window = fill(at); }))
            return false;
    }
}

// A big log read in pieces from its file a window at a time: each thread
// reads the windows of its pieces into one buffer of its own, which stays in
// memory already at hand, where a mapped file's pages each cost a fault the
// first time they are touched (read mapped, the 1M row takes 1.65 times the
// memory). Taken only when every piece reads without fault and ends where the
// next starts, as in nearly every log; else nothing read counts and the caller
// reads the log again another way, which then gives the failure and its place.
std::optional<std::vector<AdifReader::PieceStart>>
readFileInWindows(const QString& path, QByteArrayView mapped, const TextEncoding& markless,
                  const Target& target, AdifReader::Windows windows) {
    const TextFileReader::Mark mark = TextFileReader::detectMark(mapped);
    if (mark.encoding == QStringConverter::Utf16LE || mark.encoding == QStringConverter::Utf16BE ||
        AdifReader::isAdx(mapped))
        return std::nullopt;
    const QByteArrayView body = mapped.sliced(mark.length);
    // Where the pieces start is found in the mapped bytes: a few pages.
    std::vector<qsizetype> starts = pieceStarts(body, target.streams.size(), target.minPiece);
    const size_t n = starts.size();
    if (n < 2)
        return std::nullopt;
    // Without a mark, ADIF's UTF-8 is taken when the bytes are valid UTF-8
    // throughout: each window's are checked as it is read.
    WindowedPieces pieces{
        target,
        windows,
        mark.length > 0 || markless.isSystem() ? TextEncoding(QStringConverter::Utf8) : markless,
        mark.length == 0 && markless.isSystem(),
        mark.length,
        body.size(),
        std::move(starts),
        std::vector<qint64>(n),
        {n}};
    std::atomic<size_t> next{0};
    const auto work = [&] {
        QFile file(path);
        HugePages::Buffer buffer;
        try {
            buffer = HugePages::allocate(windows.window + windows.margin);
        } catch (const std::bad_alloc&) {
        }
        if (!buffer || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            pieces.stop = 0;
            return;
        }
        for (size_t i = next++; i < n && pieces.stop.load() > i; i = next++) {
            bool read = false;
            try {
                read = pieces.read(i, file, buffer.get());
            } catch (...) {
            }
            if (!read)
                pieces.stop = 0;
        }
    };
    // One task a thread, each with its buffer and file, taking the next
    // piece when done with one.
    target.pool->run(std::min(n, static_cast<size_t>(target.pool->threads())),
                     [&work](size_t) { work(); });
    if (pieces.stop.load() < n)
        return std::nullopt;
    std::vector<AdifReader::PieceStart> before(n);
    for (size_t i = 1; i < n; ++i) {
        before[i].records = before[i - 1].records + target.streams[i - 1]->number();
        before[i].lines = before[i - 1].lines + pieces.lines[i - 1];
    }
    return before;
}

// Unmaps what file mapped, whatever happens to the reading.
struct Unmap {
    QFile& file;
    const uchar* mapped;
    ~Unmap() { file.unmap(const_cast<uchar*>(mapped)); }
};

// Lets the pages of a mapped file before a position go: the log being built
// then takes their place instead of adding to them (without, the 1M row
// read mapped takes 1.75 times the memory). Linux only; the pages stay in
// the page cache and come back if read. The pages ahead are mapped in one go
// where the kernel can (5.14 on), which costs far less than a fault for each.
// Each piece read at once has its own.
Releaser releaseMapped(QByteArrayView mapped) {
#if defined(Q_OS_LINUX) && defined(MADV_DONTNEED)
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return {};
    const auto mask = ~(static_cast<std::uintptr_t>(page) - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(mapped.data()) +
                     static_cast<std::uintptr_t>(mapped.size());
    return [mapped, end, mask](qsizetype start) -> Release {
        const auto begin =
            reinterpret_cast<std::uintptr_t>(mapped.data()) + static_cast<std::uintptr_t>(start);
        return [begin, end, mask](qsizetype position) {
            const std::uintptr_t at = begin + static_cast<std::uintptr_t>(position);
            const std::uintptr_t first = (begin + ~mask) & mask;
            const std::uintptr_t last = at & mask;
            if (last > first)
                (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#if defined(MADV_POPULATE_READ)
            constexpr std::uintptr_t kAhead = std::uintptr_t{64} << 20;
            const std::uintptr_t to = std::min(end, (at & mask) + kAhead);
            if (to > (at & mask))
                (void)madvise(reinterpret_cast<void*>(at & mask), to - (at & mask),
                              MADV_POPULATE_READ);
#endif
        };
    };
#else
    Q_UNUSED(mapped);
    return {};
#endif
}

void readBytes(QByteArrayView bytes, const TextEncoding& markless, const Releaser& releaser,
               const Target& target) {
    const TextFileReader::Mark mark = TextFileReader::detectMark(bytes);
    const bool utf16 =
        mark.encoding == QStringConverter::Utf16LE || mark.encoding == QStringConverter::Utf16BE;
    if (utf16) {
        // Tags are found in bytes: a UTF-16 file is read as its UTF-8 form,
        // where its lengths (counted in characters) still hold.
        QStringDecoder decoder(mark.encoding, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(bytes.sliced(mark.length));
        const QByteArray utf8 = text.toUtf8();
        if (AdifReader::isAdx(utf8))
            return readAdx(bytes, target);
        return readAdi(utf8, QStringConverter::Utf8, {}, target);
    }
    if (AdifReader::isAdx(bytes))
        return readAdx(bytes, target);
    // The parser's positions count from after the mark.
    const QByteArrayView body = bytes.sliced(mark.length);
    const Releaser fromBody = releaser ? Releaser([&releaser, skip = mark.length](qsizetype start) {
        return releaser(skip + start);
    })
                                       : Releaser();
    if (mark.length > 0)
        return readAdi(body, QStringConverter::Utf8, fromBody, target);
    if (!markless.isSystem())
        return readAdi(body, markless, fromBody, target);
    if (AdifValueDecoder::isValidUtf8(body))
        return readAdi(body, QStringConverter::Utf8, fromBody, target);
    return readAdi(body, CharsetGuesser::guessBytes(body), fromBody, target);
}

// Reads the file at path into target, mapped where it can be.
void readPath(const QString& path, const TextEncoding& markless, const Target& target) {
    QFile file(path);
    if (QFileInfo(path).isDir())
        throw Failure(TextFileReader::openFailureMessage(path, QStringLiteral("Is a directory")));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(TextFileReader::openFailureMessage(path, file.errorString()));
    // A mapped file costs no copy; a pipe or a special file is read instead.
    const qint64 size = file.size();
    if (size > 0) {
        if (const uchar* mapped = file.map(0, size)) {
            const QByteArrayView bytes(reinterpret_cast<const char*>(mapped),
                                       static_cast<qsizetype>(size));
            const Unmap unmap{file, mapped};
            readBytes(bytes, markless, releaseMapped(bytes), target);
            return;
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(TextFileReader::openFailureMessage(path, file.errorString()));
    readBytes(bytes, markless, {}, target);
}

} // namespace

std::optional<std::vector<AdifReader::PieceStart>>
AdifReader::streamFileInWindows(const QString& path, std::span<AdifRecordStream* const> streams,
                                qsizetype minPiece, const WorkPool& pool,
                                const TextEncoding& markless, Windows windows) {
    QFile file(path);
    if (streams.size() < 2 || windows.window < 1 || windows.margin < 1 ||
        !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size < 2 * std::max<qsizetype>(minPiece, 1))
        return std::nullopt;
    // Mapped to find where the pieces start; the bytes are read, not touched here.
    const uchar* mapped = file.map(0, size);
    if (!mapped)
        return std::nullopt;
    const Unmap unmap{file, mapped};
    return readFileInWindows(
        path, QByteArrayView(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(size)),
        markless, {nullptr, streams, minPiece, nullptr, &pool}, windows);
}

bool AdifReader::isAdx(QByteArrayView bytes) noexcept {
    bytes = bytes.sliced(TextFileReader::detectMark(bytes).length);
    qsizetype i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    bytes = bytes.sliced(i);
    return startsWithCaseless(bytes, "<?XML") || startsWithCaseless(bytes, "<ADX");
}

AdifLog AdifReader::read(QByteArrayView bytes, const TextEncoding& markless) {
    AdifLog log;
    readBytes(bytes, markless, {}, {&log, {}, 0, nullptr});
    return log;
}

AdifLog AdifReader::readFile(const QString& path, const TextEncoding& markless) {
    AdifLog log;
    readPath(path, markless, {&log, {}, 0, nullptr});
    return log;
}

void AdifReader::stream(QByteArrayView bytes, AdifRecordStream& stream,
                        const TextEncoding& markless) {
    AdifRecordStream* const one[] = {&stream};
    const WorkPool pool(1);
    readBytes(bytes, markless, {}, {nullptr, one, 0, nullptr, &pool});
}

std::vector<AdifReader::PieceStart>
AdifReader::streamPieces(QByteArrayView bytes, std::span<AdifRecordStream* const> streams,
                         qsizetype minPiece, const WorkPool& pool, const TextEncoding& markless) {
    std::vector<PieceStart> pieces;
    readBytes(bytes, markless, {}, {nullptr, streams, minPiece, &pieces, &pool});
    return pieces;
}

std::vector<AdifReader::PieceStart>
AdifReader::streamFilePieces(const QString& path, std::span<AdifRecordStream* const> streams,
                             qsizetype minPiece, const WorkPool& pool,
                             const TextEncoding& markless) {
    std::vector<PieceStart> pieces;
    readPath(path, markless, {nullptr, streams, minPiece, &pieces, &pool});
    return pieces;
}

} // namespace ravenquay
