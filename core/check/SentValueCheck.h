// SentValueCheck: the rules of the sent exchange across lines.
#pragma once

#include "CheckBlock.h"
#include "CheckReport.h"
#include "SeenBands.h"
#include "TokenKind.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <array>

namespace ravenquay {

class HeaderCheck;

// The sent exchange in log order: serials that do not increase (a
// multi-operator entry's a transmitter and a band at a time), and values of
// a kind a station keeps that change from the first.
class SentValueCheck {
public:
    // header: after its first pass. bands and report must outlive the check.
    SentValueCheck(const HeaderCheck& header, SeenBands& bands, CheckReport& report);

    // The QSO lines of block, in log order after those of the blocks before.
    void take(const CheckBlock& block);

private:
    struct Seen {
        QString value;
        qint64 line = 0;
    };
    struct Serial {
        int value = 0;
        qint64 line = 0;
    };

    // A sent value of a kind the station keeps, against the first.
    void checkSentStays(TokenKind kind, QStringView value, qint64 number);
    // band: its index in SeenBands, -1 for none.
    void checkSerial(int serial, int band, QStringView transmitter, qint64 number);

    bool multiOp_;
    SeenBands& bands_;
    CheckReport& report_;
    std::array<Seen, 32> sentValues_{};
    Serial serial_;
    QHash<QString, Serial> serials_;
};

} // namespace ravenquay
