// AdifRecordStream: the fields a consumer wants decoded, one record at a time.
#include "AdifRecordStream.h"

#include "AdifLog.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ravenquay {

AdifRecordStream::AdifRecordStream(std::span<const QStringView> wanted, Consumer& consumer)
    : consumer_(consumer), wanted_(static_cast<qsizetype>(wanted.size())), raw_(wanted.size()),
      seen_(wanted.size(), 0), values_(wanted.size()) {
    // The wanted names come first: their numbers are their places in wanted.
    for (const QStringView name : wanted)
        names_.intern(name);
    Q_ASSERT(names_.size() == wanted_); // no name twice
}

QString AdifRecordStream::place(qint64 line) const {
    if (inHeader())
        return QStringLiteral("header (line %1)").arg(line);
    return QStringLiteral("record %1 (line %2)").arg(records_ + 1).arg(line);
}

void AdifRecordStream::startPending(qint64 offset, qint64 line) noexcept {
    pendingOffset_ = offset;
    pendingLine_ = line;
}

void AdifRecordStream::clearPending() {
    pending_ = 0;
    wantedBytes_ = 0;
    for (const qint32 i : present_) {
        seen_[static_cast<size_t>(i)] = 0;
        values_[static_cast<size_t>(i)] = {};
    }
    present_.clear();
    ready_ = false;
}

namespace {

// Widens the bytes to out while they are ASCII; false at the first that is
// not (out then holds part of them). With SSE2 sixteen bytes at a time: this
// and the ADI reader's count of line breaks without it make the 1M row take
// 1.5 times as long.
bool widenAscii(const unsigned char* in, qsizetype n, char16_t* out) noexcept {
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < n; ++i) {
        if (in[i] >= 0x80)
            return false;
        out[i] = in[i];
    }
    return true;
}

} // namespace

void AdifRecordStream::decodeAll() const {
    if (present_.empty()) {
        ready_ = true;
        return;
    }
    // A UTF-8 record in ASCII, as most are, is widened in one go from its
    // first wanted value to the end of its last, the values then lying in it
    // where they lie in the bytes; a record whose fields between them are far
    // bigger than the values is not.
    if (decoder_->isUtf8()) {
        const char* const first = spanStart_;
        const qsizetype span = spanEnd_ - spanStart_;
        constexpr qsizetype kSlack = 4096;
        if (span <= 4 * wantedBytes_ + kSlack) {
            if (decoded_.size() < span + 1)
                decoded_.resize(span + 1);
            auto* out = reinterpret_cast<char16_t*>(decoded_.data());
            if (widenAscii(reinterpret_cast<const unsigned char*>(first), span, out)) {
                for (const qint32 i : present_) {
                    const QByteArrayView raw = raw_[static_cast<size_t>(i)];
                    values_[static_cast<size_t>(i)] =
                        QStringView(out + (raw.data() - first), raw.size());
                }
                ready_ = true;
                return;
            }
        }
    }
    qsizetype room = 1;
    for (const qint32 i : present_)
        room += decoder_->requiredSpace(raw_[static_cast<size_t>(i)].size());
    // Room for every value first: the views taken below stay put.
    if (decoded_.size() < room)
        decoded_.resize(room);
    char16_t* out = reinterpret_cast<char16_t*>(decoded_.data());
    for (const qint32 i : present_) {
        char16_t* const start = out;
        out = decoder_->decode(raw_[static_cast<size_t>(i)], out);
        values_[static_cast<size_t>(i)] = QStringView(start, out - start);
    }
    ready_ = true;
}

void AdifRecordStream::closeRecord() {
    if (pending_ == 0)
        return; // <EOR><EOR>: no record
    ++records_;
    line_ = pendingLine_;
    offset_ = pendingOffset_;
    consumer_.record(*this);
    clearPending();
}

void AdifRecordStream::closeHeader() {
    // The first header describes the log, a later one (two files joined) the
    // file it came from: neither is a record.
    headerClosed_ = true;
    clearPending();
}

void AdifRecordStream::replay(const AdifLog& log) {
    std::vector<qsizetype> ids(static_cast<size_t>(wanted_));
    for (qsizetype i = 0; i < wanted_; ++i)
        ids[static_cast<size_t>(i)] = log.fieldId(names_.name(static_cast<quint32>(i)));
    for (qsizetype r = 0; r < log.size(); ++r) {
        const AdifRecord record = log.record(r);
        for (size_t i = 0; i < ids.size(); ++i) {
            values_[i] = record.value(ids[i]);
            seen_[i] = !values_[i].isNull();
            if (seen_[i])
                present_.push_back(static_cast<qint32>(i));
        }
        ready_ = true;
        records_ = record.number();
        recordEnd_ = -1;
        line_ = record.line();
        consumer_.record(*this);
        clearPending();
    }
}

} // namespace ravenquay
