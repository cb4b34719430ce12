// AdifLogBuilder: an AdifLog filled a field at a time as a reader finds them.
#pragma once

#include "AdifLog.h"
#include "AdifValueDecoder.h"

#include <QByteArrayView>

#include <QString>
#include <QStringView>

#include <vector>

namespace ravenquay {

// Fills an AdifLog a field at a time, as a reader finds them. The fields since
// the last record or header form the pending record; the reader then closes it
// as a record or as the header. A value is written straight into the log's
// buffer: valueSpace() gives room, addField() takes what was written there.
class AdifLogBuilder {
public:
    // expectedUnits: how many UTF-16 units the values will take, about (the
    // file's size does: never more units than bytes for UTF-8).
    AdifLogBuilder(AdifLog::Format format, qsizetype expectedUnits);

    AdifFieldNames& names() noexcept { return log_.names_; }
    qsizetype recordCount() const noexcept { return log_.size(); }
    qsizetype pendingFields() const noexcept;
    bool hasHeader() const noexcept { return headerClosed_; }

    // Whether the file starts with header text (its first character is no
    // '<'): fields then belong to the header until <EOH> (or, where a file
    // without <EOH> closes them with <EOR>, to the first record).
    void setHeaderText(bool text) noexcept { headerText_ = text; }
    bool inHeader() const noexcept { return headerText_ && !headerClosed_ && log_.isEmpty(); }
    // "record 12 (line 40)", or "header (line 3)" in the header: where an
    // error was found, for its message.
    QString place(qint64 line) const;

    // Where the pending record starts, set before its first field.
    static constexpr bool kLinesOnDemand = false;
    void startPending(qint64 offset, qint64 line) noexcept;
    qint64 pendingLine() const noexcept { return pending_.line; }

    // Room for a value of at most units UTF-16 units.
    char16_t* valueSpace(qsizetype units);
    // A field whose value was written from valueSpace() up to end. Throws a
    // Failure when the record outgrows what a record can hold.
    void addField(quint32 nameId, char16_t type, const char16_t* end);
    void addField(quint32 nameId, char16_t type, QStringView value);
    // The same for a value's bytes, decoded by decoder.
    void addField(quint32 nameId, char16_t type, QByteArrayView bytes, AdifValueDecoder& decoder);

    // The pending fields become the next record (nothing when there are none).
    void closeRecord();
    // The pending fields become the header; a later header (two files joined)
    // only adds its user-defined fields.
    void closeHeader();

    void countCharacterLength() noexcept { ++log_.byCharacters_; }
    void strayTag(qint64 line, const QString& tag) { log_.strayTags_.push_back({line, tag}); }

    AdifLog finish(const QString& encodingName);

private:
    void ensure(qsizetype units);
    QString failurePrefix() const;
    void addUserDefinitions(const AdifRecord& header);

    AdifLog log_;
    qsizetype used_ = 0; // units of log_.values_ in use
    AdifLog::RecordEntry pending_;
    // Application and user-defined fields wait here until the record closes,
    // so that each kind is stored together.
    QString asideValues_[2];
    std::vector<AdifLog::FieldEntry> asideFields_[2];
    bool headerClosed_ = false;
    bool headerText_ = false;
};

} // namespace ravenquay
