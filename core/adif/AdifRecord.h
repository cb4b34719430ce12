// AdifRecord: one record of an ADIF log, a view into the log.
#pragma once

#include "AdifFieldNames.h"

#include <QChar>
#include <QStringView>

namespace ravenquay {

class AdifLog;

// One record of an ADIF log (or its header), a view into the log that must
// outlive it. Its fields keep the file's order within each kind; names are
// upper case, values the decoded text.
class AdifRecord {
public:
    struct Field {
        QStringView name;
        QStringView value;
        QChar type; // the type indicator's letter in upper case, or null
    };

    // Counted from 1 in the order of the file; 0 for the header.
    qsizetype number() const noexcept { return number_; }
    // The line of the record's first tag (counted from 1), and that tag's
    // offset in the file: bytes for ADI, characters for ADX.
    qint64 line() const noexcept;
    qint64 offset() const noexcept;

    // Fields of a kind: ADIF's own by default.
    qsizetype size(AdifFieldKind kind = AdifFieldKind::Adif) const noexcept;
    Field field(qsizetype i, AdifFieldKind kind = AdifFieldKind::Adif) const noexcept;

    // The value of the first field of that name, of any kind (letters in any
    // case); null when the record has none. An empty field gives an empty,
    // non-null view.
    QStringView value(QStringView name) const noexcept;
    // The same for a name's number from AdifLog::fieldId: no name is compared,
    // which suits a loop over a million records.
    QStringView value(qsizetype fieldId) const noexcept;
    bool contains(QStringView name) const noexcept { return !value(name).isNull(); }

private:
    friend class AdifLog;
    AdifRecord(const AdifLog* log, qsizetype index) noexcept
        : log_(log), index_(index), number_(index + 1) {}

    const AdifLog* log_;
    qsizetype index_; // -1 for the header
    qsizetype number_;
};

} // namespace ravenquay
