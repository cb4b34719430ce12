// IniFile: the file's lines kept as read, sections and keys found among them, values changed
// in place.
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace ravenquay {

namespace {

constexpr bool isBlank(QChar c) noexcept {
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s) noexcept {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// The name of a "[name]" header line; a null view for any other line.
QStringView headerName(QStringView line) {
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return {};
    QStringView inner = t.sliced(1);
    const qsizetype close = inner.indexOf(u']');
    if (close >= 0)
        inner = inner.first(close);
    const QStringView name = trimBlanks(inner);
    return name.isNull() ? QStringView(u"") : name;
}

// The key of a "key=value" line; a null view for blank lines, comments and
// lines without "=".
QStringView entryKey(QStringView line) {
    const QStringView t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return {};
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return {};
    const QStringView key = trimBlanks(t.first(eq));
    return key.isNull() ? QStringView(u"") : key;
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile IniFile::load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        IniFile unreadable;
        unreadable.readFailed_ = true;
        return unreadable;
    }
    return fromBytes(file.readAll());
}

IniFile IniFile::fromBytes(QByteArrayView bytes) {
    IniFile ini;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.byteOrderMark_ = true;
        text = QString::fromUtf8(bytes.sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        ini.encoding_ = Encoding::Utf16LE;
        ini.byteOrderMark_ = true;
        text = QStringDecoder(QStringConverter::Utf16LE).decode(bytes.sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        ini.encoding_ = Encoding::Utf16BE;
        ini.byteOrderMark_ = true;
        text = QStringDecoder(QStringConverter::Utf16BE).decode(bytes.sliced(2));
    } else {
        // A file in a Windows 8-bit code page is seldom valid UTF-8; Latin-1
        // keeps each of its bytes as one character, so it is written back as it
        // was read.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            ini.encoding_ = Encoding::Latin1;
            text = QString::fromLatin1(bytes);
        }
    }

    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        const qsizetype breakLength = (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        ini.lines_.push_back({text.sliced(start, i - start), text.sliced(i, breakLength)});
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < n)
        ini.lines_.push_back({text.sliced(start), QString()});
    return ini;
}

qsizetype IniFile::findSection(QStringView section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const QStringView name = headerName(lines_[i].text);
        if (!name.isNull() && sameName(name, section))
            return static_cast<qsizetype>(i);
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    auto i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && headerName(lines_[i].text).isNull())
        ++i;
    return static_cast<qsizetype>(i);
}

qsizetype IniFile::findKey(qsizetype header, QStringView key) const {
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QStringView k = entryKey(lines_[static_cast<size_t>(i)].text);
        if (!k.isNull() && sameName(k, key))
            return i;
    }
    return -1;
}

bool IniFile::hasSection(QStringView section) const {
    return findSection(section) >= 0;
}

bool IniFile::contains(QStringView section, QStringView key) const {
    const qsizetype header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QString IniFile::value(QStringView section, QStringView key, const QString& defaultValue) const {
    const qsizetype header = findSection(section);
    const qsizetype at = header >= 0 ? findKey(header, key) : -1;
    if (at < 0)
        return defaultValue;
    const QStringView line = lines_[static_cast<size_t>(at)].text;
    QStringView v = trimBlanks(line.sliced(line.indexOf(u'=') + 1));
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\''))
        v = v.sliced(1, v.size() - 2);
    return v.toString();
}

QString IniFile::newLineBreak() const {
    for (const Line& line : lines_)
        if (!line.brk.isEmpty())
            return line.brk;
    return QStringLiteral("\r\n");
}

void IniFile::insertLine(qsizetype at, QString text) {
    const QString brk = newLineBreak();
    // The line before may be the file's last one, written without a break.
    if (at > 0 && lines_[static_cast<size_t>(at - 1)].brk.isEmpty())
        lines_[static_cast<size_t>(at - 1)].brk = brk;
    lines_.insert(lines_.begin() + at, Line{std::move(text), brk});
}

void IniFile::setValue(QStringView section, QStringView key, QStringView value) {
    qsizetype header = findSection(section);
    if (header < 0) {
        const auto count = static_cast<qsizetype>(lines_.size());
        if (count > 0 && !trimBlanks(lines_.back().text).isEmpty()) {
            insertLine(count, QString());
            header = count + 1;
        } else {
            header = count;
        }
        insertLine(header, QLatin1Char('[') + section.toString() + QLatin1Char(']'));
    }
    const qsizetype at = findKey(header, key);
    if (at >= 0) {
        QString& text = lines_[static_cast<size_t>(at)].text;
        text = entryKey(text).toString() + QLatin1Char('=') + value.toString();
        return;
    }
    qsizetype after = header;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (!entryKey(lines_[static_cast<size_t>(i)].text).isNull())
            after = i;
    insertLine(after + 1, key.toString() + QLatin1Char('=') + value.toString());
}

QByteArray IniFile::toBytes() const {
    QString text;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.brk;
    }
    switch (encoding_) {
    case Encoding::Latin1:
        return text.toLatin1();
    case Encoding::Utf16LE:
        return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case Encoding::Utf16BE:
        return QByteArray("\xFE\xFF", 2) + QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case Encoding::Utf8:
        break;
    }
    return (byteOrderMark_ ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

bool IniFile::save(const QString& path, QString* error) const {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Replacing a file we could not read would lose everything in it.
    if (readFailed_)
        return fail(QStringLiteral("The file could not be read"));
    // An atomic replace would also get past a read-only file, which the profile
    // services refuse to write. The permission bits count, not only access():
    // root may write anything, but a file nobody may write is read-only.
    const QFileInfo info(path);
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() &&
        (!info.isFile() || !info.isWritable() || !(info.permissions() & writeBits)))
        return fail(QStringLiteral("Permission denied"));
    QSaveFile file(path);
    const QByteArray bytes = toBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace ravenquay
