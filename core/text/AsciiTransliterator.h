// AsciiTransliterator: any text turned into printable ASCII, spelled out rather than replaced.
#pragma once

#include <QString>
#include <QStringView>

#include <memory>

namespace ravenquay {

// Turns any text into printable ASCII, spelled out rather than replaced:
// "ЕЛЕКТРОН" reads "ELEKTRON", "Zürich" "Zurich". One object per thread; the
// transliteration rules are loaded on first use.
class AsciiTransliterator {
public:
    AsciiTransliterator();
    ~AsciiTransliterator();
    AsciiTransliterator(const AsciiTransliterator&) = delete;
    AsciiTransliterator& operator=(const AsciiTransliterator&) = delete;

    // Whether every character of text is printable ASCII (codes 32 to 126).
    // Inline, without an early exit: it runs for every value of every record.
    static bool isPrintableAscii(QStringView text) noexcept {
        bool printable = true;
        const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype i = 0, n = text.size(); i < n; ++i)
            printable &= static_cast<char16_t>(s[i] - 32) <= 94;
        return printable;
    }

    // text in printable ASCII: other letters transliterated (Any-Latin, then
    // Latin-ASCII), white space and control characters made spaces, whatever
    // is still left over dropped. Throws Failure when ICU lacks the rules.
    QString toAscii(QStringView text);

private:
    struct Rules; // ICU's transliterator, kept out of this header
    std::unique_ptr<Rules> rules_;
};

} // namespace ravenquay
