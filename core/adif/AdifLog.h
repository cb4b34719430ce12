// AdifLog: an ADIF log as read, its header, user-defined fields and records in one buffer.
#pragma once

#include "AdifFieldNames.h"
#include "AdifRecord.h"

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace ravenquay {

// An ADIF log as read from an ADI or ADX file: the header's fields, the
// header's user-defined field definitions and the records. Every value lives
// in one buffer and every field takes eight bytes, whatever the number of
// records.
class AdifLog {
public:
    enum class Format { Adi, Adx };

    // A USERDEFn field of the header: the name records use, its type indicator
    // and the text inside its braces (an enumeration "S,M,L" or a range "5:20").
    struct UserDefinition {
        int number = 0;
        QString name;
        QChar type;
        QString values;
    };

    AdifLog() = default;

    qsizetype size() const noexcept { return static_cast<qsizetype>(records_.size()); }
    bool isEmpty() const noexcept { return records_.empty(); }
    // 0 <= index < size(); the record numbered index + 1.
    AdifRecord record(qsizetype index) const noexcept { return AdifRecord(this, index); }
    // Numbered 0; without fields when the file has no header.
    AdifRecord header() const noexcept { return AdifRecord(this, -1); }
    const std::vector<UserDefinition>& userDefinitions() const noexcept { return userDefinitions_; }

    // The number of a field name for AdifRecord::value, -1 when no record or
    // header has a field of that name.
    qsizetype fieldId(QStringView name) const { return names_.find(name); }

    Format format() const noexcept { return format_; }
    // The encoding the values were read in ("UTF-8", "windows-1251" ...).
    const QString& encodingName() const noexcept { return encodingName_; }
    // How many fields had a length counted in characters rather than in bytes.
    qsizetype fieldsReadByCharacters() const noexcept { return byCharacters_; }
    // The tags passed by as no ADIF field's (AdiParser): their lines and text.
    struct StrayTag {
        qint64 line = 0;
        QString tag;
    };
    const std::vector<StrayTag>& strayTags() const noexcept { return strayTags_; }

private:
    friend class AdifRecord;
    friend class AdifLogBuilder;

    struct FieldEntry {
        quint32 nameAndType; // name number << 8 | type indicator
        quint32 end;         // the value's end, counted from the record's first value
    };
    struct RecordEntry {
        qint64 firstField = 0;
        qint64 valueStart = 0;
        qint64 offset = 0;
        qint64 line = 1;
        std::array<quint32, 3> counts{}; // fields of each kind, stored in that order
    };

    const RecordEntry& entry(qsizetype index) const noexcept {
        return index < 0 ? header_ : records_[static_cast<size_t>(index)];
    }

    QString values_;
    std::vector<FieldEntry> fields_;
    std::vector<RecordEntry> records_;
    RecordEntry header_;
    AdifFieldNames names_;
    std::vector<UserDefinition> userDefinitions_;
    Format format_ = Format::Adi;
    QString encodingName_;
    qsizetype byCharacters_ = 0;
    std::vector<StrayTag> strayTags_;
};

} // namespace ravenquay
