// Adif3Record: one ADIF 3 record line written field by field, every value printable ASCII.
#pragma once

#include "AsciiTransliterator.h"
#include "Text.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace ravenquay {

// One ADIF 3 record line, written field by field as <TAG:length>value, each
// field only when it has a value and every value printable ASCII. The writers
// are inline: they run for every field of every record of a log.
class Adif3Record {
public:
    // Starts a new record; the room of the last one is kept.
    void clear() noexcept { used_ = 0; }
    // The record so far, valid until the next field or clear().
    QStringView text() const noexcept { return QStringView(record_.data(), used_); }

    // Appends <TAG:length>value when value is not empty, made ASCII first when
    // it is not.
    void put(QStringView tag, QStringView value) {
        if (!AsciiTransliterator::isPrintableAscii(value))
            putAscii(tag, value);
        else
            putPlain(tag, value);
    }
    // The same for a value known to be printable ASCII.
    // With type, the type indicator after the length: <TAG:n:T>.
    void putPlain(QStringView tag, QStringView value, char16_t type = 0) {
        if (value.isEmpty())
            return;
        const qsizetype n = value.size();
        const qsizetype digits = n < 10 ? 1 : n < 100 ? 2 : text::decimalLength(n);
        char16_t* out = room(tag.size() + digits + n + (type ? 5 : 3));
        *out++ = u'<';
        out = text::copyUnits(out, tag);
        *out++ = u':';
        out = text::writeDecimal(out, value.size());
        if (type) {
            *out++ = u':';
            *out++ = type;
        }
        *out++ = u'>';
        text::copyUnits(out, value);
    }
    // Appends an application field with its type indicator,
    // <TAG:length:TYPE>VALUE, the value in ASCII with its letters in upper
    // case; nothing for an empty value.
    void putApplication(QStringView tag, char16_t type, QStringView value) {
        // A copy only for text outside printable ASCII, which no Cabrillo log
        // should hold.
        QString ascii;
        if (!AsciiTransliterator::isPrintableAscii(value)) {
            ascii = ascii_.toAscii(value);
            value = text::trim(ascii);
        }
        QVarLengthArray<char16_t, 32> upper(value.size());
        std::transform(value.begin(), value.end(), upper.begin(), [](QChar c) {
            const char16_t u = c.unicode();
            return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
        });
        putPlain(tag, QStringView(upper.constData(), upper.size()), type);
    }
    // Appends fields made by fixedFields (or any text) as they are.
    void putFields(QStringView fields) { text::copyUnits(room(fields.size()), fields); }
    // A number's field.
    void putNumber(QStringView tag, int value) {
        // An int takes at most 11 units; the rest is room that GCC's bounds
        // check wants to see for the fixed-size moves of the record writer.
        char16_t digits[32];
        char16_t* end = text::writeDecimal(digits, value);
        putPlain(tag, QStringView(digits, end));
    }
    // value's field with its letters in upper case.
    void putUpper(QStringView tag, QStringView value) {
        char16_t upper[16];
        if (value.size() > 16 || !AsciiTransliterator::isPrintableAscii(value))
            return put(tag, value);
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t u = value[i].unicode();
            upper[i] = u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
        }
        putPlain(tag, QStringView(upper, value.size()));
    }
    // The tokens with a space between them. Tokens hold no white space, so the
    // value is printable ASCII when each token is: then it goes straight into
    // the record, without a copy; else through buffer.
    void putJoined(QStringView tag, std::span<const QStringView> tokens, QString& buffer) {
        if (tokens.size() == 1)
            return put(tag, tokens.front());
        qsizetype n = static_cast<qsizetype>(tokens.size()) - 1;
        bool plain = true;
        for (const QStringView t : tokens) {
            n += t.size();
            plain = plain && AsciiTransliterator::isPrintableAscii(t);
        }
        if (!plain) {
            buffer.resize(0);
            for (const QStringView t : tokens) {
                if (!buffer.isEmpty())
                    buffer.append(u' ');
                buffer.append(t);
            }
            return put(tag, buffer);
        }
        const qsizetype digits = n < 10 ? 1 : n < 100 ? 2 : text::decimalLength(n);
        char16_t* out = room(tag.size() + digits + n + 3);
        *out++ = u'<';
        out = text::copyUnits(out, tag);
        *out++ = u':';
        out = text::writeDecimal(out, n);
        *out++ = u'>';
        out = text::copyUnits(out, tokens.front());
        for (const QStringView t : tokens.subspan(1)) {
            *out++ = u' ';
            out = text::copyUnits(out, t);
        }
    }

    // Fields the same in every record, written once here and copied whole
    // with putFields; clears the record.
    QString fixedFields(std::initializer_list<std::pair<QStringView, QStringView>> fields);
    // value in printable ASCII: itself when it is so already.
    QString ascii(QStringView value);

private:
    // Where the next size characters of the record go; the record grows in
    // large steps, so that a line costs no allocation once it has grown.
    char16_t* room(qsizetype size) {
        if (used_ + size > static_cast<qsizetype>(record_.size())) [[unlikely]]
            record_.resize(std::max(2 * record_.size(), static_cast<size_t>(used_ + size + 512)));
        char16_t* out = record_.data() + used_;
        used_ += size;
        return out;
    }
    // A value outside printable ASCII, transliterated; nothing when that leaves
    // only blanks.
    void putAscii(QStringView tag, QStringView value);

    // Its first used_ characters are the record so far; a plain array, so
    // that a field costs no check for sharing.
    std::vector<char16_t> record_;
    qsizetype used_ = 0;
    AsciiTransliterator ascii_;
};

} // namespace ravenquay
