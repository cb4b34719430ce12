// QsoTokenLayout: the cut of a line's tokens, the sides sized by the contest's exchange lengths.
#include "QsoTokenLayout.h"

#include "ExchangeShapes.h"
#include "Text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ravenquay {

namespace {

bool isSeparator(QChar c) noexcept {
    return c.unicode() <= 32 || (c.unicode() >= 0x80 && c.isSpace());
}

#if defined(__SSE2__)
// The tokens of an ASCII text into tokens, 64 units at a time: a mask of the
// separators, from eight units per step, gives where tokens start and end.
// Returns false, having added what it found so far, at the first unit that is
// not ASCII: the caller splits such a text unit by unit.
template <typename Add> bool splitAscii(const QChar* begin, qsizetype size, Add add) {
    const __m128i aboveAscii = _mm_set1_epi16(0x7F);
    const __m128i space = _mm_set1_epi16(33);
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t carried = 0; // 1 when a token runs on from the previous block
    qsizetype from = -1;       // where the current token started
    for (qsizetype base = 0; base < size; base += 64) {
        const qsizetype n = std::min<qsizetype>(64, size - base);
        std::uint64_t separators = n < 64 ? ~std::uint64_t(0) << n : 0;
        for (qsizetype c = 0; c < n; c += 8) {
            __m128i x;
            if (c + 8 <= n) {
                x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + base + c));
            } else {
                // The end of the text, padded with spaces.
                char16_t units[8] = {u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' '};
                for (qsizetype i = c; i < n; ++i)
                    units[i - c] = begin[base + i].unicode();
                x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
            }
            if (_mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpgt_epi16(x, aboveAscii), _mm_cmplt_epi16(x, zero))) != 0)
                return false;
            const auto bits = static_cast<std::uint64_t>(
                _mm_movemask_epi8(_mm_packs_epi16(_mm_cmplt_epi16(x, space), zero)) & 0xFF);
            separators |= bits << c;
        }
        const std::uint64_t inToken = ~separators;
        const std::uint64_t before = (inToken << 1) | carried;
        std::uint64_t starts = inToken & ~before;
        std::uint64_t ends = separators & before;
        for (;;) {
            if (from < 0) {
                if (starts == 0)
                    break;
                from = base + std::countr_zero(starts);
                starts &= starts - 1;
            } else {
                if (ends == 0)
                    break;
                const qsizetype end = base + std::countr_zero(ends);
                ends &= ends - 1;
                add(begin + from, end - from);
                from = -1;
            }
        }
        carried = inToken >> 63;
    }
    if (from >= 0)
        add(begin + from, size - from);
    return true;
}
#endif

QStringView afterTag(QStringView line) {
    const qsizetype colon = text::indexOf(line, u':');
    return colon < 0 ? line : line.sliced(colon + 1);
}

} // namespace

QStringView QsoTokenLayout::frequencyColumn(QStringView line) {
    const QStringView r = afterTag(line);
    qsizetype i = 0;
    while (i < r.size() && isSeparator(r[i]))
        ++i;
    const qsizetype from = i;
    while (i < r.size() && !isSeparator(r[i]))
        ++i;
    return r.sliced(from, i - from);
}

bool QsoTokenLayout::isPlainlyNoCall(QStringView token) noexcept {
    bool letter = false;
    bool digit = false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        digit = digit || (u >= u'0' && u <= u'9');
        letter = letter || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    }
    return !letter || !digit || ExchangeShapes::isReport(token) || ExchangeShapes::isLocator(token);
}

void QsoTokenLayout::lay(QStringView line, bool reference, std::span<const SideCounts> counts) {
    split(line);
    if (!layCounted(counts))
        layTokens(reference);
}

bool QsoTokenLayout::layCounted(std::span<const SideCounts> counts) {
    const qsizetype n = tokens_.size() - kFirstCall;
    const SideCounts* chosen = nullptr;
    bool withTransmitter = false;
    bool shaped = false;
    for (const SideCounts& c : counts) {
        const qsizetype total = 2 + c.sent + c.received;
        const bool transmitter = n == total + 1 && ExchangeShapes::isTransmitter(tokens_.back());
        if (n != total && !transmitter)
            continue;
        const QStringView call = tokens_[kFirstCall + 1 + c.sent];
        if (isPlainlyNoCall(call))
            continue;
        const bool callShaped = ExchangeShapes::isCall(call);
        if (!chosen || (callShaped && !shaped)) {
            chosen = &c;
            withTransmitter = transmitter;
            shaped = callShaped;
        }
        if (shaped)
            break;
    }
    if (!chosen)
        return false;
    sentFrom_ = kFirstCall + 1;
    sentCount_ = chosen->sent;
    received_ = kFirstCall + 1 + chosen->sent;
    receivedFrom_ = received_ + 1;
    receivedCount_ = chosen->received;
    transmitter_ = withTransmitter ? tokens_.size() - 1 : -1;
    return true;
}

