#include "QsoTokenLayout.h"

#include "ExchangeShapes.h"
#include "Text.h"

#include <cstdlib>

namespace ravenquay {

namespace {

bool isSeparator(QChar c) noexcept {
    return c.unicode() <= 32 || (c.unicode() >= 0x80 && c.isSpace());
}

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
