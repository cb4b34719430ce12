// CountryFile::Parser: the reader of cty.dat, a line at a time, into a CountryFile.
#pragma once

#include "CountryFile.h"
#include "Failure.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace ravenquay {

// Reads the file a line at a time; a failure names the line.
class CountryFile::Parser {
public:
    explicit Parser(CountryFile& file) : file_(file) {}

    // One line of the file; number, from 1, names it in a failure.
    void line(QStringView text, qsizetype number);

    // After the last line: fails where the file ends inside an entity.
    void finish();

private:
    static int continentOf(QStringView text) noexcept;

    [[noreturn]] void fail(const QString& what) const {
        throw Failure(QStringLiteral("%1:%2: %3").arg(file_.path_).arg(number_).arg(what));
    }

    int number(QStringView text, int low, int high, const char* what) const;

    float degrees(QStringView text, double limit, const char* what) const;

    std::int8_t continent(QStringView text) const;

    // "Name: CQ: ITU: continent: latitude: longitude: offset: prefix:"
    void entity(QStringView text);

    // Up to the closing character, from just after the opening one.
    QStringView enclosed(QStringView item, qsizetype& at, char16_t close) const;

    // "DL", "=DL0ABC", "K0(4)[7]", "=KC4AAA(13)[73]{AN}<-77.8/166.6>~-12~"
    void alias(QStringView item);

    static bool sameFigures(const Figures& a, const Figures& b) noexcept;

    CountryFile& file_;
    qsizetype number_ = 0;
    qsizetype entityLine_ = 0;
    qsizetype ownAt_ = 0;
    bool inList_ = false;
};

} // namespace ravenquay
