// AdifRecordStream: an ADIF log read one record at a time, a few fields of each decoded.
#pragma once

#include "AdifFieldNames.h"
#include "AdifValueDecoder.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <span>
#include <vector>

namespace ravenquay {

class AdifLog;

// Reads an ADIF log one record at a time for a reader that wants a few fields
// of each: only those are decoded, and nothing of a record is kept once the
// consumer has had it, so a log of any size takes the memory of one record.
// Records are numbered and placed as AdifLog numbers them; the header and a
// second file's header are read past.
class AdifRecordStream {
public:
    class Consumer {
    public:
        virtual ~Consumer() = default;
        // One record: its values through stream.value(), valid until the call
        // returns. May throw; the reading then stops.
        virtual void record(const AdifRecordStream& stream) = 0;
        // A tag that is no ADIF field's, passed by (AdiParser), at its line:
        // "<Seq (S):3>". May throw; the reading then stops.
        virtual void strayTag(qint64 line, const QString& tag) {
            (void)line;
            (void)tag;
        }
    };

    // wanted: field names in upper case; value(i) is the value of wanted[i].
    AdifRecordStream(std::span<const QStringView> wanted, Consumer& consumer);

    // During Consumer::record: the record's number (from 1), the line of its
    // first tag (from 1), and the value of the first field named wanted[i],
    // null when it has none, empty but not null when it is empty.
    qsizetype number() const noexcept { return records_; }
    qint64 line() const {
        if (line_ < 0 && lineOf_)
            line_ = lineOf_(offset_);
        return line_;
    }
    QStringView value(qsizetype i) const {
        if (!ready_)
            decodeAll();
        return values_[static_cast<size_t>(i)];
    }
    // Where the record's <EOR> tag starts, in bytes from the start of the
    // ADI text (after a byte-order mark); -1 for a record of an ADX file.
    qint64 recordEnd() const noexcept { return recordEnd_; }
    // Every wanted value by the wanted order, decoded.
    std::span<const QStringView> values() const {
        if (!ready_)
            decodeAll();
        return values_;
    }

    // Hands over every record of a log read whole (ADX).
    void replay(const AdifLog& log);

    // What AdiParser needs of a builder.
    AdifFieldNames& names() noexcept { return names_; }
    qsizetype pendingFields() const noexcept { return pending_; }
    void setHeaderText(bool text) noexcept { headerText_ = text; }
    bool inHeader() const noexcept { return headerText_ && !headerClosed_ && records_ == 0; }
    QString place(qint64 line) const;
    // A record's line is counted only when asked for: the reader gives the
    // offset of its first tag and, once, the way to a line from an offset.
    static constexpr bool kLinesOnDemand = true;
    void setLineSource(std::function<qint64(qsizetype)> lineOf) { lineOf_ = std::move(lineOf); }
    void startPending(qint64 offset, qint64 line) noexcept;
    void strayTag(qint64 line, const QString& tag) { consumer_.strayTag(line, tag); }
    void addField(quint32 nameId, char16_t /*type*/, QByteArrayView bytes,
                  AdifValueDecoder& decoder) {
        ++pending_;
        decoder_ = &decoder;
        const auto i = static_cast<size_t>(nameId);
        if (nameId < static_cast<quint32>(wanted_) && !seen_[i]) {
            seen_[i] = 1;
            raw_[i] = bytes;
            // Fields come in the file's order: the first wanted one starts
            // the span of the wanted values, the last one ends it.
            if (present_.empty())
                spanStart_ = bytes.data();
            spanEnd_ = bytes.data() + bytes.size();
            wantedBytes_ += bytes.size();
            present_.push_back(static_cast<qint32>(nameId));
        }
    }
    void markRecordEnd(qsizetype eor) noexcept { recordEnd_ = eor; }
    void closeRecord();
    void closeHeader();
    void countCharacterLength() noexcept {}

private:
    void clearPending();
    void decodeAll() const;

    Consumer& consumer_;
    AdifFieldNames names_;
    qsizetype wanted_ = 0;
    std::vector<QByteArrayView> raw_;         // the pending record's bytes of each wanted field
    std::vector<char> seen_;                  // whether the pending record has that field
    std::vector<qint32> present_;             // the wanted fields it has, in its order
    const char* spanStart_ = nullptr;         // from the first of them
    const char* spanEnd_ = nullptr;           // to the end of the last
    qsizetype wantedBytes_ = 0;               // their bytes
    mutable std::vector<QStringView> values_; // decoded, once asked for
    mutable QString decoded_;
    mutable bool ready_ = false; // values_ holds the record's values
    AdifValueDecoder* decoder_ = nullptr;
    qsizetype pending_ = 0;
    qsizetype records_ = 0;
    mutable qint64 line_ = 1; // -1 until counted
    qint64 offset_ = 0;
    qint64 recordEnd_ = -1;
    qint64 pendingLine_ = 1;
    qint64 pendingOffset_ = 0;
    std::function<qint64(qsizetype)> lineOf_;
    bool headerClosed_ = false;
    bool headerText_ = false;
};

} // namespace ravenquay
