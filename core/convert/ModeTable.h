// ModeTable: Cabrillo mode codes translated into ADIF mode names through MODE.txt.
#pragma once

#include "FileLocations.h"
#include "LineList.h"
#include "ModeLookup.h"

#include <QString>
#include <QStringView>

#include <array>

namespace ravenquay {

// Translates Cabrillo mode codes into ADIF mode names through the lines of a
// user-editable MODE.txt, each written as CODE=NAME and kept as read.
//
// Not safe to share between threads, even const: a lookup keeps its answer
// in the table (and modeView's answer lasts until the next lookup). Give each
// thread a copy of its own.
class ModeTable : public ModeLookup {
public:
    ModeTable() = default;
    explicit ModeTable(LineList lines) : modelist_(std::move(lines)) {}

    const LineList& modelist() const noexcept { return modelist_; }
    void setLines(LineList lines);
    void clear() { setLines({}); }

    // Every line containing mode (case-sensitive, anywhere in the line as
    // stored) is a match; the last match wins and gives the text after the first
    // '=' of the trimmed line (untrimmed), or the whole trimmed line when it has
    // no '='. With no match, mode itself is the result (an empty mode matches no
    // line).
    QString Mode(QStringView mode) const;
    // The same, without a copy: the view lasts until the next lookup.
    QStringView modeView(QStringView mode) const override;

    // Fills the table from "MODE.txt" in folder when such a file exists; a
    // missing file leaves the table empty. Throws Failure when the file exists
    // but cannot be read (the table is then left empty).
    void LoadModeTable(const QString& folder);

    static constexpr QStringView kFileName = FileLocations::kModeTableFileName;

private:
    QString lookup(QStringView mode) const;

    LineList modelist_;
    // The table never changes while a log is converted and a log uses few
    // codes, mixed line by line: the answers for the last few codes are kept.
    struct Answer {
        QString code;
        QString result;
    };
    static constexpr int kKeptAnswers = 8;
    mutable std::array<Answer, kKeptAnswers> answers_;
    mutable int answerCount_ = 0;
    mutable int nextAnswer_ = 0;
    const QString& answer(QStringView mode) const;
};

} // namespace ravenquay
