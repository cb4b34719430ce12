// TextEncoding: how the bytes of a text without a byte-order mark become characters.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringView>

#include <optional>

namespace ravenquay {

// How the bytes of a text without a byte-order mark become characters: the
// system's 8-bit code page (the default), one of Qt's own encodings, or a code
// page that ICU converts (Windows and ISO code pages, the multi-byte East Asian
// ones, UTF-32 and the like). ICU does the same on every platform, with or
// without a Qt built against it.
class TextEncoding {
public:
    TextEncoding() = default;
    // Implicit: every Qt encoding is a text encoding.
    TextEncoding(QStringConverter::Encoding encoding) : qt_(encoding) {}

    // The encoding that name stands for, with ICU's aliases and letter case
    // aside ("cp1251", "Windows-1251", "latin1", "Shift_JIS", "Locale" for the
    // system's code page); nullopt when neither ICU nor Qt knows it.
    static std::optional<TextEncoding> fromName(QStringView name);

    bool usesIcu() const noexcept { return !icuName_.isEmpty(); }
    // ICU's own name of the converter; empty for a Qt encoding.
    const QByteArray& icuName() const noexcept { return icuName_; }
    // Meaningful only when !usesIcu().
    QStringConverter::Encoding qtEncoding() const noexcept { return qt_; }

    // The system's 8-bit code page, as a text without a mark is read by default.
    bool isSystem() const noexcept { return !usesIcu() && qt_ == QStringConverter::System; }

    // Whether every LF byte is a line feed and the bytes after it start a new
    // character with no state carried over: the text can then be cut after any
    // LF byte and each piece decoded on its own.
    bool cutsAfterLineFeeds() const;

    // A name for messages and tests.
    QString name() const;

    friend bool operator==(const TextEncoding& a, const TextEncoding& b) noexcept {
        return a.qt_ == b.qt_ && a.icuName_ == b.icuName_;
    }

private:
    QStringConverter::Encoding qt_ = QStringConverter::System;
    QByteArray icuName_;
};

} // namespace ravenquay
