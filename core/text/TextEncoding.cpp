// TextEncoding: an encoding found by name, and a decoder made for it.
#include "TextEncoding.h"

#include <unicode/ucnv.h>

#include <memory>

namespace ravenquay {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const QByteArray& name) {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &error));
    if (U_FAILURE(error))
        return nullptr;
    return converter;
}

} // namespace

std::optional<TextEncoding> TextEncoding::fromName(QStringView name) {
    const QByteArray latin1 = name.trimmed().toLatin1();
    // ICU takes an empty name for its default converter; no user means that.
    if (latin1.isEmpty() || latin1.size() != name.trimmed().size())
        return std::nullopt;
    if (const Converter converter = openConverter(latin1)) {
        UErrorCode error = U_ZERO_ERROR;
        const QByteArray canonical(ucnv_getName(converter.get(), &error));
        // Qt's own decoders are faster for these and give the same characters.
        if (canonical == "UTF-8")
            return TextEncoding(QStringConverter::Utf8);
        if (canonical == "UTF-16LE")
            return TextEncoding(QStringConverter::Utf16LE);
        if (canonical == "UTF-16BE")
            return TextEncoding(QStringConverter::Utf16BE);
        if (canonical == "ISO-8859-1")
            return TextEncoding(QStringConverter::Latin1);
        TextEncoding encoding;
        encoding.icuName_ = canonical;
        return encoding;
    }
    // Qt's name for the system's code page.
    if (const auto qt = QStringConverter::encodingForName(latin1.constData());
        qt && *qt == QStringConverter::System)
        return TextEncoding(QStringConverter::System);
    return std::nullopt;
}

bool TextEncoding::cutsAfterLineFeeds() const {
    if (!usesIcu())
        return qt_ != QStringConverter::Utf16LE && qt_ != QStringConverter::Utf16BE &&
               qt_ != QStringConverter::Utf16 && qt_ != QStringConverter::Utf32 &&
               qt_ != QStringConverter::Utf32LE && qt_ != QStringConverter::Utf32BE;
    const Converter converter = openConverter(icuName_);
    if (!converter || ucnv_getMinCharSize(converter.get()) != 1)
        return false;
    // Single bytes for ASCII, no shift states (ISO-2022, UTF-7, stateful EBCDIC
    // carry state from line to line). The East Asian multi-byte code pages never
    // use an LF byte inside a character.
    switch (ucnv_getType(converter.get())) {
    case UCNV_SBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_UTF8:
    case UCNV_US_ASCII:
        break;
    default:
        return false;
    }
    // EBCDIC has its line feed elsewhere.
    UChar out[4] = {};
    UErrorCode error = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(converter.get(), out, 4, "\r\n", 2, &error);
    return U_SUCCESS(error) && n == 2 && out[0] == u'\r' && out[1] == u'\n';
}

QString TextEncoding::name() const {
    if (usesIcu())
        return QString::fromLatin1(icuName_);
    if (qt_ == QStringConverter::System)
        return QStringLiteral("System");
    return QString::fromLatin1(QStringConverter::nameForEncoding(qt_));
}

} // namespace ravenquay
