/*
 * Feeds Cabrillo QSO lines to the parser and compares the ten text fields it splits them into.
 * Table cases go through parse(), which supplies a small fixed mode table, and fields() builds the
 * expected value. The failure tests cover an unreadable frequency and a target object that must
 * survive it; the last two tests call the token and dash helpers directly.
 */
#include "Failure.h"
#include "ModeLookup.h"
#include "QsoLineParser.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ravenquay;

namespace ravenquay {
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// QsoFields. The brackets make an empty field visible as [].
void PrintTo(const QsoFields& f, std::ostream* os) {
    for (const QString* s : {&f.freq, &f.mode, &f.date, &f.time, &f.sentcall, &f.sentrst,
                             &f.sentexch, &f.rcvdcall, &f.rcvdrst, &f.rcvdexch})
        *os << '[' << s->toStdString() << ']';
}
} // namespace ravenquay

namespace {

// The mode table's answers for a table of CW=CW and PH=SSB: other codes stay as they are.
class TwoModes final : public ModeLookup {
public:
    // The view returned for an unlisted code points at the caller's text and lives no longer than
    // that.
    QStringView modeView(QStringView code) const override {
        return code == u"PH" ? QStringView(u"SSB") : code;
    }
};

const ModeLookup& modes() {
    static const TwoModes table;
    return table;
}

QsoFields parse(const QString& line, TailRule tail = TailRule::Normal, bool reference = false) {
    return QsoLineParser::ParseQsoLine(line, tail, reference, modes());
}

// Values go by position: frequency, mode, date, time, then call, report and exchange of the sent
// side and of the received side. The array holds ten, so a longer list must not be passed.
QsoFields fields(std::initializer_list<const char16_t*> values) {
    QString f[10];
    int i = 0;
    for (const char16_t* v : values)
        f[i++] = QString::fromUtf16(v);
    return QsoFields{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]};
}

struct Case {
    const char* name;
    const char16_t* line;
    // Decides where a lone last token goes when the received side is one short: with 599 left
    // over, Normal makes it the exchange and leaves the report empty, Listener does the reverse.
    TailRule tail;
    // When set, a token after the sent exchange that looks like a canton or IOTA reference is
    // joined to it with one blank. A call such as NA1AA also matches by its continent letters, so
    // it ends up in the exchange and the later tokens move up one field.
    bool reference;
    QsoFields expected;
};

class ParseQsoLine : public testing::TestWithParam<Case> {};

TEST_P(ParseQsoLine, SplitsTheFields) {
    const Case& c = GetParam();
    const QsoFields got = parse(QString::fromUtf16(c.line), c.tail, c.reference);
    EXPECT_EQ(got, c.expected) << testing::PrintToString(got);
}

