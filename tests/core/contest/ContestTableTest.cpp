/*
 * Checks the contest table from its text to its use on exchanges. Rows are read from the shipped
 * file or from a few lines in memory, looked up by name, and the Contest found hands its sent or
 * received pattern and its own codes to ExchangeFit. Other tests cover the optional columns, rows
 * that replace earlier ones, and malformed lines, which must leave the table as it was. Contests
 * are held by pointer into the table, so each test keeps its table in a local variable for as long
 * as it uses them.
 */
#include "ContestTable.h"
#include "AdifBands.h"
#include "Failure.h"
#include "TestSupport.h"
#include "TextFileReader.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace ravenquay;
using testsupport::lines;

namespace {

// Returned by value, so each test reads the file anew and owns its table.
ContestTable shipped() {
    ContestTable table;
    table.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
    return table;
}

// The view points into the contest's own string and lasts no longer than the table. A null contest
// gives "(none)", so a failed lookup shows as a readable mismatch instead of a crash.
QStringView fieldOf(const Contest* c) {
    return c ? QStringView(c->adifId) : QStringView(u"(none)");
}

} // namespace

TEST(ContestTable, ShippedTableHoldsTheMajorContests) {
    const ContestTable table = shipped();
    // A lower bound, so that rows can be added without touching the test.
    EXPECT_GE(table.contests().size(), 60u);
    // Cabrillo names that differ from ADIF's, matched as loggers spell them.
    const std::pair<const char16_t*, const char16_t*> names[] = {
        {u"CQ-WW-CW", u"CQ-WW-CW"},       {u"arrl-fd", u"ARRL-FIELD-DAY"},
        {u"WAE CW", u"DARC-WAEDC-CW"},    {u"SP_DX", u"SPDXContest"},
        {u"AADX-CW", u"ALL-ASIAN-DX-CW"}, {u"ARRL-VHF-JUN", u"ARRL-VHF-JUN"},
        {u"WW-DIGI", u"WW-DIGI"},         {u"ARRL-RTTY-ROUNDUP", u"ARRL-RTTY"},
        {u" lz dx ", u"LZ DX"},           {u"ARRL-SS-CW", u"ARRL-SS-CW"},
    };
    for (const auto& [cabrillo, adif] : names)
        EXPECT_EQ(fieldOf(table.find(cabrillo)), QStringView(adif))
            << QString::fromUtf16(cabrillo).toStdString();
    EXPECT_EQ(table.find(u"NO-SUCH-CONTEST"), nullptr);
    // No ADIF value: the log's own name is kept.
    ASSERT_NE(table.find(u"DARC-10"), nullptr);
    // The name is found and yet has no ADIF value, so callers have to tell an empty adifId from a
    // null contest.
    EXPECT_TRUE(table.find(u"DARC-10")->adifId.isEmpty());
}

// Names as real logs write them: any case and separators, the sponsor's full
// name, a year, a region or mode suffix where it tells no rows apart.
TEST(ContestTable, NamesAsLogsWriteThem) {
    const ContestTable table = shipped();
    const std::pair<const char16_t*, const char16_t*> names[] = {
        {u"SA-10", u"SA10M"},
        {u"sa/10.m", u"SA10M"},
        {u"South America 10 Meter Contest", u"SA10M"},
        {u"SA10M-DX", u"SA10M"},
        {u"SA-10-CW 2024", u"SA10M"},
        {u"CQ-WW-CW-2023", u"CQ-WW-CW"},
        {u"CQWPX2023-SSB", u"CQ-WPX-SSB"},
        {u"CQ World Wide DX Contest SSB", u"CQ-WW-SSB"},
        {u"ARRL-DX-CW-DX", u"ARRL-DX-CW"},
        {u"NAQP-SSB-NA", u"NAQP-SSB"},
        {u"2024 ARRL 10 Meter", u"ARRL-10"},
        // A suffix that tells rows apart stays: no row is guessed.
        {u"CQ-WW", nullptr},
        {u"CQ-WW-MIXED", nullptr},
        {u"ARRL-DX", nullptr},
        {u"DX", nullptr},
        {u"2024", nullptr},
    };
    // The second column is the row's first name, not its ADIF value. nullptr means that the lookup
    // has to miss: CQ-WW could be the CW, SSB or RTTY row, so it leads to none of them.
    for (const auto& [name, first] : names) {
        const Contest* c = table.find(name);
        // Both a miss and an expected miss become "(none)", so the same comparison serves hits and
        // misses.
        EXPECT_EQ(c ? c->names.front().toStdString() : std::string("(none)"),
                  first ? QString::fromUtf16(first).toStdString() : std::string("(none)"))
            << QString::fromUtf16(name).toStdString();
    }
}

