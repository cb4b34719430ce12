// AdifLogBuilder: fields written into the log's buffer, records and the header closed,
// USERDEF definitions taken.
#include "AdifLogBuilder.h"

#include "Failure.h"
#include "HugePages.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace ravenquay {

namespace {

constexpr qint64 kMaxRecordUnits = std::numeric_limits<quint32>::max();

// "USERDEF12" gives 12; 0 for any other name.
int userDefinitionNumber(QStringView name) {
    if (!name.startsWith(u"USERDEF") || name.size() == 7 || name.size() > 16)
        return 0;
    int n = 0;
    for (QChar c : name.sliced(7)) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

AdifLogBuilder::AdifLogBuilder(AdifLog::Format format, qsizetype expectedUnits) {
    log_.format_ = format;
    // Pages of the buffer that stay unused are never touched: reserving the
    // whole estimate costs address space, not memory.
    log_.values_.resize(std::max<qsizetype>(expectedUnits, 64));
    // A field takes a dozen bytes or more in a file, a record a hundred.
    log_.fields_.reserve(static_cast<size_t>(expectedUnits / 12));
    log_.records_.reserve(static_cast<size_t>(expectedUnits / 100));
    HugePages::advise(log_.values_.constData(), log_.values_.size() * qsizetype{sizeof(QChar)});
    HugePages::advise(log_.fields_.data(), static_cast<qsizetype>(log_.fields_.capacity() *
                                                                  sizeof(AdifLog::FieldEntry)));
    HugePages::advise(log_.records_.data(), static_cast<qsizetype>(log_.records_.capacity() *
                                                                   sizeof(AdifLog::RecordEntry)));
}

qsizetype AdifLogBuilder::pendingFields() const noexcept {
    return static_cast<qsizetype>(log_.fields_.size()) - pending_.firstField +
           static_cast<qsizetype>(asideFields_[0].size() + asideFields_[1].size());
}

void AdifLogBuilder::startPending(qint64 offset, qint64 line) noexcept {
    pending_.offset = offset;
    pending_.line = line;
}

void AdifLogBuilder::ensure(qsizetype units) {
    const qsizetype need = used_ + units;
    if (need > log_.values_.size()) {
        log_.values_.resize(std::max(need, log_.values_.size() * 2));
        HugePages::advise(log_.values_.constData() + used_,
                          (log_.values_.size() - used_) * qsizetype{sizeof(QChar)});
    }
}

char16_t* AdifLogBuilder::valueSpace(qsizetype units) {
    ensure(units);
    return reinterpret_cast<char16_t*>(log_.values_.data()) + used_;
}

QString AdifLogBuilder::place(qint64 line) const {
    if (inHeader())
        return QStringLiteral("header (line %1)").arg(line);
    return QStringLiteral("record %1 (line %2)").arg(log_.size() + 1).arg(line);
}

QString AdifLogBuilder::failurePrefix() const {
    return place(pending_.line) + QStringLiteral(": ");
}

void AdifLogBuilder::addField(quint32 nameId, char16_t type, const char16_t* end) {
    const char16_t* const base = reinterpret_cast<const char16_t*>(log_.values_.constData());
    const qsizetype length = end - (base + used_);
    const AdifFieldKind kind = log_.names_.kind(nameId);
    const quint32 nameAndType = nameId << 8 | (type & 0xFF);
    if (kind == AdifFieldKind::Adif) {
        const qint64 relative = used_ + length - pending_.valueStart;
        if (relative > kMaxRecordUnits || pendingFields() >= kMaxRecordUnits)
            throw Failure(failurePrefix() + QStringLiteral("the record is too large to read"));
        log_.fields_.push_back({nameAndType, static_cast<quint32>(relative)});
        used_ += length;
        return;
    }
    const size_t side = kind == AdifFieldKind::Application ? 0 : 1;
    QString& values = asideValues_[side];
    values.append(QStringView(base + used_, length));
    if (values.size() > kMaxRecordUnits || pendingFields() >= kMaxRecordUnits)
        throw Failure(failurePrefix() + QStringLiteral("the record is too large to read"));
    asideFields_[side].push_back({nameAndType, static_cast<quint32>(values.size())});
}

void AdifLogBuilder::addField(quint32 nameId, char16_t type, QStringView value) {
    char16_t* out = valueSpace(value.size());
    std::copy(value.utf16(), value.utf16() + value.size(), out);
    addField(nameId, type, out + value.size());
}

void AdifLogBuilder::addField(quint32 nameId, char16_t type, QByteArrayView bytes,
                              AdifValueDecoder& decoder) {
    char16_t* out = valueSpace(decoder.requiredSpace(bytes.size()));
    addField(nameId, type, decoder.decode(bytes, out));
}

void AdifLogBuilder::closeRecord() {
    if (pendingFields() == 0)
        return; // <EOR><EOR>: nothing to keep
    AdifLog::RecordEntry r = pending_;
    r.counts[0] = static_cast<quint32>(static_cast<qint64>(log_.fields_.size()) - r.firstField);
    quint32 offset = r.counts[0] == 0 ? 0 : log_.fields_.back().end;
    for (size_t side = 0; side < 2; ++side) {
        const QString& values = asideValues_[side];
        if (qint64{offset} + values.size() > kMaxRecordUnits)
            throw Failure(failurePrefix() + QStringLiteral("the record is too large to read"));
        ensure(values.size());
        std::copy(values.utf16(), values.utf16() + values.size(),
                  reinterpret_cast<char16_t*>(log_.values_.data()) + used_);
        used_ += values.size();
        for (const AdifLog::FieldEntry& f : asideFields_[side])
            log_.fields_.push_back({f.nameAndType, f.end + offset});
        r.counts[side + 1] = static_cast<quint32>(asideFields_[side].size());
        offset += static_cast<quint32>(values.size());
        asideFields_[side].clear();
        // A record holds a few such fields: keep the buffer for the next one.
        asideValues_[side].truncate(0);
    }
    log_.records_.push_back(r);
    pending_ = {};
    pending_.firstField = static_cast<qint64>(log_.fields_.size());
    pending_.valueStart = used_;
}

void AdifLogBuilder::closeHeader() {
    // Only the first header counts, and only before any record; the header of
    // a second file appended to the first describes that file, not a QSO, and
    // adds only its user-defined fields.
    const bool first = !headerClosed_ && log_.records_.empty();
    headerClosed_ = true;
    const qint64 firstField = pending_.firstField;
    const qint64 valueStart = pending_.valueStart;
    if (pendingFields() == 0) {
        if (first)
            log_.header_ = pending_;
        return;
    }
    closeRecord();
    if (first) {
        log_.header_ = log_.records_.back();
        log_.records_.pop_back();
        addUserDefinitions(log_.header());
        return;
    }
    addUserDefinitions(log_.record(log_.size() - 1));
    log_.records_.pop_back();
    log_.fields_.resize(static_cast<size_t>(firstField));
    used_ = valueStart;
    pending_.firstField = firstField;
    pending_.valueStart = valueStart;
}

void AdifLogBuilder::addUserDefinitions(const AdifRecord& view) {
    for (qsizetype i = 0, n = view.size(); i < n; ++i) {
        const AdifRecord::Field f = view.field(i);
        const int number = userDefinitionNumber(f.name);
        if (number == 0)
            continue;
        // "NAME" or "NAME,{S,M,L}" / "NAME,{5:20}".
        QStringView name = f.value;
        QStringView values;
        const qsizetype comma = name.indexOf(u',');
        if (comma >= 0) {
            values = name.sliced(comma + 1).trimmed();
            name = name.first(comma);
            if (values.startsWith(u'{') && values.endsWith(u'}'))
                values = values.sliced(1, values.size() - 2);
        }
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        const quint32 id = log_.names_.intern(name);
        if (id > AdifFieldNames::kMaxId)
            continue;
        log_.names_.setKind(id, AdifFieldKind::UserDefined);
        log_.userDefinitions_.push_back(
            {number, log_.names_.name(id).toString(), f.type, values.toString()});
    }
}

AdifLog AdifLogBuilder::finish(const QString& encodingName) {
    log_.values_.truncate(used_);
    if (used_ > 0) {
        log_.values_.squeeze();
    } else {
        // Not null: an empty value is an empty view, not a missing one.
        log_.values_ = QString(1, QChar());
        log_.values_.truncate(0);
    }
    log_.encodingName_ = encodingName;
    AdifLog log = std::move(log_);
    return log;
}

} // namespace ravenquay
