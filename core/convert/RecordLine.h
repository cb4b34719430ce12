// RecordLine: the record line of a QSO line's ADIF 3 output, its fields one by one.
#pragma once

#include "LineSink.h"

#include <QString>
#include <QStringView>

#include <algorithm>

namespace ravenquay {

// The fields of the record line the ADIF 3 output makes of a QSO line, each
// <TAG:n>value or <TAG:n:T>value, in ASCII.
class RecordLine final : public LineSink {
public:
    void addLine(QStringView line) override {
        text_.truncate(0);
        text_.append(line);
    }
    bool isEmpty() const noexcept { return text_.isEmpty(); }
    void clear() { text_.truncate(0); }

    template <typename F> void forEachField(F&& f) const {
        const char16_t* s = reinterpret_cast<const char16_t*>(text_.utf16());
        const qsizetype n = text_.size();
        qsizetype i = 0;
        while (i < n) {
            if (s[i] != u'<') {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && s[j] != u':' && s[j] != u'>')
                ++j;
            if (j >= n || s[j] != u':') {
                i = j + 1;
                continue;
            }
            const QStringView tag(s + i + 1, j - i - 1);
            qsizetype length = 0;
            ++j;
            while (j < n && s[j] >= u'0' && s[j] <= u'9')
                length = length * 10 + (s[j++] - u'0');
            while (j < n && s[j] != u'>')
                ++j;
            const qsizetype value = j + 1;
            length = std::min(length, n - value);
            if (length < 0)
                return;
            f(tag, QStringView(s + value, length));
            i = value + length;
        }
    }

private:
    QString text_;
};

} // namespace ravenquay
