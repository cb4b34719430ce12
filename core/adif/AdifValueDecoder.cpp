// AdifValueDecoder: a value widened while it is ASCII, else decoded by Qt or ICU; the UTF-8 test.
#include "AdifValueDecoder.h"

#include <cstring>

namespace ravenquay {

AdifValueDecoder::AdifValueDecoder(const TextEncoding& encoding) {
    if (encoding.usesIcu()) {
        icu_ = std::make_unique<IcuDecoder>(encoding.icuName());
        return;
    }
    utf8_ = encoding.qtEncoding() == QStringConverter::Utf8;
    qt_ = QStringDecoder(encoding.qtEncoding(), QStringConverter::Flag::Stateless);
}

char16_t* AdifValueDecoder::decode(QByteArrayView bytes, char16_t* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    // Most values are ASCII: widen them without asking a decoder, eight
    // bytes at a time where no byte has its high bit.
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, s + i, 8);
        if ((word & 0x8080808080808080ULL) != 0)
            break;
        for (int k = 0; k < 8; ++k)
            out[i + k] = s[i + k];
    }
    while (i < n && s[i] < 0x80) {
        out[i] = s[i];
        ++i;
    }
    if (i == n)
        return out + n;
    if (icu_)
        return icu_->decode(bytes, out, true);
    return reinterpret_cast<char16_t*>(qt_.appendToBuffer(reinterpret_cast<QChar*>(out), bytes));
}

bool AdifValueDecoder::isValidUtf8(QByteArrayView bytes) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time: the bulk of any log.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype length;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // no overlong forms
            else if (c == 0xED)
                high = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F; // nothing beyond U+10FFFF
        } else {
            return false;
        }
        if (n - i < length || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (qsizetype k = 2; k < length; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace ravenquay
