// AdifValueDecoder: the bytes of one ADI value at a time turned into UTF-16.
#pragma once

#include "IcuDecoder.h"
#include "TextEncoding.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <memory>

namespace ravenquay {

// Turns the bytes of one ADI value at a time into UTF-16: UTF-8, or a legacy
// code page through Qt or ICU. Each value is decoded on its own, so that a
// broken character in one cannot spill into the next.
class AdifValueDecoder {
public:
    explicit AdifValueDecoder(const TextEncoding& encoding);

    bool isUtf8() const noexcept { return utf8_; }
    // Room decode() may need for bytes.
    qsizetype requiredSpace(qsizetype bytes) const noexcept {
        return utf8_ ? bytes : IcuDecoder::requiredSpace(bytes);
    }
    // Writes the value to out and returns its end. Invalid sequences become
    // U+FFFD.
    char16_t* decode(QByteArrayView bytes, char16_t* out);

    // Whether bytes are UTF-8 throughout (every byte below 128 passes).
    static bool isValidUtf8(QByteArrayView bytes) noexcept;

private:
    bool utf8_ = false;
    QStringDecoder qt_;
    std::unique_ptr<IcuDecoder> icu_;
};

} // namespace ravenquay
