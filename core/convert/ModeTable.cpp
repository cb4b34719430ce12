// ModeTable: MODE.txt's lines read and kept, and the lookup of a code.
#include "ModeTable.h"

#include "Text.h"
#include "TextFileReader.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace ravenquay {

void ModeTable::setLines(LineList lines) {
    modelist_ = std::move(lines);
    answers_ = {};
    answerCount_ = 0;
    nextAnswer_ = 0;
}

QString ModeTable::Mode(QStringView mode) const {
    return answer(mode);
}

QStringView ModeTable::modeView(QStringView mode) const {
    return answer(mode);
}

const QString& ModeTable::answer(QStringView mode) const {
    for (int i = 0; i < answerCount_; ++i)
        if (text::equals(answers_[static_cast<size_t>(i)].code, mode))
            return answers_[static_cast<size_t>(i)].result;
    Answer& slot = answers_[static_cast<size_t>(nextAnswer_)];
    nextAnswer_ = (nextAnswer_ + 1) % kKeptAnswers;
    answerCount_ = std::max(answerCount_, nextAnswer_ == 0 ? kKeptAnswers : nextAnswer_);
    slot.code = mode.toString();
    slot.result = lookup(mode);
    return slot.result;
}

QString ModeTable::lookup(QStringView mode) const {
    if (mode.isEmpty())
        return QString();
    QStringView result = mode;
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
