// AsciiTransliterator: ICU's transliteration rules, loaded on first use, and what is left replaced.
#include "AsciiTransliterator.h"

#include "Failure.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace ravenquay {

struct AsciiTransliterator::Rules {
    std::unique_ptr<icu::Transliterator> transliterator;
};

AsciiTransliterator::AsciiTransliterator() = default;
AsciiTransliterator::~AsciiTransliterator() = default;

QString AsciiTransliterator::toAscii(QStringView text) {
    if (!rules_) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString(u"Any-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !made)
            throw Failure(QStringLiteral("Cannot load the ASCII transliteration: %1")
                              .arg(QString::fromLatin1(u_errorName(status))));
        rules_ = std::make_unique<Rules>(Rules{std::move(made)});
    }
    icu::UnicodeString work(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<int32_t>(text.size()));
    rules_->transliterator->transliterate(work);

    QString out;
    out.reserve(work.length());
    for (int32_t i = 0; i < work.length(); ++i) {
        const char16_t c = work.charAt(i);
        if (c < 32 || QChar(c).isSpace())
            out.append(u' ');
        else if (c <= 126)
            out.append(QChar(c));
    }
    return out;
}

} // namespace ravenquay
