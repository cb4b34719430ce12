// CharsetGuesser: the legacy code page a text that is not UTF-8 was written in.
#pragma once

#include "TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ravenquay {

// Guesses the legacy code page that a text which is not UTF-8 was written in.
// A log is mostly ASCII (tags, calls, numbers) that says nothing of its code
// page: only the words that hold bytes above 127 are looked at. The log's
// CALLSIGN names the country, and the country the Windows code page its
// computers use (CallsignCodePage): that page is taken when it makes those
// words letters of one script each, in capitals, small letters or a capital
// and small letters. Otherwise ICU's charset detector decides; the ISO code
// pages it names are taken for the Windows code pages that contain them, as a
// Windows logger writes those; when it is unsure the answer is Windows-1252.
class CharsetGuesser {
public:
    // Takes the next bytes of the text; the text ends at its first NUL.
    void addBytes(QByteArrayView bytes);
    // Whether enough words were seen to guess.
    bool full() const noexcept { return sample_.size() >= kSampleBytes; }
    TextEncoding guess() const;

    static TextEncoding guessBytes(QByteArrayView bytes);
    // Reads the file at path no further than needed; a file that cannot be
    // read gives the fallback (reading it again reports the failure).
    static TextEncoding guessFile(const QString& path);

    static constexpr qsizetype kSampleBytes = qsizetype{64} << 10;
    static constexpr int kSureConfidence = 10;

private:
    void endLine();

    QByteArray line_;     // the start of the current line, while it may be the CALLSIGN line
    QByteArray callsign_; // the value of the first CALLSIGN line
    bool callSeen_ = false;
    QByteArray sample_;
    QByteArray word_;
    bool high_ = false;  // the word so far holds a byte above 127
    bool ended_ = false; // a NUL ended the text
};

} // namespace ravenquay
