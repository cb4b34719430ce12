// SentValueCheck: the rules of the sent exchange across lines: serials that
// increase, values a station keeps.
#include "SentValueCheck.h"

#include "CheckWords.h"
#include "HeaderCheck.h"
#include "TokenKind.h"

namespace ravenquay {

SentValueCheck::SentValueCheck(const HeaderCheck& header, SeenBands& bands, CheckReport& report)
    : multiOp_(header.multiOp()), bands_(bands), report_(report) {}

void SentValueCheck::take(const CheckBlock& block) {
    for (const QsoFacts& fact : block.facts) {
        // Without a call the line is left out whole, so its serial neither is checked nor becomes
        // the one the next is compared with.
        if (!fact.qso || fact.call.isEmpty())
            continue;
        for (const ValueFact& value : block.valuesOf(fact)) {
            if (!value.sent)
                continue;
            // Serials are compared with the one before, other kinds with the first of their kind.
            // indexOf() adds a band not seen yet, so the SeenBands list shared by reference may
            // grow here.
            if (value.kind == TokenKind::Serial)
                checkSerial(TokenKinds::number(value.text),
                            fact.band ? bands_.indexOf(*fact.band) : -1, fact.transmitter,
                            fact.line);
            else
                checkSentStays(value.kind, value.text, fact.line);
        }
    }
}

void SentValueCheck::checkSentStays(TokenKind kind, QStringView value, qint64 number) {
    // One entry for each kind, indexed by the enum's number, which must stay below the array's 32.
    Seen& seen = sentValues_[static_cast<size_t>(kind)];
    if (seen.line == 0) {
        // Set once and kept: for values A, B, A only the middle line is reported, for A, B, B both
        // later ones.
        seen = {value.toString().toUpper(), number};
    } else if (value.compare(seen.value, Qt::CaseInsensitive) != 0) {
        report_.add(CheckRule::SentChanges, number, [kind, &seen, value] {
            return QStringLiteral("the sent %1 changes from %2 (line %3) to %4")
                .arg(CheckWords::kind(kind), seen.value)
                .arg(seen.line)
                .arg(value);
        });
    }
}

void SentValueCheck::checkSerial(int serial, int band, QStringView transmitter, qint64 number) {
    // A multi-operator entry counts its serials a transmitter and a band at a time.
    Serial* last = &serial_;
    if (multiOp_) {
        const QString key = transmitter.toString() + u' ' + QString::number(band);
        last = &serials_[key];
    }
    if (last->line > 0 && serial <= last->value) {
        // A copy, because *last is overwritten below. That happens after a finding too: of 5, 3, 4
        // only the 3 is reported, since 4 is above 3. An equal serial counts as not increasing.
        const Serial seen = *last;
        report_.add(CheckRule::SerialNotIncreasing, number, [serial, seen] {
            return QStringLiteral("sent serial %1 does not increase on line %2's %3")
                .arg(serial)
                .arg(seen.line)
                .arg(seen.value);
        });
    }
    *last = {serial, number};
}

} // namespace ravenquay
