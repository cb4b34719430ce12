#include "QsoLineWriter.h"

namespace ravenquay {

namespace {

constexpr qsizetype kFrequencyWidth = 5;
constexpr qsizetype kCallWidth = 13;

void pad(QString& out, QStringView value, qsizetype width) {
    out.append(value);
    for (qsizetype i = value.size(); i < width; ++i)
        out.append(u' ');
}

void appendSide(QString& out, QStringView call, std::span<const QString> tokens,
                std::span<const TokenKind> kinds) {
    out.append(u' ');
    pad(out, call, kCallWidth);
    for (size_t i = 0; i < tokens.size(); ++i) {
        out.append(u' ');
        qsizetype width = i < kinds.size() ? QsoLineWriter::width(kinds[i]) : 0;
        // Sweepstakes' template gives its serial four columns before the precedence.
        if (i + 1 < kinds.size() && kinds[i] == TokenKind::Serial &&
            kinds[i + 1] == TokenKind::Precedence)
            width = 4;
        pad(out, tokens[i], width);
    }
}

} // namespace

qsizetype QsoLineWriter::width(TokenKind kind) noexcept {
    switch (kind) {
    case TokenKind::Report:
        return 3;
    case TokenKind::Precedence:
        return 1;
    case TokenKind::Check:
        return 2;
    default:
        return 6;
    }
}

void QsoLineWriter::append(const CabrilloQso& qso, QString& out) {
    const qsizetype start = out.size();
    out.append(qso.xQso ? QStringView(u"X-QSO: ") : QStringView(u"QSO: "));
    for (qsizetype i = qso.frequency.size(); i < kFrequencyWidth; ++i)
        out.append(u' ');
    out.append(qso.frequency);
    out.append(u' ');
    pad(out, qso.mode, 2);
    out.append(u' ');
    out.append(qso.date);
    out.append(u' ');
    out.append(qso.time);
    appendSide(out, qso.sentCall, qso.sent, qso.sentKinds);
    appendSide(out, qso.receivedCall, qso.received, qso.receivedKinds);
    qsizetype end = out.size();
    while (end > start && out.at(end - 1) == u' ')
        --end;
    out.truncate(end);
}

QString QsoLineWriter::line(const CabrilloQso& qso) {
    QString out;
    append(qso, out);
    return out;
}

} // namespace ravenquay