// A token fills one of the earlier fields only if a blank follows it; what is left at the end goes
// to the tail. So in runs_out_of_tokens the date is the rest of the line and lands in the received
// exchange with its dashes kept, and in last_token_never_a_reference ZH lands there too.
const Case kCases[] = {
    {"standard", u"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16", TailRule::Normal,
     false,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"N0CALL", u"599", u"15", u"XX9ZZZ", u"599",
             u"16"})},
    {"column_aligned", u"QSO:  14025 CW 2020-11-04 0712 N0CALL        599  15     XX9ZZZ   599 16  ",
     TailRule::Normal, false,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"N0CALL", u"599", u"15", u"XX9ZZZ", u"599",
             u"16"})},
    {"transmitter_number", u"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16   1",
     TailRule::Normal, false,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"N0CALL", u"599", u"15", u"XX9ZZZ", u"599",
             u"16   1"})},
    {"short_tail_normal", u"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599",
     TailRule::Normal, false,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"N0CALL", u"599", u"15", u"XX9ZZZ", u"",
             u"599"})},
    {"short_tail_listener", u"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599",
     TailRule::Listener, false,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"N0CALL", u"599", u"15", u"XX9ZZZ", u"599",
             u""})},
    {"canton", u"QSO: 14025 CW 2020-11-04 0712 HB9AAA 599 001 ZH DL1AAA 599 002",
     TailRule::Normal, true,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"HB9AAA", u"599", u"001 ZH", u"DL1AAA",
             u"599", u"002"})},
    {"iota", u"QSO: 14025 CW 2020-11-04 0712 HB9AAA 599 001   EU-005 DL1AAA 599 002",
     TailRule::Normal, true,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"HB9AAA", u"599", u"001 EU-005", u"DL1AAA",
             u"599", u"002"})},
    {"continent_call_taken_normal", u"QSO: 14025 CW 2020-11-04 0712 HB9AAA 599 001 NA1AA 599 002",
     TailRule::Normal, true,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"HB9AAA", u"599", u"001 NA1AA", u"599", u"",
             u"002"})},
    {"continent_call_taken_listener",
     u"QSO: 14025 CW 2020-11-04 0712 HB9AAA 599 001 SA1AA 599 002", TailRule::Listener, true,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"HB9AAA", u"599", u"001 SA1AA", u"599",
             u"002", u""})},
    {"reference_ignored_when_off", u"QSO: 14025 CW 2020-11-04 0712 HB9AAA 599 001 ZH DL1AAA 599 002",
     TailRule::Normal, false,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"HB9AAA", u"599", u"001", u"ZH", u"DL1AAA",
             u"599 002"})},
    {"last_token_never_a_reference", u"QSO: 14025 CW 2020-11-04 0712 HB9AAA 599 001 ZH",
     TailRule::Normal, true,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"HB9AAA", u"599", u"001", u"", u"", u"ZH"})},
    {"one_letter_not_a_continent", u"QSO: 14025 CW 2020-11-04 0712 HB9AAA 599 001 A DL1AAA 599",
     TailRule::Normal, true,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"HB9AAA", u"599", u"001", u"A", u"DL1AAA",
             u"599"})},
    {"runs_out_of_tokens", u"QSO: 14025 PH 2020-11-04", TailRule::Normal, false,
     fields({u"14.025", u"SSB", u"", u"", u"", u"", u"", u"", u"", u"2020-11-04"})},
    {"tab_trimmed_from_field_ends", u"QSO: 14025 CW\t 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16",
     TailRule::Normal, false,
     fields({u"14.025", u"CW", u"20201104", u"0712", u"N0CALL", u"599", u"15", u"XX9ZZZ", u"599",
             u"16"})},
    {"unknown_mode_passes_through", u"QSO: 14074 DG 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16",
     TailRule::Normal, false,
     fields({u"14.074", u"DG", u"20201104", u"0712", u"N0CALL", u"599", u"15", u"XX9ZZZ", u"599",
             u"16"})},
};

// The case name becomes part of the test name, so it must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ParseQsoLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& p) { return p.param.name; });

TEST(ParseQsoLineFailure, InvalidOrMissingFrequency) {
    // Only blanks separate tokens, so the tab before CW stays inside the frequency. A 14025 at the
    // end of the line has no blank behind it, is not taken, and leaves an empty frequency.
    struct {
        const char16_t* line;
        const char16_t* message;
    } const cases[] = {
        {u"QSO: 2G CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16",
         u"'2G' is not a valid floating point value"},
        {u"QSO:", u"'' is not a valid floating point value"},
        {u"QSO: 14025", u"'' is not a valid floating point value"},
        {u"QSO: 14025\tCW 2020-11-04", u"'14025\tCW' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            parse(QString::fromUtf16(c.line));
            // ADD_FAILURE does not return from the test, so the remaining lines are still tried.
            ADD_FAILURE() << "no failure for " << QString::fromUtf16(c.line).toStdString();
        } catch (const Failure& f) {
            EXPECT_EQ(f.message(), QString::fromUtf16(c.message));
        }
    }
}

TEST(ParseQsoLineFailure, LeavesReusedFieldsUntouched) {
    QsoFields f = parse(QStringLiteral("QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16"));
    const QsoFields before = f;
    // This overload fills an existing object. LIGHT fails as the frequency, and nothing may have
    // been written to f by then.
    EXPECT_THROW(QsoLineParser::ParseQsoLine(u"QSO: LIGHT CW", TailRule::Normal, false, modes(), f),
                 Failure);
    EXPECT_EQ(f, before);
}

TEST(TakeField, TakesTrimmedTokenOrNothing) {
    QStringView r = u"CW   2020-11-04";
    EXPECT_EQ(QsoLineParser::TakeField(r), u"CW");
    EXPECT_EQ(r, u"2020-11-04");
    // No blank follows the last token, so nothing is taken and r keeps it as the rest of the line.
    EXPECT_TRUE(QsoLineParser::TakeField(r).isEmpty());
    EXPECT_EQ(r, u"2020-11-04");
}

TEST(RemoveDashes, RemovesTheFirstTwo) {
    EXPECT_EQ(QsoLineParser::RemoveDashes(u"2020-11-04"), u"20201104");
    EXPECT_EQ(QsoLineParser::RemoveDashes(u"2020-1104"), u"20201104");
    EXPECT_EQ(QsoLineParser::RemoveDashes(u"20201104"), u"20201104");
    EXPECT_EQ(QsoLineParser::RemoveDashes(u"1-2-3-4"), u"123-4");
    EXPECT_EQ(QsoLineParser::RemoveDashes(u"--"), u"");
}

} // namespace
