#include "CharsetGuesser.h"

#include <QFile>

#include <unicode/ucsdet.h>

#include <memory>

namespace ravenquay {

namespace {

constexpr qsizetype kLongestWord = 256;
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

struct DetectorCloser {
    void operator()(UCharsetDetector* detector) const noexcept { ucsdet_close(detector); }
};

} // namespace

void CharsetGuesser::addBytes(QByteArrayView bytes) {
    for (const char byte : bytes) {
        if (ended_ || full())
            return;
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0)
            ended_ = true;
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
    const TextEncoding fallback = *TextEncoding::fromName(QString::fromLatin1(kFallback));
    QByteArray sample = sample_;
    if (high_)
        sample.append(word_);
    if (sample.isEmpty())
        return fallback;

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
        if (confidence < kSureConfidence)
            return fallback;
        const char* windows = windowsCounterpart(name);
        const auto encoding =
            TextEncoding::fromName(QString::fromLatin1(windows ? QByteArray(windows) : name));
        return encoding ? *encoding : fallback;
    }
    return fallback;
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
