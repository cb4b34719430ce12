// The WPX prefixes of calls, the rules' own examples first, and their call areas.
#include "WpxPrefix.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using ravenquay::WpxPrefix;

namespace {

// Which digit ends the prefix depends on the shape of the call: a portable digit replaces the
// call's own (K1TEO/8 gives K8), a call or portable prefix without a digit gets a 0 (XEFTJW gives
// XE0), and a run of digits stays whole (LY1000A gives LY1000). Text that is no call must give an
// empty prefix.
TEST(WpxPrefix, TheRulesExamplesAndTheUsualCalls) {
    const struct {
        const char* call;
        const char* prefix;
    } cases[] = {
        {"N8BJQ/KH9", "KH9"},
        {"PA/N8BJQ", "PA0"},
        {"XEFTJW", "XE0"},
        {"K1TEO/8", "K8"},
        {"N8BJQ", "N8"},
        {"LY1000A", "LY1000"},
        {"4U1ITU", "4U1"},
        {"3DA0BP", "3DA0"},
        {"2E0ABC", "2E0"},
        {"4UNR", "4U0"},
        {"K1ABC/P", "K1"},
        {"K1ABC/M", "K1"},
        {"K1ABC/MM", "K1"},
        {"K1ABC/AM", "K1"},
        {"K1ABC/QRP", "K1"},
        {"K1ABC/A", "K1"},
        {"DL/K1ABC/P", "DL0"},
        {"KH6/K1ABC", "KH6"},
        {"VP2E/K1ABC", "VP2"},
        {"k1teo/8", "K8"},
        {" W1AW ", "W1"},
        {"RA9ABC/3/P", "RA3"},
        {"", ""},
        {"1234", ""},
        {"K1A B", ""},
        {"K1ABC/", "K1"},
        {"/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WpxPrefix::of(QString::fromLatin1(c.call)), QLatin1StringView(c.prefix))
            << c.call;
}

TEST(WpxPrefix, CallAreaThePortableDigitFirst) {
    const struct {
        const char* call;
        char area; // 0: none
    } cases[] = {
        {"K1ABC/4", '4'}, {"W1AW", '1'}, {"KH6/K1ABC", '6'}, {"XEFTJW", 0}, {"PA/N8BJQ", 0},
        {"K1ABC/P", '1'}, {"", 0},       {"LY1000A", '0'},
    };
    // A 0 in the row becomes a null QChar. PA/N8BJQ expects that although its prefix is PA0: the 0
    // filled in for the prefix is no call area, while the last digit of LY1000A is one.
    for (const auto& c : cases)
        EXPECT_EQ(WpxPrefix::callArea(QString::fromLatin1(c.call)),
                  c.area ? QChar(QLatin1Char(c.area)) : QChar())
            << c.call;
}

} // namespace
