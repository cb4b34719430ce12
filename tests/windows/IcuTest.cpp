// ICU as the Windows program ships it (common, i18n and data DLLs): it loads,
// finds its data, transliterates to ASCII and converts legacy code pages.
#include <gtest/gtest.h>

#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace {

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

} // namespace

TEST(Icu, TransliteratesToAscii) {
    UErrorCode status = U_ZERO_ERROR;
    // The compound ID runs left to right: other scripts become Latin first, then accented and
    // special Latin letters become ASCII. The caller owns the returned object, hence the
    // unique_ptr.
    const std::unique_ptr<icu::Transliterator> ascii(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8("Z\xC3\xBCrich \xC3\x86r\xC3\xB8");
    ascii->transliterate(text);
    EXPECT_EQ(utf8(text), "Zurich AEro");
}

TEST(Icu, ConvertsLegacyCodePages) {
    struct Case {
        const char* codePage;
        const char* bytes;
        const char* utf8;
    };
    // Byte 80 is the euro sign in windows-1252 and grows to three UTF-8 bytes, while 81 in ibm-437
    // is the same ü as FC in windows-1252.
    for (const Case& c : {Case{"windows-1252", "\x80\xFC", "\xE2\x82\xAC\xC3\xBC"},
                          Case{"windows-1251", "\xC4\xE0", "\xD0\x94\xD0\xB0"},
                          Case{"ibm-437", "\x81", "\xC3\xBC"}}) {
        // Starts fresh for each case, because ICU calls do nothing when handed a status that
        // already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        char out[16] = {};
        // The target name comes before the source name; -1 means the input ends at its NUL.
        const int32_t n = ucnv_convert("UTF-8", c.codePage, out, sizeof out, c.bytes, -1, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << c.codePage << ": " << u_errorName(status);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.utf8) << c.codePage;
    }
}
