// ValuePacker: the numbers of the texts that do not pack, and texts back.
#include "ValuePacker.h"

namespace ravenquay {

quint64 ValuePacker::code(QStringView text) {
    if (const quint64 value = packed(text); value != 0)
        return value;
    const QString upper = text.toString().toUpper();
    const auto it = others_.constFind(upper);
    if (it != others_.constEnd())
        return *it;
    const quint64 id = kLimit + texts_.size();
    others_.insert(upper, id);
    texts_.push_back(upper);
    return id;
}

QString ValuePacker::text(quint64 code) const {
    if (code >= kLimit)
        return texts_[static_cast<size_t>(code - kLimit)];
    QString out;
    while (code > 0) {
        out.prepend(QChar(kSymbols[code % kBase - 1]));
        code /= kBase;
    }
    return out;
}

} // namespace ravenquay
