// IcuDecoder: ICU's converter driven over the pieces, a cut character put together.
#include "IcuDecoder.h"

#include "Failure.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace ravenquay {

namespace {

// ICU's own substitution writes U+001A for some code pages: one sign for every
// broken character, whatever the encoding.
void replaceBroken(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                   UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR)
        return; // resetting or closing: nothing to write
    const UChar replacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

} // namespace

IcuDecoder::IcuDecoder(const QByteArray& name) {
    UErrorCode error = U_ZERO_ERROR;
    converter_ = ucnv_open(name.constData(), &error);
    if (U_SUCCESS(error))
        ucnv_setToUCallBack(converter_, replaceBroken, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error)) {
        ucnv_close(converter_);
        throw Failure(QStringLiteral("Unknown encoding %1").arg(QString::fromLatin1(name)));
    }
}

IcuDecoder::~IcuDecoder() {
    ucnv_close(converter_);
}

char16_t* IcuDecoder::decode(QByteArrayView bytes, char16_t* out, bool last) {
    UChar* target = reinterpret_cast<UChar*>(out);
    static const char kNothing = 0;
    const char* source = bytes.isEmpty() ? &kNothing : bytes.data();
    UErrorCode error = U_ZERO_ERROR;
    // The room asked for always suffices: no code page makes more than two
    // units of a byte.
    ucnv_toUnicode(converter_, &target, target + requiredSpace(bytes.size()), &source,
                   source + bytes.size(), nullptr, last, &error);
    return reinterpret_cast<char16_t*>(target);
}

} // namespace ravenquay
