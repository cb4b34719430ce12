#pragma once

#include "AdifLog.h"
#include "AdifLogBuilder.h"
#include "AdifValueDecoder.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace ravenquay {

// Reads the ADI form of ADIF in one pass over its bytes: tags in any case,
// optional type indicators, text between fields ignored. A length counts bytes
// (ADIF's rule) or, in UTF-8 text, characters, as some programs write it: the
// one that ends where the next tag starts (after blanks) is taken, bytes when
// both do.
class AdiParser {
public:
    // Told, now and then, that the bytes before a position are never read
    // again: a mapped file can let go of them.
    using Release = std::function<void(qsizetype)>;

    // bytes without a byte-order mark; values decoded with decoder.
    AdiParser(QByteArrayView bytes, AdifValueDecoder& decoder, Release release = {});

    // Throws a Failure naming the record and line for anything that is no
    // ADIF or would lose data: a tag never closed, a length past the end, a
    // field without length, a NUL byte, a last record without <EOR>.
    AdifLog parse(const QString& encodingName);

private:
    struct Tag {
        qsizetype start; // the '<'
        qsizetype end;   // the '>'
        QByteArrayView name;
        QByteArrayView digits; // the length as written
        qint64 length = -1;    // -1 for a tag without length
        char16_t type = 0;
    };

    Tag readTag(qsizetype start);
    qsizetype valueEnd(const Tag& tag);
    bool endsField(qsizetype pos) const noexcept;
    qsizetype afterCharacters(qsizetype start, qint64 count) const noexcept;
    void addField(const Tag& tag, qsizetype end);
    void endOfTag(const Tag& tag);

    qint64 lineAt(qsizetype pos) noexcept;
    [[noreturn]] void fail(qsizetype pos, const QString& text);
    // Bytes of the file for a message: printable ASCII, the rest as '?',
    // cut after 40.
    QString shown(qsizetype start, qsizetype end) const;
    QString shown(QByteArrayView piece) const;

    const char* data_;
    qsizetype size_;
    AdifValueDecoder& decoder_;
    AdifLogBuilder builder_;
    qsizetype firstNul_;
    bool seenAdif_ = false;       // a field, <EOR> or <EOH> so far
    qsizetype pendingStart_ = -1; // the pending record's first tag
    qsizetype counted_ = 0;       // lines are counted up to here
    qint64 line_ = 1;
    Release release_;
    qsizetype released_ = 0;
};

} // namespace ravenquay
