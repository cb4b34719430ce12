#include "ErrorBox.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using ravenquay::ErrorBox;

TEST(ErrorBoxTest, AddsAPeriodOnlyAfterCharactersAboveThePeriod) {
    const struct {
        QString message;
        QString text;
    } cases[] = {
        {QStringLiteral("Cannot open file \"/a/b.cbr\". No such file or directory"),
         QStringLiteral("Cannot open file \"/a/b.cbr\". No such file or directory.")},
        {QStringLiteral("'2G' is not a valid floating point value"),
         QStringLiteral("'2G' is not a valid floating point value.")},
        {QStringLiteral("ends in a digit 7"), QStringLiteral("ends in a digit 7.")},
        {QStringLiteral("ends in a slash/"), QStringLiteral("ends in a slash/.")}, // '/' is '.' + 1
        {QStringLiteral("ends in a colon:"), QStringLiteral("ends in a colon:.")},
        {QStringLiteral("ends in \u00e4"), QStringLiteral("ends in \u00e4.")},
        {QStringLiteral("already a sentence."), QStringLiteral("already a sentence.")},
        {QStringLiteral("ends in a hyphen-"),
         QStringLiteral("ends in a hyphen-")}, // '-' is '.' - 1
        {QStringLiteral("ends in a space "), QStringLiteral("ends in a space ")},
        {QStringLiteral("quoted '2G'"), QStringLiteral("quoted '2G'")},
        {QStringLiteral("(in brackets)"), QStringLiteral("(in brackets)")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBox::text(c.message), c.text) << c.message.toStdString();
}

TEST(ErrorBoxTest, TitleIsTheExecutableNameCutAtItsFirstDotWithTheRestInLowerCase) {
    const struct {
        QString path;
        QString title;
    } cases[] = {
        {QStringLiteral("C:\\Program Files\\Ravenquay\\Ravenquay.exe"),
         QStringLiteral("Ravenquay")},
        {QStringLiteral("C:\\Tools\\RAVENQUAY.EXE"), QStringLiteral("Ravenquay")},
        {QStringLiteral("/usr/local/bin/ravenquay"), QStringLiteral("ravenquay")},
        {QStringLiteral("/opt/dotted.dir/My.App.bin"), QStringLiteral("My")},
        {QStringLiteral("D:/mixed\\sep/CabConv.exe"), QStringLiteral("Cabconv")},
        {QStringLiteral("X"), QStringLiteral("X")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBox::applicationTitle(c.path), c.title) << c.path.toStdString();
}
