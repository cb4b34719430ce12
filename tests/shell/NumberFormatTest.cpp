// Runs under a locale whose decimal separator is "," (LC_ALL=de_DE.UTF-8, set by
// the test's environment). Each test makes its own application object, which is
// what takes the user's locale over into the C library on Unix.
#include "NumberFormat.h"
#include "ConversionRun.h"
#include "ModeTable.h"
#include "TestSupport.h"
#include "TextFileReader.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace ravenquay;

namespace {

class CommaLocale : public testing::Test {
  protected:
    void SetUp() override {
        // The premise: without the start-up step this process writes "14,025".
        ASSERT_STREQ(std::localeconv()->decimal_point, ",")
            << "locale de_DE.UTF-8 is missing (scripts/setup.sh generates it)";
        ASSERT_EQ(QLocale().decimalPoint(), u',');
    }
    static QString printed(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        return QString::fromLatin1(text);
    }
    static LineList convert(const char* log) {
        ModeTable modes(TextFileReader::readFile(QStringLiteral(RAVENQUAY_MODE_TABLE)));
        ConversionState state;
        LineList out;
        ConversionRun::run(TextFileReader::readFile(testsupport::fixture(log)), state, modes, {},
                           out);
        return out;
    }

    int argc = 1;
    char name[8] = "numbers";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

TEST_F(CommaLocale, ConversionReadsAndWritesDotsWithoutTheStartUpStep) {
    EXPECT_EQ(printed(14.025), "14,025");
    EXPECT_EQ(convert("worked-normal.cbr"),
              TextFileReader::readFile(testsupport::fixture("worked-normal.adi")));
}

TEST_F(CommaLocale, StartUpStepMakesEveryNumberUseADot) {
    NumberFormat::apply();
    EXPECT_TRUE(NumberFormat::usesDecimalPoint());
    EXPECT_EQ(printed(14.025), "14.025");
    char* end = nullptr;
    EXPECT_EQ(std::strtod("14.025", &end), 14.025);
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), "1234.5"); // no group separator either
    EXPECT_EQ(QLocale::system().decimalPoint(), u',');       // the user's settings are left alone
    EXPECT_EQ(convert("worked-normal.cbr"),
              TextFileReader::readFile(testsupport::fixture("worked-normal.adi")));
}

} // namespace
