// Adif3Exchanges: both sides' exchange of a QSO line written as the ADIF 3 fields that hold them.
#pragma once

#include "Adif3Record.h"
#include "ContestTable.h"
#include "ConversionReport.h"
#include "QsoTokenLayout.h"

#include <QString>
#include <QStringView>

#include <span>

namespace ravenquay {

// Both sides' exchange of a QSO line as ADIF 3 fields. For a contest of the
// table, each side's template tokens fill ADIF's own fields (RST_SENT, STX,
// CQZ, STATE, ARRL_SECT ...) and the whole exchanges stay in STX_STRING and
// SRX_STRING; a side that fits no alternative is reported and the line gets
// no typed field. Outside the table, a leading report goes to RST_SENT and
// RST_RCVD, the rest to STX_STRING/SRX_STRING (STX/SRX when it is one whole
// number, MY_GRIDSQUARE/GRIDSQUARE when it holds a locator). In listener mode
// the heard station's exchange is the one received.
class Adif3Exchanges {
public:
    // Which of the station's fields a line's exchange wrote itself.
    struct Written {
        bool myName = false;
        bool myGrid = false;
    };

    // contest: the table's row of the log's contest, or null; contestName: the
    // contest as the log names it, for the warnings. What does not fit goes to
    // report when there is one. contestName and report must outlive this.
    Adif3Exchanges(const Contest* contest, const QString& contestName, bool listener,
                   ConversionReport* report);

    // The exchange fields of the line laid out in layout (QSO line number line)
    // into record.
    Written put(const QsoTokenLayout& layout, qint64 line, Adif3Record& record) {
        Written written;
        if (contest_)
            putContestExchanges(layout, line, record, written);
        else
            putExchanges(layout, record, written);
        return written;
    }

private:
    void putExchanges(const QsoTokenLayout& layout, Adif3Record& record, Written& written);
    void putContestExchanges(const QsoTokenLayout& layout, qint64 line, Adif3Record& record,
                             Written& written);
    void putTyped(const ExchangeTemplate& kinds, std::span<const QStringView> tokens, bool mine,
                  Adif3Record& record, Written& written);
    void warn(qint64 line, QString text);

    const Contest* contest_;
    const QString& contestName_;
    bool listener_;
    ConversionReport* report_;
    QString sentText_;
    QString receivedText_;
};

} // namespace ravenquay
