// TextLineReader: the pieces read and decoded, the line ends found across them.
#include "TextLineReader.h"

#include "Failure.h"
#include "HugePages.h"
#include "TextEncoder.h"
#include "TextFileReader.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ravenquay {

namespace {

constexpr bool isBreak(char16_t c) noexcept {
    return c == u'\n' || c == u'\r' || c == u'\0';
}

// The first CR, LF or NUL in [p, end), or end.
const char16_t* findBreak(const char16_t* p, const char16_t* end) noexcept {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i nul = _mm_setzero_si128();
    for (; end - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr)), _mm_cmpeq_epi16(v, nul));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0)
            return p + std::countr_zero(mask) / 2;
    }
#endif
    for (; p < end; ++p)
        if (isBreak(*p))
            return p;
    return end;
}

} // namespace

TextLineReader::TextLineReader(const QString& path, const TextEncoding& markless)
    : path_(path), file_(path), chunkBytes_(kChunkBytes) {
    // Opening a folder succeeds on some systems and fails only at the first read.
    if (QFileInfo(path).isDir())
        throw Failure(TextFileReader::openFailureMessage(path, QStringLiteral("Is a directory")));
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Failure(TextFileReader::openFailureMessage(path, file_.errorString()));
    sizeHint_ = file_.size();
    // A small file (a mode table) needs no buffer of a full piece.
    chunkBytes_ = static_cast<qsizetype>(std::clamp<qint64>(sizeHint_ + 1, 64, kChunkBytes));
    atEnd_ = fill() == 0;
    const qsizetype mark = start(QByteArrayView(raw_.constData(), rawUsed_), markless);
    consumeRaw(mark);
}

TextLineReader::TextLineReader(QByteArrayView bytes, qsizetype chunkBytes,
                               const TextEncoding& markless)
    : memory_(bytes),
      chunkBytes_(std::clamp<qsizetype>(chunkBytes, 1, std::max<qsizetype>(bytes.size(), 1))),
      sizeHint_(bytes.size()) {
    memoryPos_ = start(bytes.first(std::min<qsizetype>(bytes.size(), 3)), markless);
}

// head is the first piece of the source, or at least its first three bytes.
// Returns the length of the mark to skip.
qsizetype TextLineReader::start(QByteArrayView head, const TextEncoding& markless) {
    const TextFileReader::Mark mark = TextFileReader::detectMark(head);
    useEncoding(mark.length > 0 ? TextEncoding(mark.encoding) : markless);
    markLength_ = mark.length;
    return mark.length;
}

TextLineReader::TextLineReader(const TextEncoding& encoding, QByteArrayView bytes,
                               qsizetype chunkBytes)
    : memory_(bytes),
      chunkBytes_(std::clamp<qsizetype>(chunkBytes, 1, std::max<qsizetype>(bytes.size(), 1))),
      sizeHint_(bytes.size()) {
    useEncoding(encoding);
}

void TextLineReader::useEncoding(const TextEncoding& encoding) {
    encoding_ = encoding;
    if (encoding.usesIcu()) {
        icu_ = std::make_unique<IcuDecoder>(encoding.icuName());
        return;
    }
    const QStringConverter::Encoding qt = encoding.qtEncoding();
    utf16_ = qt == QStringConverter::Utf16LE || qt == QStringConverter::Utf16BE;
    watchUtf8_ = encoding.isSystem() && TextEncoder::systemCodePageIsUtf8();
    utf8_ = qt == QStringConverter::Utf8 || watchUtf8_;
    // Marks are dealt with before: a second one is an ordinary character.
    decoder_ = QStringDecoder(qt, QStringConverter::Flag::ConvertInitialBom);
}

