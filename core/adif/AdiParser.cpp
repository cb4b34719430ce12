// AdiParser: the one pass over an ADI file's tags and values, with its line count and
// failures, for both builders.
#include "AdiParser.h"

#include "AdifLogBuilder.h"
#include "AdifRecordStream.h"
#include "Failure.h"
#include "Text.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

namespace ravenquay {

namespace {

constexpr bool isBlank(char c) noexcept {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

constexpr char upper(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool isWord(QByteArrayView name, const char* word) noexcept {
    const auto n = static_cast<qsizetype>(std::strlen(word));
    if (name.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (upper(name[i]) != word[i])
            return false;
    return true;
}

bool startsWithApp(QByteArrayView name) noexcept {
    return name.size() > 4 && isWord(name.first(4), "APP_");
}

// Printable ASCII, no blank: what a field name is made of.
bool isNameByte(char c) noexcept {
    return c > ' ' && c < 127;
}

// The line breaks in [p, end) as the panes count them: CR LF, a CR alone and
// an LF alone each end a line. afterCr: whether the byte before p is a CR;
// set to whether the last byte of the range is. With SSE2 sixteen bytes are
// looked at in one go: this and the record stream's widening of ASCII
// without it make the 1M row take 1.5 times as long.
qint64 countBreaks(const char* p, const char* end, bool& afterCr) noexcept {
    if (p == end)
        return 0;
    qint64 breaks = *p == '\r' || (*p == '\n' && !afterCr);
    afterCr = end[-1] == '\r';
    ++p; // from here on the byte before is at hand
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        // Up to 255 rounds of sixteen counted in bytes, then added up.
        __m128i counts = zero;
        const qsizetype rounds = std::min<qsizetype>((end - p) / 16, 255);
        for (qsizetype r = 0; r < rounds; ++r, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
            const __m128i ends =
                _mm_or_si128(_mm_cmpeq_epi8(v, cr),
                             _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf)));
            counts = _mm_sub_epi8(counts, ends);
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        breaks += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; p < end; ++p)
        breaks += *p == '\r' || (*p == '\n' && p[-1] != '\r');
    return breaks;
}

} // namespace

template <class Builder>
AdiParser<Builder>::AdiParser(QByteArrayView bytes, AdifValueDecoder& decoder, Builder& builder,
                              Release release)
    : data_(bytes.data()), size_(bytes.size()), decoder_(decoder), builder_(builder),
      release_(std::move(release)) {
    firstNul_ = size_;
    // ADIF: a file whose first character is '<' has no header.
    builder_.setHeaderText(size_ > 0 && data_[0] != '<');
    if constexpr (Builder::kLinesOnDemand)
        builder_.setLineSource([this](qsizetype pos) { return lineAt(pos); });
}

template <class Builder> AdiParser<Builder>::~AdiParser() {
    // Lines are counted from these bytes: no longer once they are gone.
    if constexpr (Builder::kLinesOnDemand)
        builder_.setLineSource({});
}

template <class Builder> void AdiParser<Builder>::startRecord(qsizetype start) {
    pendingStart_ = start;
    if constexpr (Builder::kLinesOnDemand)
        builder_.startPending(start, -1);
    else
        builder_.startPending(start, lineAt(start));
}

// The bytes are searched a stretch ahead at a time, so that a big mapped file
// is read once, front to back, and pages already read can go.
template <class Builder> void AdiParser<Builder>::searchAhead(qsizetype pos) noexcept {
    constexpr qsizetype kStretch = qsizetype{64} << 10; // ahead in the cache, not past it
    const qsizetype to = std::min(size_, std::max(pos, nulChecked_ + kStretch));
    const void* nul = std::memchr(data_ + nulChecked_, 0, static_cast<size_t>(to - nulChecked_));
    if (nul) {
        firstNul_ = static_cast<const char*>(nul) - data_;
        nulChecked_ = size_;
    } else {
        // The stretch is at hand: its line breaks cost little now.
        markedBreaks_ += countBreaks(data_ + nulChecked_, data_ + to, markedAfterCr_);
        constexpr size_t kMarksKept = 64;
        if (marks_.size() == kMarksKept)
            marks_.pop_front();
        marks_.push_back({to, markedBreaks_, markedAfterCr_});
        nulChecked_ = to;
    }
}

template <class Builder> qint64 AdiParser<Builder>::lineAt(qsizetype pos) noexcept {
    if (pos == counted_)
        return line_;
    if (pos < counted_) {
        // A place passed already: the record stream asks for a record's line
        // only at its end, when a tag inside it that is no field's may have
        // been placed. Counted back from there, the count going on as it was.
        bool afterCr = pos > 0 && data_[pos - 1] == '\r';
        return line_ - countBreaks(data_ + pos, data_ + counted_, afterCr);
    }
    // From the latest stretch end at or before pos, when that is further on.
    while (!marks_.empty() && marks_.front().pos <= pos) {
        if (marks_.front().pos > counted_) {
            counted_ = marks_.front().pos;
            line_ = marks_.front().breaks + 1;
            afterCr_ = marks_.front().afterCr;
        }
        marks_.pop_front();
    }
    line_ += countBreaks(data_ + counted_, data_ + pos, afterCr_);
    counted_ = pos;
    return line_;
}

template <class Builder> QString AdiParser<Builder>::shown(QByteArrayView bytes) const {
    const qsizetype start = bytes.data() - data_;
    return shown(start, start + bytes.size());
}

template <class Builder> QString AdiParser<Builder>::shown(qsizetype start, qsizetype end) const {
    constexpr qsizetype kMaxShown = 40;
    QString text;
    for (qsizetype i = start; i < end && i < start + kMaxShown; ++i) {
        const char c = data_[i];
        text.append(c >= ' ' && c < 127 ? QChar(QLatin1Char(c)) : QChar(u'?'));
    }
    if (end - start > kMaxShown)
        text.append(QStringLiteral("..."));
    return text;
}

template <class Builder> void AdiParser<Builder>::fail(qsizetype pos, const QString& text) {
    const qint64 line = lineAt(pos);
    if (!seenAdif_)
        throw Failure(QStringLiteral("Not an ADIF file: line %1: %2").arg(line).arg(text));
    throw Failure(builder_.place(line) + QStringLiteral(": ") + text);
}

template <class Builder>
inline bool AdiParser<Builder>::readKnownTag(qsizetype start, Tag& tag) const noexcept {
    if (place_ >= known_.size())
        return false;
    const KnownName* known = nullptr;
    for (const KnownName& k : known_[place_].names) {
        const qsizetype colon = start + 1 + k.size;
        if (k.size > 0 && colon + 2 < size_ && data_[colon] == ':' &&
            text::sameBytes(data_ + start + 1, k.bytes.data(), k.size)) {
            known = &k;
            break;
        }
    }
    if (!known)
        return false;
    const KnownName& k = *known;
    const qsizetype colon = start + 1 + k.size;
    // At most twelve digits: more are left to the full reading.
    constexpr qsizetype kMaxDigits = 12;
    const qsizetype digits = colon + 1;
    const qsizetype digitsEnd = std::min(size_, digits + kMaxDigits);
    qsizetype j = digits;
    qint64 length = 0;
    for (; j < digitsEnd && static_cast<unsigned char>(data_[j] - '0') < 10; ++j)
        length = length * 10 + (data_[j] - '0');
    if (j == digits || j >= size_)
        return false;
    char16_t type = 0;
    qsizetype close = j;
    if (data_[j] == ':' && j + 2 < size_ && data_[j + 2] == '>') {
        const char t = upper(data_[j + 1]);
        if (t < 'A' || t > 'Z')
            return false;
        type = static_cast<char16_t>(t);
        close = j + 2;
    }
    if (data_[close] != '>')
        return false;
    tag.start = start;
    tag.end = close;
    tag.name = QByteArrayView(data_ + start + 1, k.size);
    tag.digits = QByteArrayView(data_ + digits, j - digits);
    tag.length = length;
    tag.type = type;
    tag.knownId = k.id;
    return true;
}

template <class Builder> inline qsizetype AdiParser<Builder>::readKnownField(qsizetype start) {
    Tag tag;
    if (!readKnownTag(start, tag) || tag.length > size_ - (tag.end + 1))
        return -1;
    const qsizetype value = tag.end + 1;
    const qsizetype end = value + static_cast<qsizetype>(tag.length);
    // The value ends at the next tag, or at the end: else the full reading
    // decides where it ends.
    if (end < size_ && data_[end] != '<' && decoder_.isUtf8()) {
        qsizetype next = end;
        while (next < size_ && (data_[next] == '\r' || data_[next] == '\n'))
            ++next;
        if (next < size_ && data_[next] != '<')
            return -1;
    }
    if (nulBefore(end))
        return -1;
    seenAdif_ = true;
    if (builder_.pendingFields() == 0)
        startRecord(start);
    const auto id = static_cast<quint32>(tag.knownId);
    place_ = static_cast<size_t>(id) + 1;
    builder_.addField(id, tag.type, QByteArrayView(data_ + value, end - value), decoder_);
    return end;
}

template <class Builder>
typename AdiParser<Builder>::Tag AdiParser<Builder>::readTag(qsizetype start) {
    Tag tag;
    if (readKnownTag(start, tag))
        return tag;
    tag.start = start;
    qsizetype i = start + 1;
    qsizetype colonAt = -1; // the first ':' inside, noted on the way
    for (; i < size_; ++i) {
        const char c = data_[i];
        if (c == '>' || c == '<')
            break;
        if (c == ':' && colonAt < 0)
            colonAt = i;
    }
    if (i == size_ || data_[i] == '<')
        fail(start, QStringLiteral("the tag \"%1\" is not closed").arg(shown(start, i)));
    tag.end = i;

    const QByteArrayView inside(data_ + start + 1, i - start - 1);
    const qsizetype colon = colonAt < 0 ? -1 : colonAt - (start + 1);
    if (colon < 0) {
        tag.name = inside;
        return tag;
    }
    const auto malformed = [&] {
        fail(start, QStringLiteral("\"%1\" is no ADIF tag").arg(shown(start, i + 1)));
    };
    tag.name = inside.first(colon);
    tag.stray = tag.name.isEmpty() || !std::all_of(tag.name.begin(), tag.name.end(), isNameByte);
    qsizetype k = colon + 1;
    qint64 length = 0;
    const qsizetype digits = k;
    for (; k < inside.size() && inside[k] >= '0' && inside[k] <= '9'; ++k) {
        // Past the file's size the exact number no longer matters.
        if (length <= size_)
            length = length * 10 + (inside[k] - '0');
    }
    if (k == digits)
        malformed();
    tag.digits = inside.sliced(digits, k - digits);
    if (k < inside.size()) {
        // ":D", a type indicator: one letter, or none at all.
        if (inside[k] != ':' || inside.size() - k > 2)
            malformed();
        if (inside.size() - k == 2) {
            const char t = upper(inside[k + 1]);
            if (t < 'A' || t > 'Z')
                malformed();
            tag.type = static_cast<char16_t>(t);
        }
    }
    tag.length = length;
    return tag;
}

// What follows pos is the next tag, after blanks at most, or the end.
template <class Builder> bool AdiParser<Builder>::endsField(qsizetype pos) const noexcept {
    while (pos < size_ && isBlank(data_[pos]))
        ++pos;
    return pos == size_ || data_[pos] == '<';
}

// The position after count UTF-8 characters from start; -1 past the end.
template <class Builder>
qsizetype AdiParser<Builder>::afterCharacters(qsizetype start, qint64 count) const noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(data_);
    qsizetype i = start;
    for (qint64 seen = 0; seen < count; ++seen) {
        if (i >= size_)
            return -1;
        ++i;
        while (i < size_ && (s[i] & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

template <class Builder> qsizetype AdiParser<Builder>::valueEnd(const Tag& tag) {
    const qsizetype start = tag.end + 1;
    if (tag.length > size_ - start)
        fail(tag.start, QStringLiteral("the length %1 of %2 runs past the end of the file")
                            .arg(shown(tag.digits), shown(tag.name).toUpper()));
    const qsizetype bytesEnd = start + static_cast<qsizetype>(tag.length);
    if (!decoder_.isUtf8() || endsField(bytesEnd))
        return bytesEnd;
    const qsizetype charactersEnd = afterCharacters(start, tag.length);
    if (charactersEnd > bytesEnd && endsField(charactersEnd)) {
        builder_.countCharacterLength();
        return charactersEnd;
    }
    // Neither ends at a tag: ADIF ignores the text after the value, as long
    // as no character is cut in two.
    const bool cut =
        bytesEnd < size_ && (static_cast<unsigned char>(data_[bytesEnd]) & 0xC0) == 0x80;
    if (cut && charactersEnd > bytesEnd) {
        builder_.countCharacterLength();
        return charactersEnd;
    }
    return bytesEnd;
}

template <class Builder> void AdiParser<Builder>::addField(const Tag& tag, qsizetype end) {
    if (builder_.pendingFields() == 0)
        startRecord(tag.start);
    const quint32 id = nameId(tag);
    const qsizetype start = tag.end + 1;
    builder_.addField(id, tag.type, QByteArrayView(data_ + start, end - start), decoder_);
}

template <class Builder> quint32 AdiParser<Builder>::nameId(const Tag& tag) {
    const size_t place = place_;
    quint32 id = 0;
    if (tag.knownId >= 0) {
        id = static_cast<quint32>(tag.knownId);
    } else {
        id = builder_.names().intern(tag.name);
        if (id > AdifFieldNames::kMaxId)
            fail(tag.start,
                 QStringLiteral("more than %1 different field names").arg(AdifFieldNames::kMaxId));
        // Only the first few thousand names are remembered: enough for any
        // log, and a file of countless names cannot make this table grow.
        constexpr size_t kMaxPlaces = 4096;
        if (place < kMaxPlaces &&
            static_cast<size_t>(tag.name.size()) <= KnownName{}.bytes.size()) {
            if (place >= known_.size())
                known_.resize(place + 1);
            std::array<KnownName, 2>& names = known_[place].names;
            names[1] = names[0];
            KnownName& k = names[0];
            std::memcpy(k.bytes.data(), tag.name.data(), static_cast<size_t>(tag.name.size()));
            k.size = tag.name.size();
            k.id = id;
        }
    }
    place_ = static_cast<size_t>(id) + 1;
    return id;
}

// A builder that wants to know where each record's <EOR> lies is told first.
template <class Builder> void AdiParser<Builder>::closeRecordAt(qsizetype eor) {
    if constexpr (requires(Builder & b) { b.markRecordEnd(eor); })
        builder_.markRecordEnd(eor);
    builder_.closeRecord();
}

template <class Builder> void AdiParser<Builder>::endOfTag(const Tag& tag) {
    if (isWord(tag.name, "EOR")) {
        place_ = 0;
        closeRecordAt(tag.start);
        seenAdif_ = true;
        return;
    }
    if (isWord(tag.name, "EOH")) {
        place_ = 0;
        builder_.closeHeader();
        seenAdif_ = true;
        return;
    }
    // A tag without length carries no data: an application's mark (an end
    // of file) or text in the header. Elsewhere its value would be lost.
    if (builder_.inHeader() || startsWithApp(tag.name))
        return;
    fail(tag.start,
         QStringLiteral("the tag \"%1\" has no length").arg(shown(tag.start, tag.end + 1)));
}

template <class Builder> void AdiParser<Builder>::parse() {
    if (release_)
        release_(0);
    qsizetype pos = 0;
    while (pos < size_) {
        // Tags mostly follow one another, or a line break apart: look before
        // searching.
        qsizetype start = pos;
        if (start < size_ && data_[start] != '<') {
            while (start < size_ && (data_[start] == '\n' || data_[start] == '\r'))
                ++start;
            if (start < size_ && data_[start] != '<') {
                const void* found =
                    std::memchr(data_ + start, '<', static_cast<size_t>(size_ - start));
                start = found ? static_cast<const char*>(found) - data_ : size_;
            }
        }
        if (nulBefore(start))
            fail(firstNul_, QStringLiteral("binary data (a NUL byte) where text belongs"));
        if (start == size_)
            break;
        if (const qsizetype end = readKnownField(start); end >= 0) {
            pos = end;
            continue;
        }
        bool recordEnds = false;
        if (start + 5 <= size_ && upper(data_[start + 1]) == 'E' &&
            upper(data_[start + 2]) == 'O' && upper(data_[start + 3]) == 'R' &&
            data_[start + 4] == '>') {
            // <EOR>, as nearly every record ends, without the full reading.
            place_ = 0;
            closeRecordAt(start);
            seenAdif_ = true;
            pos = start + 5;
            recordEnds = true;
        } else {
            const Tag tag = readTag(start);
            // A name known at its place is a field's, never <EOR> or <EOH>.
            if (tag.knownId >= 0 ||
                !(tag.length < 0 || isWord(tag.name, "EOR") || isWord(tag.name, "EOH"))) {
                // A well-formed field tag: what follows is judged as ADIF.
                seenAdif_ = true;
                const qsizetype end = valueEnd(tag);
                if (nulBefore(end))
                    fail(firstNul_, QStringLiteral("binary data (a NUL byte) where text belongs"));
                if (tag.stray)
                    builder_.strayTag(lineAt(start), shown(start, tag.end + 1));
                else
                    addField(tag, end);
                pos = end;
                continue;
            }
            endOfTag(tag);
            pos = tag.end + 1;
            recordEnds = isWord(tag.name, "EOR");
        }
        if (recordEnds) {
            // Nothing before the record's end is read again but to count
            // lines from the last stretch's end (a message shows only the
            // tag at hand).
            constexpr qsizetype kKept = qsizetype{256} << 10;
            if (release_ && pos - released_ >= releaseStep_ + kKept) {
                released_ = pos - kKept;
                release_(released_);
            }
            if (stop_ >= 0 && pos >= stop_) {
                ended_ = pos;
                return;
            }
        }
    }
    ended_ = size_;
    if (!seenAdif_)
        throw Failure(size_ == 0 ? QStringLiteral("Not an ADIF file: it is empty")
                                 : QStringLiteral("Not an ADIF file: it holds no ADIF field"));
    if (builder_.pendingFields() > 0) {
        const qint64 line = lineAt(pendingStart_);
        throw Failure(builder_.place(line) +
                      (builder_.inHeader()
                           ? QStringLiteral(": the file ends before <EOH> or <EOR>")
                           : QStringLiteral(": the file ends before the record's <EOR>")));
    }
}

template class AdiParser<AdifLogBuilder>;
template class AdiParser<AdifRecordStream>;

} // namespace ravenquay