// Every name of the shipped table leads to its own row, so that no two rows
// share a name once case and separators are left out.
TEST(ContestTable, EveryShippedNameLeadsToItsRow) {
    const ContestTable table = shipped();
    // The comparison is by address: a second row claiming the name would give another pointer even
    // if its contents were equal.
    for (const Contest* c : table.contests())
        for (const QString& name : c->names)
            EXPECT_EQ(table.find(name), c) << name.toStdString();
}

TEST(ContestTable, NearestNamesOfAnUnknownName) {
    const ContestTable table = shipped();
    EXPECT_EQ(table.nearestNames(u"SA-10-METRE"), QStringList{QStringLiteral("SA10M")});
    // The order counts too, and it is not alphabetical: SSB comes before RTTY.
    EXPECT_EQ(table.nearestNames(u"cq ww"),
              QStringList({QStringLiteral("CQ-WW-CW"), QStringLiteral("CQ-WW-SSB"),
                           QStringLiteral("CQ-WW-RTTY")}));
    // The second argument caps the list, here at one of the three names above.
    EXPECT_EQ(table.nearestNames(u"cq ww", 1).size(), 1);
    // A name with nothing close gives an empty list, not the least distant row.
    EXPECT_TRUE(table.nearestNames(u"NEW-YORK-QSO-PARTY").isEmpty());
    // The name is quoted without its outer blanks, and the second argument becomes the middle part
    // of the message.
    EXPECT_EQ(table.notInTable(u" SA-10-METRE ", u"the exchange stays as it is"),
              QStringLiteral("contest 'SA-10-METRE' is not in the contest table (nearest: "
                             "SA10M); the exchange stays as it is; add the name to CONTESTS.txt"));
    // With no near name the bracketed part is left out altogether.
    EXPECT_EQ(table.notInTable(u"NYQP", u"then"),
              QStringLiteral("contest 'NYQP' is not in the contest table; then; add the name to "
                             "CONTESTS.txt"));
}

