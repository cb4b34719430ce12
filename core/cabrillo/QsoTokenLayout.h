#pragma once

#include <QStringView>
#include <QVarLengthArray>

#include <span>

namespace ravenquay {

// A QSO line cut at any white space into frequency, mode, date, time and
// then the two sides of the contact: the sent call and exchange, the received
// call and exchange, and a transmitter number in multi-transmitter logs. Both
// sides of a Cabrillo QSO line exchange the same number of tokens; where the
// count does not fit, the received call is the call-shaped token nearest to
// where the count puts it. The views point into the line.
class QsoTokenLayout {
public:
    // Lays out line (the text after its first ':'). With reference, a canton
    // or IOTA reference may close the sent exchange without a counterpart on
    // the received side.
    void lay(QStringView line, bool reference);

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

    QVarLengthArray<QStringView, 24> tokens_;
    qsizetype sentFrom_ = 0;
    qsizetype sentCount_ = 0;
    qsizetype received_ = -1;
    qsizetype receivedFrom_ = 0;
    qsizetype receivedCount_ = 0;
    qsizetype transmitter_ = -1;
};

} // namespace ravenquay
