// AdifRecord: a record's fields and values looked up in the log's buffer.
#include "AdifRecord.h"

#include "AdifLog.h"

namespace ravenquay {

qint64 AdifRecord::line() const noexcept {
    return log_->entry(index_).line;
}

qint64 AdifRecord::offset() const noexcept {
    return log_->entry(index_).offset;
}

qsizetype AdifRecord::size(AdifFieldKind kind) const noexcept {
    return log_->entry(index_).counts[static_cast<size_t>(kind)];
}

AdifRecord::Field AdifRecord::field(qsizetype i, AdifFieldKind kind) const noexcept {
    const AdifLog::RecordEntry& r = log_->entry(index_);
    qint64 k = r.firstField + i;
    for (size_t g = 0; g < static_cast<size_t>(kind); ++g)
        k += r.counts[g];
    const AdifLog::FieldEntry* f = log_->fields_.data() + k;
    const qint64 start = k == r.firstField ? 0 : f[-1].end;
    const QStringView value =
        QStringView(log_->values_).sliced(r.valueStart + start, f->end - start);
    const quint32 type = f->nameAndType & 0xFF;
    return {log_->names_.name(f->nameAndType >> 8), value,
            type == 0 ? QChar() : QChar(static_cast<char16_t>(type))};
}

QStringView AdifRecord::value(QStringView name) const noexcept {
    return value(log_->names_.find(name));
}

QStringView AdifRecord::value(qsizetype fieldId) const noexcept {
    if (fieldId < 0)
        return {};
    const AdifLog::RecordEntry& r = log_->entry(index_);
    const qint64 n = qint64{r.counts[0]} + r.counts[1] + r.counts[2];
    const AdifLog::FieldEntry* f = log_->fields_.data() + r.firstField;
    for (qint64 k = 0; k < n; ++k) {
        if ((f[k].nameAndType >> 8) == static_cast<quint32>(fieldId)) {
            const qint64 start = k == 0 ? 0 : f[k - 1].end;
            return QStringView(log_->values_).sliced(r.valueStart + start, f[k].end - start);
        }
    }
    return {};
}

} // namespace ravenquay