// Codes contests use beside ADIF's: they fit their kind, and give ADIF's
// value where ADIF has one; a code line that does not parse names its line.
TEST(ContestTable, CodesBesideAdifs) {
    const ContestTable table = shipped();
    const Contest* day = table.find(u"CANADA-DAY");
    ASSERT_NE(day, nullptr);
    const QStringView pq[] = {u"59", u"PQ"};
    const QStringView xx[] = {u"59", u"XX"};
    // The result is the index of the alternative that fits, so 0 is a success and -1 means that
    // none fits.
    EXPECT_EQ(ExchangeFit::fit(day->received, pq, {}, {}, day->codes.get()).alternative, 0);
    // The same tokens without the row's codes do not fit, which shows that PQ comes from the table
    // and not from ADIF's list.
    EXPECT_EQ(ExchangeFit::fit(day->received, pq).alternative, -1);
    // Codes add single values; they do not open the kind to any two letters.
    EXPECT_EQ(ExchangeFit::fit(day->received, xx, {}, {}, day->codes.get()).alternative, -1);
    // Codes are matched in any case (lb gives NL), and a value the codes do not change, such as
    // CT, comes back as itself.
    const struct {
        TokenKind kind;
        const char16_t* token;
        const char* adif;
    } values[] = {
        {TokenKind::State, u"PQ", "QC"},     {TokenKind::State, u"lb", "NL"},
        {TokenKind::State, u"CT", "CT"},     {TokenKind::Section, u"YUK", "NT"},
        {TokenKind::Section, u"NWT", "NWT"},
    };
    for (const auto& v : values)
        EXPECT_EQ(ExchangeFit::adifValue(v.kind, v.token, day->codes.get()).toStdString(), v.adif)
            << QString::fromUtf16(v.token).toStdString();

    // A code ADIF has no value for fits, and fills no field.
    ContestTable own;
    // The "-" in place of a value says that ADIF has none for this code.
    own.read(lines({"= sect OLD -", "A : - : rst sect : rst sect"}), QStringLiteral("own"));
    const QStringView old[] = {u"599", u"OLD"};
    const Contest* a = own.find(u"A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ExchangeFit::fit(a->sent, old, {}, {}, a->codes.get()).alternative, 0);
    // The token fitted above, so an empty value here does not mean a bad exchange; it means there
    // is nothing to write into the field.
    EXPECT_TRUE(ExchangeFit::adifValue(TokenKind::Section, u"OLD", a->codes.get()).isEmpty());

    ContestTable bad;
    // In turn: a code without its value, a kind that does not exist, and a value that is no state.
    for (const char* line : {"= state PQ", "= zone PQ QC", "= state PQ XX"}) {
        try {
            bad.read(lines({"# codes", line}), QStringLiteral("CONTESTS.txt"));
            ADD_FAILURE() << line;
        } catch (const Failure& failure) {
            // The start alone is compared, which leaves the wording after the line number free.
            EXPECT_TRUE(failure.message().startsWith(QStringLiteral("CONTESTS.txt:2: ")))
                << failure.message().toStdString();
        }
    }
}

TEST(ContestTable, AlternativesAreChosenByTheTokensShape) {
    const ContestTable table = shipped();
    const Contest* dx = table.find(u"ARRL-DX-CW");
    ASSERT_NE(dx, nullptr);
    // Both exchanges have two tokens, so their number cannot decide; the second token has to. 1TT
    // reads as a power, T being the usual Morse short form of 0, and CT as a state.
    const QStringView state[] = {u"599", u"CT"};
    const QStringView power[] = {u"599", u"1TT"};
    EXPECT_EQ(ExchangeFit::fit(dx->received, power).alternative, 0);
    EXPECT_EQ(ExchangeFit::fit(dx->received, state).alternative, 1);
    const Contest* ww = table.find(u"CQ-WW-CW");
    // CQ zones run from 1 to 40, so 41 is the first number past the range.
    const QStringView zone41[] = {u"599", u"41"};
    const ExchangeFit::Fit bad = ExchangeFit::fit(ww->received, zone41);
    EXPECT_EQ(bad.alternative, -1);
    // The message names the token and the kind it failed, so a user can find it in the log.
    EXPECT_EQ(bad.problem, QStringLiteral("'41' is no cqz"));
    const QStringView missing[] = {u"599"};
    // With too few tokens the count is reported together with the whole pattern, not a single
    // token.
    EXPECT_EQ(ExchangeFit::fit(ww->received, missing).problem,
              QStringLiteral("1 token, wanted rst cqz"));
    const Contest* fd = table.find(u"ARRL-FD");
    // 2A passes, so the message has to name the second token.
    const QStringView noSection[] = {u"2A", u"XYZ"};
    EXPECT_EQ(ExchangeFit::fit(fd->received, noSection).problem,
              QStringLiteral("'XYZ' is no sect"));
}

// The last two columns may be left out, as in a table written before they
// existed; "*" or nothing allows any mode or band.
TEST(ContestTable, ModesAndBandsColumnsAreOptional) {
    // Modes come out in upper case and bands in ADIF's lower case, whatever the line used. Order
    // is kept and repeats go: "RY  DG RY" gives RY, DG.
    const struct {
        const char* line;
        QStringList modes;
        QStringList bands;
    } cases[] = {
        {"A : A : rst cqz : rst cqz", {}, {}},
        {"A : A : rst cqz : rst cqz : cw Ph : 20M 2m 70CM", {"CW", "PH"}, {"20m", "2m", "70cm"}},
        {"A : A : rst : rst : RY  DG RY", {"RY", "DG"}, {}},
        {"A : A : rst : rst : * : 160m", {}, {"160m"}},
        {"A : A : rst : rst :  : *", {}, {}},
        {"A : A : rst : rst : FM :", {"FM"}, {}},
    };
    for (const auto& c : cases) {
        // A new table for each line, since all of them use the name A.
        ContestTable table;
        table.read(lines({c.line}), QStringLiteral("t.txt"));
        const Contest* contest = table.find(u"A");
        ASSERT_NE(contest, nullptr) << c.line;
        EXPECT_EQ(contest->modes, c.modes) << c.line;
        EXPECT_EQ(contest->bands, c.bands) << c.line;
        // received counts alternatives, not tokens: "rst cqz" is one alternative of two tokens.
        EXPECT_EQ(contest->received.size(), 1u) << c.line;
    }
}

// The shipped rows against their own names and against what a Cabrillo log
// can hold: a -CW contest allows CW alone, a band above 30 MHz has a Cabrillo
// designator, no contest is held on 60, 30, 17 or 12 m.
TEST(ContestTable, ShippedModesAndBandsAgreeWithTheNames) {
    const ContestTable table = shipped();
    const Contest* ww = table.find(u"CQ-WW-CW");
    ASSERT_NE(ww, nullptr);
    EXPECT_EQ(ww->modes, QStringList{"CW"});
    EXPECT_EQ(ww->bands, (QStringList{"160m", "80m", "40m", "20m", "15m", "10m"}));
    // A name with one of these endings must allow exactly the modes beside it, no more and no
    // fewer.
    const std::pair<const char*, QStringList> suffixes[] = {
        {"-CW", {"CW"}}, {"-SSB", {"PH"}}, {"-PH", {"PH"}}, {"-DIGI", {"DG"}}};
    // Counts the names that had such an ending; without the check at the end, the loop would also
    // pass if none matched.
    int checked = 0;
    for (const Contest* contest : table.contests()) {
        const std::string names = contest->names.join(u',').toStdString();
        for (const QString& name : contest->names) {
            for (const auto& [suffix, modes] : suffixes)
                if (name.endsWith(QLatin1StringView(suffix), Qt::CaseInsensitive)) {
                    EXPECT_EQ(contest->modes, modes) << names;
                    ++checked;
                }
            // RTTY stands apart from the exact list above: such a contest must allow RY and may
            // add a further mode, but neither CW nor PH.
            if (name.endsWith(u"-RTTY", Qt::CaseInsensitive)) {
                EXPECT_TRUE(contest->modes.contains(u"RY")) << names;
                EXPECT_FALSE(contest->modes.contains(u"CW") || contest->modes.contains(u"PH"))
                    << names;
            }
        }
        for (const QString& band : contest->bands) {
            EXPECT_FALSE(QStringList({"60m", "30m", "17m", "12m"}).contains(band)) << names;
            // Band edges are in units of 100 Hz, so 30 MHz is 30,000,000 / 100 = 300000.
            const bool aboveHf = AdifBands::lowerEdge(band) >= 300000; // 30 MHz in 100 Hz
            // Reads as "if above HF, then it has a designator"; lower bands pass without being
            // looked up.
            EXPECT_TRUE(!aboveHf || !AdifBands::designatorOf(band).isEmpty())
                << names << " " << band.toStdString();
        }
    }
    // Like the row count, a minimum that leaves room for new contests.
    EXPECT_GE(checked, 30);
}

TEST(ContestTable, LaterRowsTakeTheirNamesAndAddNew) {
    ContestTable table;
    table.read(lines({"CQ-WW-CW, CQWW : CQ-WW-CW : rst cqz : rst cqz"}), QStringLiteral("a"));
    // The second file claims cqww in another case. The name moves to the new row, while the old
    // row lives on under its other name.
    table.read(lines({"cqww : MY-CQWW : rst serial : rst serial", "NEW-ONE : - : text : text"}),
               QStringLiteral("b"));
    // The older row keeps its ADIF value, so losing one name does not alter the rest of it.
    EXPECT_EQ(table.find(u"CQ-WW-CW")->adifId, QStringLiteral("CQ-WW-CW"));
    EXPECT_EQ(table.find(u"CQWW")->adifId, QStringLiteral("MY-CQWW"));
    EXPECT_NE(table.find(u"new one"), nullptr);
    // Three rows: CQ-WW-CW from the first file, cqww and NEW-ONE from the second.
    EXPECT_EQ(table.contests().size(), 3u);
}

TEST(ContestTable, MalformedLineIsAnErrorNamingFileAndLineAndKeepsTheTable) {
    // The messages are compared whole, so a change to their wording has to be made here as well.
    // The last column may hold commas, as a period does, but a further colon makes an eighth
    // column and is an error.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"CQ-WW-CW : CQ-WW-CW : rst cqz",
         "u.txt:3: expected NAMES : CONTEST_ID : SENT : "
         "RECEIVED [: MODES [: BANDS [: PERIOD]]], found 3 columns"},
        {"A : A : rst : rst : CW : 20m : 24h : x",
         "u.txt:3: expected NAMES : CONTEST_ID : SENT : "
         "RECEIVED [: MODES [: BANDS [: PERIOD]]], found 8 columns"},
        {"A : A : rst : rst : CW : 20m : x",
         "u.txt:3: period 'x': the length is no hours (48h) or minutes (90min)"},
        {"A : A : rst : rst : CW : 20m : last full weekend of Novembr, Sat 0000, 48h",
         "u.txt:3: period 'last full weekend of Novembr, Sat 0000, 48h': no month"},
        {"A : A : rst : rst : CW : 20m : second Sunday of May, Sun 0900, 2h",
         "u.txt:3: period 'second Sunday of May, Sun 0900, 2h': only a full weekend's start "
         "names its day (Fri, Sat, Sun, Mon)"},
        {"A : A : rst : rst : CW SSB : 20m",
         "u.txt:3: 'SSB' is no Cabrillo mode (CW, PH, FM, RY or DG)"},
        {"A : A : rst : rst : CW : 20m 20",
         "u.txt:3: '20' is no ADIF band (such as 20m, 2m or 70cm)"},
        {"A : A : rst : rst : * : 11m", "u.txt:3: '11m' is no ADIF band (such as 20m, 2m or 70cm)"},
        {"CQ-WW-CW : CQ-WW-CW : rst zone : rst cqz", "u.txt:3: unknown token kind 'zone'"},
        {" : X : rst : rst", "u.txt:3: no contest name"},
        {"A :  : rst : rst", "u.txt:3: no CONTEST_ID (write - for none)"},
        {"A : A : rst | : rst", "u.txt:3: the sent exchange has an empty alternative"},
        {"A : A : rst district : rst",
         "u.txt:3: district needs its DXCC entities, as district(287)"},
        {"A : A : rst district(x) : rst", "u.txt:3: 'x' is no DXCC entity number"},
    };
    for (const auto& c : cases) {
        ContestTable table;
        // A good row from an earlier file, to see whether it survives the failed read.
        table.read(lines({"OLD : OLD : rst : rst"}), QStringLiteral("s.txt"));
        try {
            // The faulty line comes third, after a comment and a good row. That gives the number 3
            // in the messages, and puts a row in front of the fault that could slip into the
            // table.
            table.read(lines({"# comment", "NEW : NEW : rst : rst", c.line}),
                       QStringLiteral("u.txt"));
            ADD_FAILURE() << c.line;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf8(c.message));
        }
        // NEW was well formed and came before the fault, so finding it would mean that rows enter
        // the table before the whole file has been checked.
        EXPECT_EQ(table.find(u"NEW"), nullptr) << "half a table was taken";
        EXPECT_NE(table.find(u"OLD"), nullptr);
    }
}
