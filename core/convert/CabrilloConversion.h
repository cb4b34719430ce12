#pragma once

#include "AdifLog.h"
#include "AdifRecord.h"
#include "AsciiTransliterator.h"
#include "ContestTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace ravenquay {

// ADIF records back to the QSO lines of a contest's Cabrillo template, by the
// contest table run backwards. Each side's exchange is the first of these to
// fit one of the contest's alternatives: the record's STX_STRING/SRX_STRING as
// written, the template's tokens from the typed fields (RST_SENT, STX, MY_CQ_ZONE
// ..., RST_RCVD, SRX, CQZ ...) with the string's tokens filling the gaps, then
// for the sent side the same two with the --sent text. Nothing is invented: a
// record that fits no template gets a problem in place of a line.
class CabrilloConversion {
public:
    struct Line {
        QString text;
        QString when; // yyyy-mm-dd hhmm, for the time order
        qsizetype record = 0;
    };
    struct Problem {
        qsizetype record = 0;
        QString text; // "record 3 (DL1ABC 2024-01-02 1200): ..."
    };
    struct Result {
        std::vector<Line> lines; // in time order, equal times in log order
        std::vector<Problem> problems;
    };

    // sent: the exchange sent in every QSO, or empty; call: the sent call of
    // a record with neither STATION_CALLSIGN nor OPERATOR, or empty.
    CabrilloConversion(const Contest& contest, QString sent, QString call = {});

    // The line of one record, or false with problem set to why not.
    bool convert(const AdifRecord& record, QString& line, QString& problem);
    // Every record of indexes (all when empty) of log.
    Result run(const AdifLog& log, const std::vector<qsizetype>& indexes = {});

    // The Cabrillo mode letters of an ADIF MODE.
    static QStringView modeCode(QStringView adifMode);
    // The frequency column: kHz below 30 MHz from FREQ (in MHz), from BAND's
    // lower edge without FREQ, a band designator from 50 MHz up; empty when
    // neither gives one.
    static QString frequencyColumn(QStringView freq, QStringView band);

private:
    struct Side {
        QStringList tokens;
        std::vector<TokenKind> kinds;
    };
    bool fill(const std::vector<ExchangeTemplate>& side, const AdifRecord& record, bool mine,
              const QStringList& candidates, Side& out, QString& problem);
    QString typedValue(TokenKind kind, const AdifRecord& record, bool mine);
    QString ascii(QStringView value);

    const Contest& contest_;
    QStringList sent_;
    QString call_;
    QString when_; // the last line's date and time
    AsciiTransliterator transliterator_;
};

} // namespace ravenquay
