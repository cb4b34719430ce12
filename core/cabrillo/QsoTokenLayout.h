// QsoTokenLayout: a QSO line cut into its columns and the two sides of the contact.
#pragma once

#include <QStringView>
#include <QVarLengthArray>

#include <span>

namespace ravenquay {

// A QSO line cut at any white space into frequency, mode, date, time and
// then the two sides of the contact: the sent call and exchange, the received
// call and exchange, and a transmitter number in multi-transmitter logs. Both
// sides of a Cabrillo QSO line exchange the same number of tokens (or, for a
// contest whose exchanges are known, the numbers its template gives). Where
// the count fits, the token it puts at the received call's place is the call
// whatever its shape (WB8, KCX1IGU), unless it plainly is none: a number, a
// report, a locator, a word without a digit. Where the count does not fit, the
// received call is the call-shaped token nearest to where the count puts it.
// The views point into the line.
class QsoTokenLayout {
public:
    // Lays out line (the text after its first ':'). With reference, a canton
    // or IOTA reference may close the sent exchange without a counterpart on
    // the received side.
    void lay(QStringView line, bool reference);

    // The exchange lengths of a contest's template: the sent side's and the
    // received side's.
    struct SideCounts {
        qsizetype sent = 0;
        qsizetype received = 0;
    };
    // Lays out line with the template's counts deciding first: the first pair
    // that the line's count fits (with a transmitter number or without) and
    // that puts something that may be a call at the received call's place,
    // one shaped like a call preferred. Without such a pair, as lay above.
    void lay(QStringView line, bool reference, std::span<const SideCounts> counts);

    // A token that cannot be a call sign: no letter or no digit, a signal
    // report or a locator.
    static bool isPlainlyNoCall(QStringView token) noexcept;

    // The frequency column as lay reads it: the first token after the tag.
    static QStringView frequencyColumn(QStringView line);

    QStringView frequency() const { return token(0); }
    QStringView mode() const { return token(1); }
    QStringView date() const { return token(2); }
    QStringView time() const { return token(3); }
    QStringView sentCall() const { return token(kFirstCall); }
    std::span<const QStringView> sentExchange() const { return span(sentFrom_, sentCount_); }
    QStringView receivedCall() const { return received_ < 0 ? QStringView() : token(received_); }
    std::span<const QStringView> receivedExchange() const {
        return span(receivedFrom_, receivedCount_);
    }
    QStringView transmitter() const {
        return transmitter_ < 0 ? QStringView() : token(transmitter_);
    }

private:
    static constexpr qsizetype kFirstCall = 4;

    QStringView token(qsizetype i) const { return i < tokens_.size() ? tokens_[i] : QStringView(); }
    std::span<const QStringView> span(qsizetype from, qsizetype count) const {
        return count <= 0 ? std::span<const QStringView>()
                          : std::span<const QStringView>(tokens_.data() + from,
                                                         static_cast<size_t>(count));
    }
    qsizetype findReceivedCall(bool reference) const;
    void split(QStringView line);
    void layTokens(bool reference);
    bool layCounted(std::span<const SideCounts> counts);

    QVarLengthArray<QStringView, 24> tokens_;
    qsizetype sentFrom_ = 0;
    qsizetype sentCount_ = 0;
    qsizetype received_ = -1;
    qsizetype receivedFrom_ = 0;
    qsizetype receivedCount_ = 0;
    qsizetype transmitter_ = -1;
};

} // namespace ravenquay
