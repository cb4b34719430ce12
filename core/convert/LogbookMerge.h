// LogbookMerge: a contest log's exchange merged into a logbook, the one driver of the merge.
#pragma once

#include "ConversionState.h"
#include "LineList.h"
#include "MergeLines.h"
#include "MergePairing.h"
#include "MergeRecords.h"
#include "MergeWriter.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <vector>

namespace ravenquay {

class ContestTable;
class LogSource;
class MergeLineFields;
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
//
// The log side (MergeLines), the logbook side (MergeRecords), the pairing
// (MergePairing) and the writing (MergeWriter) are its parts.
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

    // modes and contests must outlive this object: the lines' fields are
    // made again from them when they are written.
    LogbookMerge(const ModeTable& modes, const ContestTable& contests);
    ~LogbookMerge();
    LogbookMerge(const LogbookMerge&) = delete;
    LogbookMerge& operator=(const LogbookMerge&) = delete;

    // Takes a Cabrillo log, named as messages name it; log must outlive
    // this object (its lines are read again when the merge is written).
    void addLog(const LineList& log, const QString& name);
    // The same for a log that merge() reads a block at a time, so that its
    // text is never held whole: a text in an encoding that cuts after line
    // feeds (BlockConversion::suits), read past its mark of markLength
    // bytes, with the header values a first pass found (AdifExport::scan).
    // log must outlive this object.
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
    using Insertion = MergeWriter::Insertion;
    std::vector<Insertion> insertions() const;

    const Counts& counts() const noexcept { return counts_; }
    // The differences, the lines without a record, the records in a log's
    // period without a line, then one line of counts.
    std::vector<Message> messages() const;

    // The fields a merge may add, by the bit of each in a mask.
    static constexpr size_t kFieldCount = 28;
    static const std::array<QStringView, kFieldCount>& fieldNames();

    // A merge of logs and a logbook smaller than this together works on the
    // calling thread alone: threads cost more than they save.
    static constexpr qint64 kParallelBytes = qint64{4} << 20;

private:
    struct Stretch;

    void match(const WorkPool& pool);
    void listUnmatched(const std::vector<char>& lineTaken);
    void decide(const WorkPool& pool);
    void decideRecord(size_t record, MergeLineFields& fields, Stretch& stretch);

    MergeLines lines_;
    MergeRecords records_;
    MergeWriter writer_;
    QByteArrayView logbook_;
    QString logbookName_;
    int threads_ = 1;
    // For each record: the line it matched (-1: none) and the fields it gains.
    std::vector<qint32> matchedLine_;
    std::vector<quint32> addMask_;
    std::vector<Message> differences_;
    std::vector<Message> unmatchedLines_;
    // For each log: the records in its period without a line, and a few.
    std::vector<qsizetype> unmatchedRecords_;
    std::vector<QStringList> recordExamples_;
    Counts counts_;
};

} // namespace ravenquay