void QsoTokenLayout::split(QStringView line) {
    tokens_.clear();
    const QStringView r = afterTag(line);
    const QChar* const begin = r.data();
    const qsizetype size = r.size();
#if defined(__SSE2__)
    if (splitAscii(begin, size, [this](const QChar* token, qsizetype n) {
            tokens_.append(QStringView(token, n));
        }))
        return;
    tokens_.clear();
#endif
    for (qsizetype i = 0; i < size;) {
        while (i < size && isSeparator(begin[i]))
            ++i;
        const qsizetype from = i;
        while (i < size && !isSeparator(begin[i]))
            ++i;
        if (i > from)
            tokens_.append(QStringView(begin + from, i - from));
    }
}

void QsoTokenLayout::lay(QStringView line, bool reference) {
    split(line);
    layTokens(reference);
}

void QsoTokenLayout::layTokens(bool reference) {
    sentFrom_ = kFirstCall + 1;
    sentCount_ = 0;
    received_ = -1;
    receivedFrom_ = 0;
    receivedCount_ = 0;
    transmitter_ = -1;
    const qsizetype n = tokens_.size() - kFirstCall; // the sides' tokens
    if (n <= 1) {
        sentCount_ = 0;
        return;
    }
    const qsizetype r0 = findReceivedCall(reference);
    if (r0 < 0) {
        // No call to split at: all of it is the sent exchange.
        sentCount_ = n - 1;
        return;
    }
    received_ = kFirstCall + r0;
    const qsizetype sent = r0 - 1;
    const qsizetype after = n - r0 - 1;
    sentCount_ = sent;
    receivedFrom_ = received_ + 1;
    receivedCount_ = after;
    const QStringView last = tokens_.back();
    const bool referenceSent =
        reference && sent >= 1 && ExchangeShapes::isReference(tokens_[received_ - 1]);
    if (after == sent + 1 && ExchangeShapes::isTransmitter(last)) {
        receivedCount_ = sent;
        transmitter_ = tokens_.size() - 1;
    } else if (after == sent && referenceSent && !ExchangeShapes::isReference(last) &&
               ExchangeShapes::isTransmitter(last)) {
        // The reference has no counterpart: the extra token is the transmitter.
        receivedCount_ = sent - 1;
        transmitter_ = tokens_.size() - 1;
    }
}

// The received call's index among the sides' tokens (the sent call is 0), -1
// when the line holds no call-shaped token besides the sent call.
qsizetype QsoTokenLayout::findReceivedCall(bool reference) const {
    const qsizetype n = tokens_.size() - kFirstCall;
    const auto side = [this](qsizetype i) { return tokens_[kFirstCall + i]; };
    // n = 2 + 2k, or 3 + 2k with the transmitter: the call follows k tokens.
    const qsizetype counted = 1 + (n - 2) / 2;
    if (ExchangeShapes::isCall(side(counted)))
        return counted;
    // 3 + 2k with a reference closing the sent side.
    if (reference && n % 2 == 1 && counted + 1 < n && ExchangeShapes::isReference(side(counted)) &&
        ExchangeShapes::isCall(side(counted + 1)))
        return counted + 1;
    // The count fits: the token there is the call unless it plainly is none.
    const bool fits = n % 2 == 0 || ExchangeShapes::isTransmitter(tokens_.back());
    if (fits && !isPlainlyNoCall(side(counted)))
        return counted;
    // A token is missing: the call-shaped token nearest to the counted place,
    // a locator-shaped one only when nothing else is call-shaped.
    for (const bool strict : {true, false}) {
        qsizetype best = -1;
        for (qsizetype i = 1; i < n; ++i) {
            if (!ExchangeShapes::isCall(side(i), strict))
                continue;
            if (best < 0 || std::abs(i - counted) < std::abs(best - counted))
                best = i;
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

} // namespace ravenquay
