// LineList: the lines appended to the buffer, and the views handed out.
#include "LineList.h"

#include "HugePages.h"

#include <algorithm>
#include <utility>

namespace ravenquay {

LineList::LineList(std::initializer_list<QStringView> lines) {
    for (QStringView line : lines)
        addLine(line);
}

LineList::LineList(QString text, std::vector<Span> spans)
    : buffer_(std::move(text)), spans_(std::move(spans)) {
    for (const Span& s : spans_)
        maxLength_ = std::max(maxLength_, s.length);
}

void LineList::clear() {
    buffer_.resize(0);
    spans_.clear();
    maxLength_ = 0;
}

void LineList::reserve(qsizetype lines, qsizetype characters) {
    // Both buffers are filled right after this: a log of a million lines is
    // over a hundred megabytes, cheap only on huge pages.
    spans_.reserve(static_cast<size_t>(lines));
    HugePages::advise(spans_.data(), static_cast<qsizetype>(spans_.capacity() * sizeof(Span)));
    buffer_.reserve(characters);
    HugePages::advise(buffer_.constData(), buffer_.capacity() * qsizetype{sizeof(QChar)});
}

void LineList::addLine(QStringView line) {
    spans_.push_back(Span{buffer_.size(), line.size()});
    buffer_.append(line);
    maxLength_ = std::max(maxLength_, line.size());
}

QString LineList::join(QStringView separator) const {
    QString out;
    if (spans_.empty())
        return out;
    qsizetype total = 0;
    for (const Span& s : spans_)
        total += s.length;
    out.reserve(total + separator.size() * (size() - 1));
    for (qsizetype i = 0; i < size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(at(i));
    }
    return out;
}

QStringList LineList::toStringList() const {
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i).toString());
    return out;
}

bool LineList::operator==(const LineList& other) const {
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) != other.at(i))
            return false;
    return true;
}

} // namespace ravenquay
