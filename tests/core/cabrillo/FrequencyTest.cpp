/*
 * Runs the conversion of a frequency text in kHz to MHz text against a table of accepted inputs
 * and a table of refused ones, with two single tests for the top of the range. Results are
 * compared as strings, so sign, rounding and the number of decimals all count.
 */
#include "Failure.h"
#include "Frequency.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using ravenquay::Failure;
using ravenquay::Frequency;

namespace {

struct Accepted {
    const char16_t* khz;
    const char16_t* mhz;
};

class FrequencyAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(FrequencyAccepts, GivesMegahertzWithThreeDecimals) {
    EXPECT_EQ(Frequency::toMegahertz(GetParam().khz), QString::fromUtf16(GetParam().mhz));
}

// In the positive rows a half rounds up at the third decimal: 14074.5 kHz is 14.0745 MHz and gives
// 14.075, and in 9999.5 the carry runs through to 10.000. A negative value that rounds to zero
// keeps its sign (-0.4), while a zero written with a minus loses it (-0).
INSTANTIATE_TEST_SUITE_P(
    Table, FrequencyAccepts,
    testing::Values(Accepted{u"14025", u"14.025"}, Accepted{u"7012", u"7.012"},
                    Accepted{u"50", u"0.050"}, Accepted{u"0", u"0.000"},
                    Accepted{u"14074.5", u"14.075"},  // a double would give 14.074
                    Accepted{u"14074.4999", u"14.074"}, Accepted{u"-14025", u"-14.025"},
                    Accepted{u"-0.4", u"-0.000"}, Accepted{u"-0", u"0.000"},
                    Accepted{u"+14025", u"14.025"}, Accepted{u".", u"0.000"},
                    Accepted{u"-.", u"0.000"}, Accepted{u".5", u"0.001"}, Accepted{u"0.49", u"0.000"},
                    Accepted{u"5.", u"0.005"}, Accepted{u"1.4025E4", u"14.025"},
                    Accepted{u"14025e+0", u"14.025"}, Accepted{u"1e-999999999", u"0.000"},
                    Accepted{u"0e999999999", u"0.000"}, Accepted{u"9999.5", u"10.000"},
                    Accepted{u"00014025.000", u"14.025"}, Accepted{u"999.9999", u"1.000"},
                    Accepted{u"1e6", u"1000.000"}, Accepted{u"10368100", u"10368.100"}));

TEST(Frequency, LargestFiniteDoubleIsAccepted) {
    const QString out = Frequency::toMegahertz(u"1.7976931348623157e308");
    // Of 309 integer digits, the division by 1000 leaves 306 before the point; the point and three
    // decimals add 4.
    EXPECT_EQ(out.size(), 306 + 4);
    EXPECT_TRUE(out.startsWith(u"179769313486231570"));
    EXPECT_TRUE(out.endsWith(u"000.000"));
}

class FrequencyRejects : public testing::TestWithParam<const char16_t*> {};

TEST_P(FrequencyRejects, WithTheConversionMessage) {
    const QString text = QString::fromUtf16(GetParam());
    try {
        Frequency::toMegahertz(text);
        FAIL() << "accepted " << text.toStdString();
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value"));
    }
}

// A value too large is refused with the same message as malformed text, while 1e-999999999 in the
// table above is accepted as zero.
INSTANTIATE_TEST_SUITE_P(Table, FrequencyRejects,
                         testing::Values(u"", u"2G", u"LIGHT", u"14,025", u"14 025", u"1,402.5",
                                         u"+", u"-", u"e5", u"1e", u"1e+", u"1.2.3", u"0x10",
                                         u"14025\t", u" 14025", u"\u0661\u0664", u"inf", u"nan",
                                         u"1e400", u"1e999999999", u"1.8e308",
                                         u"1e99999999999999999999999"));

TEST(Frequency, FiveThousandDigitIntegerIsBeyondDoubleRange) {
    // There is no exponent here, so the size has to come from the number of digits.
    const QString text(5000, u'9');
    EXPECT_THROW(Frequency::toMegahertz(text), Failure);
}

} // namespace
