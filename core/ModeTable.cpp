/*
 * Turns a mode code into its table text by searching every line of a loaded "code=text" list, with
 * the last answer cached until the list is replaced.
 */
#include "ModeTable.h"

#include "Text.h"
#include "TextFileReader.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace ravenquay {

void ModeTable::setLines(LineList lines) {
    modelist_ = std::move(lines);
    haveLast_ = false;
}

// Writes the one-entry cache although const, so threads sharing a table need a lock of their own.
QString ModeTable::Mode(QStringView mode) const {
    if (haveLast_ && mode == lastCode_)
        return lastResult_;
    lastResult_ = lookup(mode);
    lastCode_ = mode.toString();
    haveLast_ = true;
    return lastResult_;
}

QString ModeTable::lookup(QStringView mode) const {
    if (mode.isEmpty())
        return QString();
    QStringView result = mode;
    // No break at a match: with "A=1" and "AB=2", code "A" gives "2". Without a match the code
    // itself comes back.
    for (qsizetype i = 0; i < modelist_.size(); ++i) {
        const QStringView line = modelist_.at(i);
        if (!line.contains(mode))
            continue;
        const QStringView trimmed = text::trim(line);
        const qsizetype eq = trimmed.indexOf(u'=');
        result = eq < 0 ? trimmed : trimmed.sliced(eq + 1);
    }
    return result.toString();
}

void ModeTable::LoadModeTable(const QString& folder) {
    const QString path = QDir(folder).filePath(kFileName.toString());
    if (!QFileInfo(path).isFile())
        return;
    setLines(TextFileReader::readFile(path));
}

} // namespace ravenquay
