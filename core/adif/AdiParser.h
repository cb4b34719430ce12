// AdiParser: the reader of ADIF's ADI form, handing what it finds to a builder.
#pragma once

#include "AdifValueDecoder.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <vector>

namespace ravenquay {

// Reads the ADI form of ADIF in one pass over its bytes: tags in any case,
// optional type indicators, text between fields ignored. A length counts bytes
// (ADIF's rule) or, in UTF-8 text, characters, as some programs write it: the
// one that ends where the next tag starts (after blanks) is taken, bytes when
// both do.
//
// What it finds goes to a Builder: AdifLogBuilder keeps the whole log,
// AdifRecordStream hands over one record at a time.
//
// At about 400 lines it is longer than the other classes: it is one loop over
// the bytes, the hottest of every ADIF read, and its steps (a tag, its value,
// the text up to the next tag, the end of a record) share the parser's state:
// the position, the record's start and the line count. Kept as one class,
// the reading of a field stays one inlined loop.
template <class Builder> class AdiParser {
public:
    // Told, when reading starts and now and then after, that the bytes before
    // a position are never read again and those after it soon will be: a
    // mapped file can let go of the first and fetch the others.
    using Release = std::function<void(qsizetype)>;

    // bytes without a byte-order mark; values decoded with decoder.
    AdiParser(QByteArrayView bytes, AdifValueDecoder& decoder, Builder& builder,
              Release release = {});
    ~AdiParser();
    AdiParser(const AdiParser&) = delete;
    AdiParser& operator=(const AdiParser&) = delete;

    // Throws a Failure naming the record and line for anything that is no
    // ADIF or would lose data: a tag never closed, a length past the end, a
    // field without length, a NUL byte, a last record without <EOR>. A field
    // whose name is none ADIF allows ("<Seq (S):3>") but whose length says
    // where it ends is passed by: the builder hears of it (strayTag) and the
    // record goes on.
    void parse();

    // The reading of a piece of a log that another reader reads on from:
    // parse() then ends just past the first record's end tag at or after
    // from (a position in the bytes), or at their end when none comes; the
    // bytes after it are still looked at as the whole reading looks at them.
    void stopAtRecordEnd(qsizetype from) noexcept { stop_ = from; }
    // Where parse() ended: the bytes' size unless it stopped at a record end.
    qsizetype ended() const noexcept { return ended_; }
    // The pages behind the reading are let go in steps of this many bytes
    // (8 MiB unless set): readers side by side each keep a smaller stretch.
    void setReleaseStep(qsizetype bytes) noexcept { releaseStep_ = bytes; }

private:
    struct Tag {
        qsizetype start; // the '<'
        qsizetype end;   // the '>'
        QByteArrayView name;
        QByteArrayView digits; // the length as written
        qint64 length = -1;    // -1 for a tag without length
        char16_t type = 0;
        qint64 knownId = -1; // the name's number when it was known at its place
        bool stray = false;  // a name of bytes no ADIF name has
    };

    // The common field, read in one go: a name known at its place, a
    // length, a value ending where the next tag starts, no NUL before it.
    // Returns where the field ends, or -1 (nothing done) for the full reading.
    qsizetype readKnownField(qsizetype start);
    Tag readTag(qsizetype start);
    // A field tag whose name is the one known at its place, read without
    // checking again what was checked then; false to read it in full.
    bool readKnownTag(qsizetype start, Tag& tag) const noexcept;
    qsizetype valueEnd(const Tag& tag);
    bool endsField(qsizetype pos) const noexcept;
    qsizetype afterCharacters(qsizetype start, qint64 count) const noexcept;
    void addField(const Tag& tag, qsizetype end);
    quint32 nameId(const Tag& tag);
    void endOfTag(const Tag& tag);
    void closeRecordAt(qsizetype eor);

    // The line (from 1) of the byte at pos, wherever pos lies: counted on
    // from the place asked for last, or back from it.
    qint64 lineAt(qsizetype pos) noexcept;
    [[noreturn]] void fail(qsizetype pos, const QString& text);
    // Bytes of the file for a message: printable ASCII, the rest as '?',
    // cut after 40.
    QString shown(qsizetype start, qsizetype end) const;
    QString shown(QByteArrayView bytes) const;

    const char* data_; // the byte at position pos is data_[pos]
    qsizetype size_;
    AdifValueDecoder& decoder_;
    Builder& builder_;
    qsizetype firstNul_;       // size_ while none is known
    qsizetype nulChecked_ = 0; // bytes before this were searched for NUL
    // Whether a NUL byte lies before pos.
    bool nulBefore(qsizetype pos) noexcept {
        if (pos > nulChecked_)
            searchAhead(pos);
        return firstNul_ < pos;
    }
    void searchAhead(qsizetype pos) noexcept;
    bool seenAdif_ = false;       // a field, <EOR> or <EOH> so far
    qsizetype pendingStart_ = -1; // the pending record's first tag
    qsizetype counted_ = 0;       // lines are counted up to here
    qint64 line_ = 1;
    bool afterCr_ = false; // the byte before counted_ is a CR
    // The line breaks before the end of each stretch searched for NUL, the
    // latest few: a line is then counted from the stretch before it.
    struct LineMark {
        qsizetype pos;
        qint64 breaks;
        bool afterCr;
    };
    std::deque<LineMark> marks_;
    qint64 markedBreaks_ = 0;
    bool markedAfterCr_ = false;
    void startRecord(qsizetype start);
    Release release_;
    qsizetype released_ = 0;
    qsizetype releaseStep_ = qsizetype{8} << 20;
    qsizetype stop_ = -1; // -1: the reading goes to the end
    qsizetype ended_ = -1;

    // The name that came after each name last time (and first in a record):
    // records of one log mostly repeat their fields in the same order, a
    // field more or less aside, and comparing a few bytes beats looking the
    // name up.
    struct KnownName {
        std::array<char, 24> bytes;
        qsizetype size = -1; // -1: nothing known here
        quint32 id = 0;
    };
    // The last two names seen at a place: a field some records have and
    // others lack (MODE, say) then costs no full reading either way.
    struct KnownPlace {
        std::array<KnownName, 2> names;
    };
    std::vector<KnownPlace> known_;
    size_t place_ = 0; // the last field's name number + 1; 0 at a record's start
};

} // namespace ravenquay
