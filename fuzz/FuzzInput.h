#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

namespace ravenquay {

// Takes a fuzzer's bytes apart: small numbers from the front, pieces after them.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)) {}

    // The next byte, 0 once the bytes are used up.
    std::uint8_t byte() {
        if (rest_.isEmpty())
            return 0;
        const auto b = static_cast<std::uint8_t>(rest_.front());
        rest_ = rest_.sliced(1);
        return b;
    }
    // The next n bytes, fewer at the end.
    QByteArrayView take(qsizetype n) {
        const QByteArrayView piece = rest_.first(qMin(n, rest_.size()));
        rest_ = rest_.sliced(piece.size());
        return piece;
    }
    QByteArrayView rest() const { return rest_; }

private:
    QByteArrayView rest_;
};

} // namespace ravenquay
