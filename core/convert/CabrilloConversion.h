// CabrilloConversion: ADIF records back to the QSO lines of a contest's Cabrillo template.
#pragma once

#include "AdifLog.h"
#include "AdifRecord.h"
#include "CabrilloColumns.h"
#include "CabrilloExchange.h"
#include "CabrilloFields.h"
#include "CabrilloSentExchanges.h"
#include "ContestTable.h"

#include "QsoLineWriter.h"
#include "Text.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <span>
#include <vector>

namespace ravenquay {

// ADIF records back to the QSO lines of a contest's Cabrillo template, by the
// contest table run backwards. Each side's exchange is the first of these to
// fit one of the contest's alternatives: the record's STX_STRING/SRX_STRING as
// written, the template's tokens from the typed fields (RST_SENT, STX, MY_CQ_ZONE
// ..., RST_RCVD, SRX, CQZ ...) with the string's tokens filling the gaps, then
// for the sent side the same two with the --sent text. Where SRX_STRING is
// empty, a logger's own field of the received exchange stands in for it
// (CabrilloExchange fits both sides). A side that fits none is written as
// logged with a warning, as is a record of a mode or band the contest does not allow
// or of a mode code Cabrillo does not know; a contest outside the table takes
// both sides as logged, with a warning when they differ in length. Nothing is
// invented: a record without a call, a real date and time, a frequency or
// band, a mode, or anything at all for a side's exchange gets a problem in
// place of a line. Each message about a missing exchange says what settles
// it.
//
// Its source runs a little over 300 lines: besides a record's steps it holds
// the column helpers the check and the window call (modeCode, startOf,
// timeKey, frequencyColumn), which belong to the columns it writes.
class CabrilloConversion {
public:
    // The fields a line is made of (CabrilloFields), and a record's values of them.
    using Field = CabrilloFields::Field;
    static constexpr size_t kFieldCount = CabrilloFields::kFieldCount;
    using Values = CabrilloFields::Values;
    using Record = CabrilloFields::Record;
    static std::span<const QStringView> fieldNames() { return CabrilloFields::names(); }
    static Values valuesOf(const AdifRecord& record) { return CabrilloFields::valuesOf(record); }

    struct Line {
        QString text;
        qint64 when = 0; // timeKey(), for the time order
        qsizetype record = 0;
    };
    struct Problem {
        qsizetype record = 0;
        QString text; // "record 3 (DL1ABC 2024-01-02 1200): ..."
    };
    struct Result {
        std::vector<Line> lines; // in time order, equal times in log order
        std::vector<Problem> problems;
        std::vector<Problem> warnings; // of records written, as problems are named
    };

    // sent: the exchange sent in every QSO, or empty; call: the sent call of
    // a record with neither STATION_CALLSIGN nor OPERATOR, or empty.
    CabrilloConversion(const Contest& contest, QString sent, QString call = {});

    // Appends the line of record number to line, or returns false with
    // problem set to why there is none.
    bool convert(Record record, qsizetype number, QString& line, QString& problem);
    // The same in two steps: the line's values, or false with problem set,
    // then the values for QsoLineWriter, valid until the next record.
    bool prepare(Record record, qsizetype number, QString& problem);
    const CabrilloQso& qso() const noexcept { return qso_; }
    // What the last record's line was written despite ("the received exchange
    // does not fit ARRL-SS-CW: '6' is no check"), and how it is named
    // ("W1AW 20231125 0100"), once prepare() gave a line.
    const QStringList& warnings() const noexcept { return warnings_; }
    QString named() const;
    // The date and time of the last line convert() made, as timeKey() has them.
    qint64 when() const noexcept { return when_; }
    // Whether that line's sent call is the one given to the constructor, and
    // the call as written.
    bool usedGivenCall() const noexcept { return usedGivenCall_; }
    QStringView sentCall() const noexcept { return sentCall_; }
    // Every record of indexes (all when empty) of log.
    Result run(const AdifLog& log, const std::vector<qsizetype>& indexes = {});

    // A record's UTC start from QSO_DATE (yyyymmdd) and TIME_ON (hhmm or
    // hhmmss) as timeKey() has it; -1 when either is no real one.
    static qint64 startOf(QStringView date, QStringView time);
    // The one key of a date and time to the minute: a number that keeps
    // their order (every month counted as 31 days, so not a count of real
    // minutes), below 2^33 for any year of four digits.
    static constexpr qint64 timeKey(int year, int month, int day, int hour, int minute) noexcept {
        return (((qint64{year} * 12 + month) * 31 + day) * 24 + hour) * 60 + minute;
    }
    // The same of a moment, taken in UTC; -1 for an invalid one.
    static qint64 timeKey(const QDateTime& moment);
    // The Cabrillo mode letters of an ADIF MODE.
    static QStringView modeCode(QStringView adifMode);
    // The frequency column: kHz below 30 MHz from FREQ (in MHz), from BAND's
    // lower edge without FREQ, a band designator from 50 MHz up; empty when
    // neither gives one.
    static QString frequencyColumn(QStringView freq, QStringView band);
    // Room for the digits of a frequency column.
    using FrequencyRoom = CabrilloColumns::FrequencyRoom;

private:
    using Side = CabrilloExchange::Side;

    bool allowedBand(Record record, QString& problem) const;
    // The parts of prepare(), in its order: each adds what keeps the record
    // from a line to problems and what it is written despite to warnings_.
    QStringView modeOf(Record record, QStringList& problems);
    // The date into date_, the sent call into sentCall_; time and
    // receivedCall set, empty when the record has none.
    void takeDateAndCalls(Record record, QStringList& problems, QStringView& time,
                          QStringView& receivedCall);
    // The sent side into sentExchanges_.last().
    void takeSent(Record record, QStringList& problems);
    void takeReceived(Record record, QStringView receivedCall, QStringList& problems);
    // qso_ and when_ from a record without problems.
    void fillQso(Record record, QStringView frequency, QStringView mode, QStringView time,
                 QStringView receivedCall);

    const Contest& contest_;
    CabrilloExchange exchange_;
    QString call_;
    qint64 when_ = 0;
    bool usedGivenCall_ = false;
    FrequencyRoom frequencyRoom_;
    QString date_, sentCall_, receivedCall_, mode_;
    QStringView sentPlace_; // contest_.placeOf(sentCall_), for a row with places
    // A value as the last record had it, to tell whether the next has the same.
    class LastValue {
    public:
        bool holds(QStringView value) const noexcept {
            return kept_ && value.size() == text_.size() &&
                   text::sameUnits(value.utf16(), reinterpret_cast<const char16_t*>(text_.utf16()),
                                   value.size());
        }
        void keep(QStringView value) {
            text_.truncate(0);
            text_.append(value);
            kept_ = true;
        }

    private:
        QString text_;
        bool kept_ = false;
    };
    LastValue lastDate_, lastSentCall_;
    bool dateIsReal_ = false;
    Side receivedSide_;
    CabrilloSentExchanges sentExchanges_;
    CabrilloQso qso_;
    QStringList warnings_;
    QString named_;
};

} // namespace ravenquay
