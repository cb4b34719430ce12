// CharsetGuesser: the words above ASCII gathered line by line, the code page guessed from
// their scripts and the log's call.
#include "CharsetGuesser.h"

#include "CallsignCodePage.h"
#include "IcuDecoder.h"

#include <QFile>
#include <QStringView>

#include <unicode/ucsdet.h>

#include <memory>
#include <optional>
#include <utility>

namespace ravenquay {

namespace {

constexpr qsizetype kLongestWord = 256;
// Enough of a line for "CALLSIGN:" and a call.
constexpr qsizetype kLongestLine = 128;
constexpr char kFallback[] = "windows-1252";

bool separates(unsigned char c) noexcept {
    return c <= ' ' || c == ',' || c == ';' || c == ':' || c == '"' || c == '(' || c == ')';
}

// What Windows uses in place of an ISO code page it holds, or for a code page
// that a log written on Windows cannot be in; nullptr where the name stands.
const char* windowsCounterpart(const QByteArray& name) {
    static const struct {
        const char* iso;
        const char* windows;
    } kPairs[] = {{"ISO-8859-1", "windows-1252"},   {"ISO-8859-2", "windows-1250"},
                  {"ISO-8859-5", "windows-1251"},   {"ISO-8859-6", "windows-1256"},
                  {"ISO-8859-7", "windows-1253"},   {"ISO-8859-8", "windows-1255"},
                  {"ISO-8859-8-I", "windows-1255"}, {"ISO-8859-9", "windows-1254"}};
    for (const auto& pair : kPairs)
        if (name == pair.iso)
            return pair.windows;
    return nullptr;
}

// Not a legacy code page of a text with CR or LF bytes: Unicode forms (the
// text is not UTF-8, and UTF-16 needs a mark) and EBCDIC.
bool ruledOut(const QByteArray& name) {
    return name.startsWith("UTF-") || name.startsWith("IBM42");
}

// The value of a "CALLSIGN: value" line, the tag trimmed as the header scan
// trims it; nullopt for another line.
std::optional<QByteArray> callsignOf(QByteArrayView line) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || line.first(colon).toByteArray().trimmed() != "CALLSIGN")
        return std::nullopt;
    return line.sliced(colon + 1).toByteArray().trimmed();
}

// Scripts that one word may mix: Japanese writes Han with both kana, Korean
// Han with Hangul.
QChar::Script scriptGroup(QChar::Script script) noexcept {
    switch (script) {
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return QChar::Script_Han;
    default:
        return script;
    }
}

// Whether a word reads as a word: its letters of one script, each run of
// letters in capitals, in small letters, or a capital then small letters
// ("Jean-Pierre", "l'Église"). Punctuation, symbols and digits may stand
// between them; a control character or a byte the page does not define may not.
// A Latin word of three letters or more has one from ASCII: the letters of
// another script's code page read in a Latin one are all accented ("Ïëîâäèâ").
bool readsAsWord(QStringView word) {
    QChar::Script script = QChar::Script_Unknown;
    qsizetype letters = 0;
    bool asciiLetter = false;
    qsizetype runLength = 0; // letters with a case in the current run
    bool firstUpper = false;
    bool upperAfter = false;
    bool lowerAfter = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t c = word[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(word[i], word[i + 1]);
            ++i;
        }
        const QChar::Category category = QChar::category(c);
        if (c == QChar::ReplacementCharacter || category == QChar::Other_Control ||
            category == QChar::Other_Surrogate || category == QChar::Other_PrivateUse ||
            category == QChar::Other_NotAssigned)
            return false;
        if (!QChar::isLetter(c)) {
            if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining)
                runLength = 0;
            continue;
        }
        ++letters;
        asciiLetter = asciiLetter || c < 0x80;
        const QChar::Script own = scriptGroup(QChar::script(c));
        if (own != QChar::Script_Common && own != QChar::Script_Inherited) {
            if (script != QChar::Script_Unknown && own != script)
                return false;
            script = own;
        }
        const bool upper = QChar::isUpper(c) || QChar::isTitleCase(c);
        const bool lower = QChar::isLower(c);
        if (!upper && !lower)
            continue;
        if (runLength++ == 0) {
            firstUpper = upper;
            upperAfter = lowerAfter = false;
            continue;
        }
        upperAfter = upperAfter || upper;
        lowerAfter = lowerAfter || lower;
        if (upperAfter && (lowerAfter || !firstUpper))
            return false;
    }
    return script != QChar::Script_Latin || letters < 3 || asciiLetter;
}

