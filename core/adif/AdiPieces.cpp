// AdiPieces: the cuts at candidate record ends, and a piece read by the ADI parser.
#include "AdiPieces.h"

#include "AdiParser.h"
#include "AdifValueDecoder.h"
#include "MappedPages.h"

#include <QStringConverter>

#include <algorithm>
#include <cstring>

namespace ravenquay {

namespace {

constexpr char upper(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The first place past an "<EOR>" at or after from, or -1.
qsizetype pastEor(QByteArrayView body, qsizetype from) noexcept {
    const char* const data = body.data();
    const qsizetype size = body.size();
    while (from + 5 <= size) {
        const void* found = std::memchr(data + from, '<', static_cast<size_t>(size - from));
        if (!found)
            return -1;
        const qsizetype at = static_cast<const char*>(found) - data;
        if (at + 5 <= size && upper(data[at + 1]) == 'E' && upper(data[at + 2]) == 'O' &&
            upper(data[at + 3]) == 'R' && data[at + 4] == '>')
            return at + 5;
        from = at + 1;
    }
    return -1;
}

} // namespace

std::vector<qsizetype> AdiPieces::cut(QByteArrayView body, qsizetype pieceBytes) {
    std::vector<qsizetype> starts{0};
    if (pieceBytes < 1)
        return starts;
    for (qsizetype target = pieceBytes; target < body.size();) {
        const qsizetype start = pastEor(body, std::max(target, starts.back()));
        // A piece holds a tag at least: blanks after the last record are
        // the piece's before them.
        if (start < 0 ||
            !std::memchr(body.data() + start, '<', static_cast<size_t>(body.size() - start)))
            break;
        starts.push_back(start);
        target = std::max(target + pieceBytes, start + 1);
    }
    return starts;
}

qsizetype AdiPieces::read(QByteArrayView body, qsizetype from, qsizetype until,
                          AdifRecordStream& stream, QByteArrayView mapped, qsizetype markLength) {
    AdiParser<AdifRecordStream>::Release release;
    if (!mapped.isNull()) {
        // The piece's own pages alone: those of the pieces beside it are
        // their readers' to bring in and let go.
        const qsizetype start = markLength + from;
        const qsizetype end = std::min(mapped.size(), markLength + until);
        release = [mapped, start, end](qsizetype position) {
            const qsizetype at = start + position;
            MappedPages::release(mapped, start, at);
            constexpr qsizetype kAhead = qsizetype{1} << 20;
            MappedPages::prefetch(mapped, at, std::min(end, at + kAhead));
        };
    }
    AdifValueDecoder decoder(QStringConverter::Utf8);
    AdiParser<AdifRecordStream> parser(body.sliced(from), decoder, stream, std::move(release));
    if (from > 0)
        stream.setHeaderText(false);
    parser.stopAtRecordEnd(until - from);
    constexpr qsizetype kReleaseStep = qsizetype{512} << 10;
    parser.setReleaseStep(kReleaseStep);
    parser.parse();
    return from + parser.ended();
}

} // namespace ravenquay
