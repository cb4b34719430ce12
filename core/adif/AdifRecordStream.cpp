#include "AdifRecordStream.h"

#include "AdifLog.h"

namespace ravenquay {

AdifRecordStream::AdifRecordStream(std::span<const QStringView> wanted, Consumer& consumer)
    : consumer_(consumer), wanted_(static_cast<qsizetype>(wanted.size())), raw_(wanted.size()),
      seen_(wanted.size(), 0), values_(wanted.size()) {
    // The wanted names come first: their numbers are their places in wanted.
    for (const QStringView name : wanted)
        names_.intern(name);
    Q_ASSERT(names_.size() == wanted_); // no name twice
}

QString AdifRecordStream::place(qint64 line) const {
    if (inHeader())
        return QStringLiteral("header (line %1)").arg(line);
    return QStringLiteral("record %1 (line %2)").arg(records_ + 1).arg(line);
}

void AdifRecordStream::startPending(qint64 /*offset*/, qint64 line) noexcept {
    pendingLine_ = line;
}

void AdifRecordStream::addField(quint32 nameId, char16_t /*type*/, QByteArrayView bytes,
                                AdifValueDecoder& decoder) {
    ++pending_;
    decoder_ = &decoder;
    const auto i = static_cast<size_t>(nameId);
    if (nameId < static_cast<quint32>(wanted_) && !seen_[i]) {
        seen_[i] = 1;
        raw_[i] = bytes;
    }
}

void AdifRecordStream::clearPending() {
    pending_ = 0;
    for (size_t i = 0; i < seen_.size(); ++i) {
        seen_[i] = 0;
        values_[i] = {};
    }
}

void AdifRecordStream::closeRecord() {
    if (pending_ == 0)
        return; // <EOR><EOR>: no record
    qsizetype room = 1;
    for (size_t i = 0; i < raw_.size(); ++i)
        if (seen_[i])
            room += decoder_->requiredSpace(raw_[i].size());
    // Room for every value first: the views taken below stay put.
    if (decoded_.size() < room)
        decoded_.resize(room);
    char16_t* out = reinterpret_cast<char16_t*>(decoded_.data());
    for (size_t i = 0; i < raw_.size(); ++i) {
        if (!seen_[i])
            continue;
        char16_t* const start = out;
        out = decoder_->decode(raw_[i], out);
        values_[i] = QStringView(start, out - start);
    }
    ++records_;
    line_ = pendingLine_;
    consumer_.record(*this);
    clearPending();
}

void AdifRecordStream::closeHeader() {
    // The first header describes the log, a later one (two files joined) the
    // file it came from: neither is a record.
    headerClosed_ = true;
    clearPending();
}

void AdifRecordStream::replay(const AdifLog& log) {
    std::vector<qsizetype> ids(static_cast<size_t>(wanted_));
    for (qsizetype i = 0; i < wanted_; ++i)
        ids[static_cast<size_t>(i)] = log.fieldId(names_.name(static_cast<quint32>(i)));
    for (qsizetype r = 0; r < log.size(); ++r) {
        const AdifRecord record = log.record(r);
        for (size_t i = 0; i < ids.size(); ++i)
            values_[i] = record.value(ids[i]);
        records_ = record.number();
        line_ = record.line();
        consumer_.record(*this);
    }
}

} // namespace ravenquay