// Whether every word of the sample reads as a word in the code page.
bool readsAsWords(const QByteArray& sample, const TextEncoding& encoding) {
    IcuDecoder decoder(encoding.icuName());
    QString text(IcuDecoder::requiredSpace(sample.size()), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    text.truncate(decoder.decode(sample, begin, true) - begin);
    for (const QStringView word : QStringView(text).split(u' ', Qt::SkipEmptyParts))
        if (!readsAsWord(word))
            return false;
    return true;
}

struct DetectorCloser {
    void operator()(UCharsetDetector* detector) const noexcept { ucsdet_close(detector); }
};

// ICU's detector's best legacy code page for the sample.
TextEncoding detectorGuess(const QByteArray& sample) {
    const TextEncoding fallback = *TextEncoding::fromName(QString::fromLatin1(kFallback));
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&error));
    ucsdet_setText(detector.get(), sample.constData(), static_cast<int32_t>(sample.size()), &error);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &error);
    if (U_FAILURE(error))
        return fallback;
    // Best first: the first that can be a legacy code page decides.
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode matchError = U_ZERO_ERROR;
        const QByteArray name(ucsdet_getName(matches[i], &matchError));
        const int confidence = ucsdet_getConfidence(matches[i], &matchError);
        if (U_FAILURE(matchError) || ruledOut(name))
            continue;
        if (confidence < CharsetGuesser::kSureConfidence)
            return fallback;
        const char* windows = windowsCounterpart(name);
        const auto encoding =
            TextEncoding::fromName(QString::fromLatin1(windows ? QByteArray(windows) : name));
        return encoding ? *encoding : fallback;
    }
    return fallback;
}

} // namespace

void CharsetGuesser::endLine() {
    if (!callSeen_) {
        if (std::optional<QByteArray> value = callsignOf(line_)) {
            callsign_ = std::move(*value);
            callSeen_ = true;
        }
    }
    line_.resize(0);
}

void CharsetGuesser::addBytes(QByteArrayView bytes) {
    for (const char byte : bytes) {
        if (ended_ || full())
            return;
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0)
            ended_ = true;
        if (c == '\n' || c == '\r' || c == 0)
            endLine();
        else if (!callSeen_ && line_.size() < kLongestLine)
            line_.append(byte);
        if (separates(c)) {
            if (high_) {
                sample_.append(word_);
                sample_.append(' ');
            }
            word_.resize(0);
            high_ = false;
        } else if (word_.size() < kLongestWord) {
            word_.append(byte);
            high_ = high_ || c >= 0x80;
        }
    }
}

TextEncoding CharsetGuesser::guess() const {
    QByteArray sample = sample_;
    if (high_)
        sample.append(word_);
    if (sample.isEmpty())
        return *TextEncoding::fromName(QString::fromLatin1(kFallback));

    const std::optional<QByteArray> callsign = callSeen_ ? callsign_ : callsignOf(line_);
    if (callsign) {
        const QByteArray page = CallsignCodePage::pageOf(*callsign);
        const std::optional<TextEncoding> country =
            page.isEmpty() ? std::nullopt : TextEncoding::fromName(QString::fromLatin1(page));
        if (country && readsAsWords(sample, *country))
            return *country;
    }
    return detectorGuess(sample);
}

TextEncoding CharsetGuesser::guessBytes(QByteArrayView bytes) {
    CharsetGuesser guesser;
    guesser.addBytes(bytes);
    return guesser.guess();
}

TextEncoding CharsetGuesser::guessFile(const QString& path) {
    CharsetGuesser guesser;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray chunk(qsizetype{1} << 20, Qt::Uninitialized);
        while (!guesser.full() && !guesser.ended_) {
            const qint64 n = file.read(chunk.data(), chunk.size());
            if (n <= 0)
                break;
            guesser.addBytes(QByteArrayView(chunk.constData(), n));
        }
    }
    return guesser.guess();
}

} // namespace ravenquay
