// LineList: an ordered list of text lines in one contiguous UTF-16 buffer.
#pragma once

#include "LineSink.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace ravenquay {

// An ordered list of text lines, indexed from 0, kept as one contiguous UTF-16
// buffer with the start and length of each line. A million lines cost one
// buffer and one array instead of a million strings.
class LineList final : public LineSink {
public:
    LineList() = default;
    LineList(std::initializer_list<QStringView> lines);

    // Takes ownership of text; spans must lie inside it and are kept in order.
    struct Span {
        qsizetype start;
        qsizetype length;
    };
    LineList(QString text, std::vector<Span> spans);

    qsizetype size() const noexcept { return static_cast<qsizetype>(spans_.size()); }
    bool isEmpty() const noexcept { return spans_.empty(); }
    QStringView at(qsizetype i) const noexcept {
        const Span& s = spans_[static_cast<size_t>(i)];
        return QStringView(buffer_).sliced(s.start, s.length);
    }
    QStringView operator[](qsizetype i) const noexcept { return at(i); }

    // Length of the longest line, in UTF-16 units.
    qsizetype maxLineLength() const noexcept { return maxLength_; }
    // Length of all lines together, in UTF-16 units.
    qsizetype characters() const noexcept { return buffer_.size(); }

    void clear();
    void reserve(qsizetype lines, qsizetype characters);
    void addLine(QStringView line) override;

    // The lines joined by separator (nothing after the last line).
    QString join(QStringView separator) const;
    QStringList toStringList() const;

    bool operator==(const LineList& other) const;

private:
    QString buffer_;
    std::vector<Span> spans_;
    qsizetype maxLength_ = 0;
};

} // namespace ravenquay
