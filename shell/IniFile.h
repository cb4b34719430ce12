// IniFile: a settings file in the Windows profile (INI) format.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

namespace ravenquay {

// A settings file in the Windows profile (INI) format, as the Windows profile
// services read and write it, so that one file serves the program on both
// systems: "[Section]" headers, "key=value" lines with no quoting or escaping,
// section and key names compared without regard to case, the first of two equal
// sections or keys wins.
//
// Changes are made in place: every line the caller does not change keeps its
// bytes, its line break and its place (comments, blank lines, foreign sections
// and keys included). A new key goes after the last key of its section, a new
// section at the end of the file after a blank line. New lines take the line
// break of the file's first line; a new file gets CR LF, as Windows writes it.
// The encoding is kept too: a UTF-8 or UTF-16 byte-order mark is honoured and
// written back; bytes that are not valid UTF-8 are kept as they are.
class IniFile {
  public:
    IniFile() = default;

    // A missing file gives an empty one, as with the profile services. A file
    // that exists but cannot be read gives an empty one that refuses to be
    // saved over it (see readFailed()).
    static IniFile load(const QString& path);
    static IniFile fromBytes(QByteArrayView bytes);

    bool readFailed() const noexcept { return readFailed_; }

    bool hasSection(QStringView section) const;
    bool contains(QStringView section, QStringView key) const;
    // The text after the key's first "=", without surrounding blanks; a value
    // wrapped in a pair of double or single quotes loses them, as with the
    // profile services.
    QString value(QStringView section, QStringView key, const QString& defaultValue = {}) const;

    // Writes key=value verbatim. An existing key keeps its spelling and place.
    void setValue(QStringView section, QStringView key, QStringView value);

    QByteArray toBytes() const;

    // Replaces the file atomically. Fails, leaving the file as it was, when the
    // folder or an existing file is not writable, or when this file came from a
    // load that could not read it. error receives the system's reason.
    bool save(const QString& path, QString* error = nullptr) const;

  private:
    enum class Encoding { Utf8, Latin1, Utf16LE, Utf16BE };

    struct Line {
        QString text; // without its line break
        QString brk;  // "\r\n", "\n", "\r" or "" (last line without a break)
    };

    qsizetype findSection(QStringView section) const; // index of its header, or -1
    qsizetype sectionEnd(qsizetype header) const;     // index past its last line
    qsizetype findKey(qsizetype header, QStringView key) const;
    QString newLineBreak() const;
    void insertLine(qsizetype at, QString text);

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Utf8;
    bool byteOrderMark_ = false;
    bool readFailed_ = false;
};

} // namespace ravenquay