// piece was just decoded as UTF-8, up to its NUL. Qt's decoder counts broken
// characters, and keeps an unfinished one at the end as its state without a
// word: the first time either happens, the piece up to its NUL is
// checked on its own (it starts on a character, as every cut is after ASCII).
void TextLineReader::watchUtf8(QByteArrayView piece, bool errorAppeared, bool last) {
    if (malformed_)
        return;
    bool unfinished = false;
    if (last) {
        // The last lead byte and whether its character has all its bytes.
        qsizetype i = piece.size();
        int continuations = 0;
        while (i > 0 && continuations < 4 &&
               (static_cast<unsigned char>(piece[i - 1]) & 0xC0) == 0x80) {
            --i;
            ++continuations;
        }
        if (i > 0) {
            const auto lead = static_cast<unsigned char>(piece[i - 1]);
            const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            unfinished = continuations + 1 < length;
        }
    }
    if (!errorAppeared && !unfinished)
        return;
    const qsizetype nul = piece.indexOf('\0');
    QStringDecoder check(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = check.decode(nul >= 0 ? piece.first(nul) : piece);
    Q_UNUSED(decoded);
    malformed_ = check.hasError();
}

qsizetype TextLineReader::fill() {
    if (raw_.size() < rawUsed_ + chunkBytes_) {
        QByteArray bigger(std::max(rawUsed_ + chunkBytes_, raw_.size() * 2), Qt::Uninitialized);
        HugePages::advise(bigger.constData(), bigger.size());
        if (rawUsed_ > 0)
            std::memcpy(bigger.data(), raw_.constData(), static_cast<size_t>(rawUsed_));
        raw_.swap(bigger);
    }
    char* const out = raw_.data() + rawUsed_;
    qsizetype got = 0;
    if (!file_.isOpen()) {
        got = std::min(chunkBytes_, memory_.size() - memoryPos_);
        if (got > 0)
            std::memcpy(out, memory_.data() + memoryPos_, static_cast<size_t>(got));
        memoryPos_ += got;
    } else {
        while (got < chunkBytes_) {
            const qint64 n = file_.read(out + got, chunkBytes_ - got);
            if (n < 0)
                throw Failure(TextFileReader::openFailureMessage(path_, file_.errorString()));
            if (n == 0)
                break;
            got += static_cast<qsizetype>(n);
        }
    }
    rawUsed_ += got;
    return got;
}

void TextLineReader::consumeRaw(qsizetype n) {
    std::memmove(raw_.data(), raw_.constData() + n, static_cast<size_t>(rawUsed_ - n));
    rawUsed_ -= n;
    rawScanned_ = 0;
}

// How many of the raw bytes can be decoded now. Qt's decoders keep an
// unfinished character as state between calls, but lose or garble text when
// that character turns out to be broken: a piece must end where no character
// can be unfinished. In UTF-8 that is after any ASCII byte, in the other 8-bit
// code pages (multi-byte ones included) after a CR, LF or NUL byte, in UTF-16
// after an even count.
qsizetype TextLineReader::safeCut() noexcept {
    // ICU keeps an unfinished character between pieces, broken or not.
    if (icu_)
        return rawUsed_;
    if (utf16_)
        return rawUsed_ & ~qsizetype{1};
    // Bytes looked at before hold no cut: a line of many pieces is scanned once.
    for (qsizetype i = rawUsed_; i > rawScanned_; --i) {
        const auto c = static_cast<unsigned char>(raw_[i - 1]);
        if (utf8_ ? c < 0x80 : c == '\n' || c == '\r' || c == '\0')
            return i;
    }
    rawScanned_ = rawUsed_;
    return 0;
}

void TextLineReader::ensureRoom(qsizetype units) {
    if (end_ + units <= text_.size())
        return;
    // Not realloc: it would copy into fresh small pages; a line of many
    // megabytes grows into huge ones.
    QString bigger(std::max({end_ + units, text_.size() * 2, chunkBytes_ + 8}), Qt::Uninitialized);
    HugePages::advise(bigger.constData(), bigger.size() * qsizetype{sizeof(char16_t)});
    if (end_ > 0)
        std::memcpy(static_cast<void*>(bigger.data()), data_,
                    static_cast<size_t>(end_) * sizeof(char16_t));
    text_.swap(bigger);
    data_ = reinterpret_cast<char16_t*>(text_.data());
}

void TextLineReader::refill() {
    // The unfinished line moves to the front; a line longer than the buffer
    // stays there and the buffer grows, so each unit moves at most once per line.
    if (begin_ > 0) {
        std::memmove(data_, data_ + begin_, static_cast<size_t>(end_ - begin_) * sizeof(char16_t));
        end_ -= begin_;
        scanned_ -= begin_;
        begin_ = 0;
    }
    // Read until a piece can be cut off, or to the end, where everything goes.
    qsizetype cut = atEnd_ ? rawUsed_ : safeCut();
    while (cut == 0 && !atEnd_) {
        atEnd_ = fill() == 0;
        cut = atEnd_ ? rawUsed_ : safeCut();
    }
    const QByteArrayView piece(raw_.constData(), cut);
    const bool last = atEnd_ && cut == rawUsed_;
    if (icu_ && (cut > 0 || last)) {
        ensureRoom(IcuDecoder::requiredSpace(cut));
        end_ = icu_->decode(piece, data_ + end_, last) - data_;
    } else if (cut > 0) {
        ensureRoom(decoder_.requiredSpace(cut) + 1);
        const bool hadError = decoder_.hasError();
        QChar* const base = reinterpret_cast<QChar*>(data_);
        // In an 8-bit code page a NUL byte ends the text. The decoder is given
        // the NUL too: a character begun before it is broken there, as when the
        // whole text is decoded at once, not kept as state for bytes that never
        // come. A NUL missing from the end of what it wrote is put in by hand, as
        // Windows' ANSI decoder drops a NUL that ends a piece.
        const qsizetype nul = utf16_ ? -1 : piece.indexOf('\0');
        const qsizetype before = end_;
        end_ = decoder_.appendToBuffer(base + end_, nul >= 0 ? piece.first(nul + 1) : piece) - base;
        if (nul >= 0 && (end_ == before || data_[end_ - 1] != u'\0'))
            data_[end_++] = u'\0';
        if (watchUtf8_)
            watchUtf8(piece, !hadError && decoder_.hasError(), last);
    }
    if (cut > 0) {
        decodedBytes_ += cut;
        consumeRaw(cut);
    }
    if (atEnd_ && rawUsed_ == 0) {
        exhausted_ = true;
        // The decoder would keep a dangling odd byte as pending state and say
        // nothing: it is a broken character, shown as one.
        if (utf16_ && decodedBytes_ % 2 != 0) {
            ensureRoom(1);
            data_[end_++] = QChar::ReplacementCharacter;
        }
    }
}

bool TextLineReader::next(QStringView& line) {
    while (!ended_) {
        if (skipLf_ && begin_ < end_) {
            if (data_[begin_] == u'\n')
                scanned_ = std::max(scanned_, ++begin_);
            skipLf_ = false;
        }
        const char16_t* const at = findBreak(data_ + std::max(begin_, scanned_), data_ + end_);
        if (at != data_ + end_) {
            const qsizetype p = at - data_;
            line = QStringView(data_ + begin_, p - begin_);
            if (*at == u'\0') {
                ended_ = endedAtNul_ = true; // whatever follows the NUL is not text
                return p > begin_;
            }
            begin_ = scanned_ = p + 1;
            if (*at == u'\r') {
                if (begin_ < end_) {
                    if (data_[begin_] == u'\n')
                        scanned_ = ++begin_;
                } else {
                    skipLf_ = true;
                }
            }
            return true;
        }
        scanned_ = end_;
        if (exhausted_) {
            ended_ = true;
            // A final break adds no empty line; a last line without one counts.
            line = QStringView(data_ + begin_, end_ - begin_);
            return end_ > begin_;
        }
        refill();
    }
    return false;
}

} // namespace ravenquay
