// TextLineReader: the lines of a text handed out one at a time, read a piece at a time.
#pragma once

#include "IcuDecoder.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <memory>

namespace ravenquay {

// Hands out the lines of a text one at a time, read and decoded a piece at a
// time, so that a log of any size needs a few megabytes and one pass. Follows
// the rules of TextFileReader to the character: marks, the system code page,
// CR LF, lone CR and lone LF, no empty line after a final break, the text
// ending at its first NUL. Lines already handed out cannot be taken back, so
// a text that turns out not to be UTF-8 where the system code page is UTF-8
// is only reported (malformed()): the caller reads it again in its legacy code
// page (TextFileReader does).
class TextLineReader {
public:
    // Opens path; throws Failure (TextFileReader::openFailureMessage) when it
    // cannot be opened or its first piece cannot be read. A text without a mark
    // is read in markless.
    explicit TextLineReader(const QString& path, const TextEncoding& markless = {});
    // Reads bytes that the caller keeps alive, chunkBytes at a time (small
    // pieces let tests put piece boundaries anywhere).
    explicit TextLineReader(QByteArrayView bytes, qsizetype chunkBytes = kChunkBytes,
                            const TextEncoding& markless = {});
    explicit TextLineReader(const QByteArray& bytes, qsizetype chunkBytes = kChunkBytes,
                            const TextEncoding& markless = {})
        : TextLineReader(QByteArrayView(bytes), chunkBytes, markless) {}
    // Reads bytes in a known encoding, with no mark: a block of whole lines cut
    // out of a longer text after an LF byte (encodings that cutsAfterLineFeeds).
    TextLineReader(const TextEncoding& encoding, QByteArrayView bytes,
                   qsizetype chunkBytes = kChunkBytes);

    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // The next line; the view is valid until the next call. False once the
    // text has ended. Throws Failure when the file cannot be read further.
    bool next(QStringView& line);

    // The size of the source in bytes, as known when it was opened.
    qint64 sizeHint() const noexcept { return sizeHint_; }
    // What the mark selected (or the mark-less encoding), and how many bytes
    // the mark took.
    const TextEncoding& encoding() const noexcept { return encoding_; }
    qsizetype markLength() const noexcept { return markLength_; }
    // Whether a NUL ended the text before the end of the bytes.
    bool endedAtNul() const noexcept { return endedAtNul_; }
    // Read in the system's code page, which is UTF-8, the text up to its first
    // NUL is not valid UTF-8: it was written in a legacy code page. Known for
    // the text read so far; final once next() returned false.
    bool malformed() const noexcept { return malformed_; }

    static constexpr qsizetype kChunkBytes = qsizetype{32} << 10;

private:
    qsizetype start(QByteArrayView head, const TextEncoding& markless);
    void useEncoding(const TextEncoding& encoding);
    void watchUtf8(QByteArrayView piece, bool errorAppeared, bool last);
    qsizetype fill();
    void consumeRaw(qsizetype n);
    qsizetype safeCut() noexcept;
    void refill();
    void ensureRoom(qsizetype units);

    QString path_;
    QFile file_;
    QByteArrayView memory_;
    qsizetype memoryPos_ = 0;
    qsizetype chunkBytes_;
    qint64 sizeHint_ = 0;

    QByteArray raw_; // [0, rawUsed_) read but not decoded yet
    qsizetype rawUsed_ = 0;
    qsizetype rawScanned_ = 0; // [0, rawScanned_) of raw_ holds no break
    bool atEnd_ = false;       // the source has no more bytes
    QStringDecoder decoder_;
    std::unique_ptr<IcuDecoder> icu_;
    TextEncoding encoding_;
    qsizetype markLength_ = 0;
    bool endedAtNul_ = false;
    bool utf16_ = false;
    bool utf8_ = false;
    bool watchUtf8_ = false; // mark-less, in the system code page, which is UTF-8
    bool malformed_ = false;
    qint64 decodedBytes_ = 0;

    QString text_; // decoded text; [begin_, end_) not handed out yet
    char16_t* data_ = nullptr;
    qsizetype begin_ = 0;
    qsizetype end_ = 0;
    qsizetype scanned_ = 0;  // [begin_, scanned_) is known to hold no break
    bool exhausted_ = false; // the source is read to its end
    bool ended_ = false;     // nothing more will be handed out
    bool skipLf_ = false;    // a CR ended the decoded text: an LF that follows belongs to it
};

} // namespace ravenquay
