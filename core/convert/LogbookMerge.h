#pragma once

#include "ContestPeriod.h"
#include "ConversionState.h"
#include "LineList.h"
#include "MergePairing.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace ravenquay {

class ContestTable;
class LogSource;
class ModeTable;
class WorkPool;

// A contest log's exchange merged into a logbook: each record of the logbook
// (ADI or ADX) that matches a QSO line of a Cabrillo log gains the exchange
// fields the ADIF 3 output writes for that line (Adif3Conversion) and the
// record lacks. Nothing else changes: the new fields are put into the
// logbook's own bytes, before a record's <EOR> (ADI) or after its last field
// (ADX), with the blanks the record already uses; every other byte stays.
//
// A record matches a line when the worked call (letters in any case, a
// portable form whole), the band and the mode group (CW, phone, FM, RTTY,
// digital) agree and the record's time lies within kWindowSeconds of the
// line's minute. Matches keep the order of time of both files (a clock that
// is off is off for every QSO), as many as can be, then the nearest to the
// middle of the line's minute; each record and each line is matched at most
// once.
class LogbookMerge {
public:
    static constexpr qint64 kWindowSeconds = MergePairing::kWindowSeconds;

    // What the merge has to say, a line each: "logbook.adi: record 17 (K1ABC
    // 20250111 1806): SRX_STRING 'MAX UT' kept; the log has 'MAX UTE'".
    struct Message {
        QString subject; // the logbook's or the log's name, with ":LINE" for a line
        QString text;
    };
    struct Counts {
        qsizetype records = 0;   // the logbook's
        qsizetype lines = 0;     // QSO lines of every log
        qsizetype matched = 0;   // lines with a record
        qsizetype added = 0;     // fields put in
        qsizetype differing = 0; // fields kept with another value than the log's
    };
    // Differences beyond this many are counted, not listed; lines and records
    // without a match are named up to kExamples times a log.
    static constexpr qsizetype kKeptDifferences = 1000;
    static constexpr qsizetype kExamples = 5;

    LogbookMerge(const ModeTable& modes, const ContestTable& contests);
    ~LogbookMerge();
    LogbookMerge(const LogbookMerge&) = delete;
    LogbookMerge& operator=(const LogbookMerge&) = delete;

    // Takes a Cabrillo log, named as messages name it; log must outlive
    // merge().
    void addLog(const LineList& log, const QString& name);
    // The same for a log that merge() reads a block at a time, so that its
    // text is never held whole: a text in an encoding that cuts after line
    // feeds (BlockConversion::suits), read past its mark of markLength
    // bytes, with the header values a first pass found (AdifExport::scan).
    // log must outlive merge().
    void addLog(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                const ConversionState& header, const QString& name);

    // Converts the logs' QSO lines, reads the logbook's bytes, which must
    // outlive this object, and matches its records to the lines. Throws
    // Failure for a line the ADIF 3 output fails on (a frequency that is no
    // number), naming the log and line, or when the logbook cannot be read
    // (the reader's message, or why it cannot take fields). Once only.
    // mapped: the bytes are a mapped file's, whose pages the reading and the
    // writing let go behind them.
    void merge(QByteArrayView logbook, const QString& name, bool mapped = false);

    // The merged logbook in pieces, in order; write returns false to stop,
    // and then so does this.
    bool write(const std::function<bool(QByteArrayView)>& write) const;
    // The same as one buffer.
    QByteArray merged() const;
    // What the merge puts into the logbook, in the order of the file: the
    // merged logbook is the logbook with each put in before its byte at.
    struct Insertion {
        qsizetype at = 0;
        QByteArray bytes;
    };
    std::vector<Insertion> insertions() const;

    const Counts& counts() const noexcept { return counts_; }
    // The differences, the lines without a record, the records in a log's
    // period without a line, then one line of counts.
    std::vector<Message> messages() const;

    // The fields a merge may add, by the bit of each in a mask.
    static constexpr size_t kFieldCount = 28;
    static const std::array<QStringView, kFieldCount>& fieldNames();

private:
    struct Qso;
    struct Log;
    struct LineBlock;

    void convertBlock(LineBlock& block) const;
    std::vector<LineBlock> lineListBlocks() const;
    void streamLog(size_t log);
    void gatherLines(std::vector<LineBlock>& fromLists);
    void readLogbook();
    void findPeriod(Log& log) const;
    void match(const WorkPool& pool);
    void listUnmatched(const std::vector<char>& lineTaken);
    void decide();
    QString named(qsizetype record) const;
    QString describe(const Qso& qso, QStringView call) const;
    static quint64 keyOf(const Qso& qso, QStringView calls) noexcept;
    QStringView lineCall(const Qso& line) const noexcept;
    QByteArrayView lineFields(const Qso& line) const noexcept;
    void appendInsertion(size_t record, QByteArray& out) const;

    const ModeTable& modes_;
    const ContestTable& contests_;
    std::vector<Log> logs_;
    std::vector<Qso> lines_;
    std::vector<Qso> records_;
    // The logs' lines in blocks, converted on every core; each keeps the
    // calls and the fields of its lines (for field k, a byte k, two bytes of
    // length, the value).
    std::vector<LineBlock> blocks_;
    // Each record's exchange fields as a block keeps them.
    QByteArray recordFields_;
    std::vector<qsizetype> recordFieldStart_;
    // Every record's call, upper case, one after the other.
    QString recordCalls_;
    QByteArrayView logbook_;
    QString logbookName_;
    bool adx_ = false;
    bool mapped_ = false;
    // Where each record takes fields, and the blanks it separates them by:
    // [at - blankBack, at - blankBack + blankSize), in 16 bytes a record.
    struct Place {
        qsizetype at = -1;
        quint32 blankBack = 0;
        quint32 blankSize = 0;
    };
    std::vector<Place> places_;
    // For each record: the line it matched (-1: none) and the fields it gains.
    std::vector<qint32> matchedLine_;
    std::vector<quint32> addMask_;
    std::vector<Message> differences_;
    std::vector<Message> unmatchedLines_;
    Counts counts_;
};

} // namespace ravenquay
