// TextEncoder: each line encoded with its CR LF into a buffer, flushed to the output.
#include "TextEncoder.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ravenquay {

namespace {

// Writes line to out when every character is ASCII, which UTF-8 keeps as one
// byte each; false (with out partly written) otherwise.
bool narrowAscii(QStringView line, char* out) noexcept {
    const char16_t* s = reinterpret_cast<const char16_t*>(line.utf16());
    const qsizetype n = line.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; n - i >= 8; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) !=
            0xFFFF)
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n; ++i) {
        if (s[i] >= 0x80)
            return false;
        out[i] = static_cast<char>(s[i]);
    }
    return true;
}

} // namespace

bool TextEncoder::systemCodePageIsUtf8() {
#ifdef Q_OS_WIN
    return GetACP() == CP_UTF8;
#else
    return true;
#endif
}

TextEncoder::TextEncoder(Output output, Start start)
    : output_(std::move(output)),
      encoder_(QStringConverter::System, QStringConverter::Flag::Stateless),
      markPending_(start == Start::Text && systemCodePageIsUtf8()), utf8_(systemCodePageIsUtf8()) {}

char* TextEncoder::encode(QStringView line, char* out) {
    if (!(utf8_ && narrowAscii(line, out)))
        return encoder_.appendToBuffer(out, line);
    return out + line.size();
}

void TextEncoder::addLine(QStringView line) {
    if (buffer_.isEmpty())
        buffer_.resize(2 * kBlockBytes); // room for a block and the line that fills it
    if (markPending_) {
        std::memcpy(buffer_.data(), "\xEF\xBB\xBF", 3);
        used_ = 3;
        markPending_ = false;
    }
    // A line longer than a block goes in pieces; a piece never ends between the
    // two halves of a surrogate pair, which the encoder takes only together.
    constexpr qsizetype kPieceUnits = kBlockBytes / 4;
    while (line.size() > kPieceUnits) {
        qsizetype n = kPieceUnits;
        if (line[n - 1].isHighSurrogate())
            --n;
        append(line.first(n));
        line = line.sliced(n);
    }
    append(line);
    char* end = buffer_.data() + used_;
    *end++ = '\r';
    *end++ = '\n';
    used_ += 2;
    if (used_ >= kBlockBytes)
        flush();
}

// Encodes text, at most kBlockBytes / 4 characters, after what is buffered.
void TextEncoder::append(QStringView text) {
    if (used_ + encoder_.requiredSpace(text.size()) + 2 > buffer_.size())
        flush();
    used_ = encode(text, buffer_.data() + used_) - buffer_.constData();
}

void TextEncoder::flush() {
    if (used_ == 0)
        return;
    const qsizetype n = used_;
    used_ = 0;
    output_(QByteArrayView(buffer_.constData(), n));
}

} // namespace ravenquay
