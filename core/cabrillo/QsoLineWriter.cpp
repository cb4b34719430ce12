// QsoLineWriter: a QSO line written from its values, into a string or straight into bytes.
#include "QsoLineWriter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ravenquay {

namespace {

constexpr qsizetype kFrequencyWidth = 5;
constexpr qsizetype kCallWidth = 13;
// What room() adds for the blanks written at once past a line's end.
constexpr qsizetype kSlack = 16;

// Writes straight into room made once per line: a line is many short pieces.
// Char is char16_t for a QString, char for bytes of printable ASCII.
template <typename Char> class Cursor {
public:
    explicit Cursor(Char* at) : at_(at) {}
    void put(QStringView value) {
        // Pieces of a few characters: a loop beats a call to copy them.
        const char16_t* in = value.utf16();
        for (qsizetype i = 0, n = value.size(); i < n; ++i)
            at_[i] = static_cast<Char>(in[i]);
        at_ += value.size();
    }
    void put(char16_t c) { *at_++ = static_cast<Char>(c); }
    void blanks(qsizetype n) {
        // A column's blanks are a few: sixteen written at once, those past
        // it overwritten by what follows or left in the slack room() adds.
        static constexpr std::array<Char, kSlack> kBlanks = [] {
            std::array<Char, kSlack> b{};
            b.fill(Char(' '));
            return b;
        }();
        if (n <= 0)
            return;
        if (n <= kSlack) {
            std::memcpy(at_, kBlanks.data(), sizeof kBlanks);
            at_ += n;
            return;
        }
        for (qsizetype i = 0; i < n; ++i)
            *at_++ = Char(' ');
    }
    void pad(QStringView value, qsizetype width) {
        put(value);
        blanks(width - value.size());
    }
    Char* at() const { return at_; }

private:
    Char* at_;
};

qsizetype sideRoom(QStringView call, std::span<const QStringView> tokens) {
    qsizetype n = 1 + std::max(call.size(), kCallWidth);
    for (const QStringView t : tokens)
        n += 1 + std::max<qsizetype>(t.size(), 6);
    return n;
}

template <typename Char>
void appendSide(Cursor<Char>& out, QStringView call, std::span<const QStringView> tokens,
                std::span<const TokenKind> kinds) {
    out.put(u' ');
    out.pad(call, kCallWidth);
    for (size_t i = 0; i < tokens.size(); ++i) {
        out.put(u' ');
        qsizetype width = i < kinds.size() ? QsoLineWriter::width(kinds[i]) : 0;
        // Sweepstakes' template gives its serial four columns before the precedence.
        if (i + 1 < kinds.size() && kinds[i] == TokenKind::Serial &&
            kinds[i + 1] == TokenKind::Precedence)
            width = 4;
        out.pad(tokens[i], width);
    }
}

// Writes the line from begin on, room() at most; returns its end, trailing
// blanks left out.
template <typename Char> Char* writeLine(const CabrilloQso& qso, Char* const begin) {
    Cursor<Char> c(begin);
    c.put(qso.xQso ? QStringView(u"X-QSO: ") : QStringView(u"QSO: "));
    c.blanks(kFrequencyWidth - qso.frequency.size());
    c.put(qso.frequency);
    c.put(u' ');
    c.pad(qso.mode, 2);
    c.put(u' ');
    c.put(qso.date);
    c.put(u' ');
    c.put(qso.time);
    appendSide(c, qso.sentCall, qso.sent, qso.sentKinds);
    appendSide(c, qso.receivedCall, qso.received, qso.receivedKinds);
    if (!qso.transmitter.isEmpty()) {
        c.put(u' ');
        c.put(qso.transmitter);
    }
    Char* end = c.at();
    while (end > begin && end[-1] == Char(' '))
        --end;
    return end;
}

} // namespace

qsizetype QsoLineWriter::room(const CabrilloQso& qso) noexcept {
    return 7 + std::max(qso.frequency.size(), kFrequencyWidth) + 1 +
           std::max<qsizetype>(qso.mode.size(), 2) + 1 + qso.date.size() + 1 + qso.time.size() +
           sideRoom(qso.sentCall, qso.sent) + sideRoom(qso.receivedCall, qso.received) + 1 +
           qso.transmitter.size() + kSlack;
}

void QsoLineWriter::append(const CabrilloQso& qso, QString& out) {
    const qsizetype start = out.size();
    out.resize(start + room(qso));
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data()) + start;
    out.truncate(start + (writeLine(qso, begin) - begin));
}

char* QsoLineWriter::write(const CabrilloQso& qso, char* out) noexcept {
    return writeLine(qso, out);
}

QString QsoLineWriter::line(const CabrilloQso& qso) {
    QString out;
    append(qso, out);
    return out;
}

} // namespace ravenquay
