#include "ContestTable.h"
#include "Failure.h"
#include "TestSupport.h"
#include "TextFileReader.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravenquay;
using testsupport::lines;

namespace {

ContestTable shipped() {
    ContestTable table;
    table.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
    return table;
}

QStringView fieldOf(const Contest* c) {
    return c ? QStringView(c->adifId) : QStringView(u"(none)");
}

} // namespace

TEST(ContestTable, ShippedTableHoldsTheMajorContests) {
    const ContestTable table = shipped();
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
    EXPECT_TRUE(table.find(u"DARC-10")->adifId.isEmpty());
}

TEST(ContestTable, AlternativesAreChosenByTheTokensShape) {
    const ContestTable table = shipped();
    const Contest* dx = table.find(u"ARRL-DX-CW");
    ASSERT_NE(dx, nullptr);
    const QStringView state[] = {u"599", u"CT"};
    const QStringView power[] = {u"599", u"1TT"};
    EXPECT_EQ(ContestTable::fit(dx->received, power).alternative, 0);
    EXPECT_EQ(ContestTable::fit(dx->received, state).alternative, 1);
    const Contest* ww = table.find(u"CQ-WW-CW");
    const QStringView zone41[] = {u"599", u"41"};
    const ContestTable::Fit bad = ContestTable::fit(ww->received, zone41);
    EXPECT_EQ(bad.alternative, -1);
    EXPECT_EQ(bad.problem, QStringLiteral("'41' is no cqz"));
    const QStringView missing[] = {u"599"};
    EXPECT_EQ(ContestTable::fit(ww->received, missing).problem,
              QStringLiteral("1 token, wanted rst cqz"));
    const Contest* fd = table.find(u"ARRL-FD");
    const QStringView noSection[] = {u"2A", u"XYZ"};
    EXPECT_EQ(ContestTable::fit(fd->received, noSection).problem,
              QStringLiteral("'XYZ' is no sect"));
}

TEST(ContestTable, LaterRowsTakeTheirNamesAndAddNew) {
    ContestTable table;
    table.read(lines({"CQ-WW-CW, CQWW : CQ-WW-CW : rst cqz : rst cqz"}), QStringLiteral("a"));
    table.read(lines({"cqww : MY-CQWW : rst serial : rst serial", "NEW-ONE : - : text : text"}),
               QStringLiteral("b"));
    EXPECT_EQ(table.find(u"CQ-WW-CW")->adifId, QStringLiteral("CQ-WW-CW"));
    EXPECT_EQ(table.find(u"CQWW")->adifId, QStringLiteral("MY-CQWW"));
    EXPECT_NE(table.find(u"new one"), nullptr);
    EXPECT_EQ(table.contests().size(), 3u);
}

TEST(ContestTable, MalformedLineIsAnErrorNamingFileAndLineAndKeepsTheTable) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"CQ-WW-CW : CQ-WW-CW : rst cqz", "u.txt:3: expected NAMES : CONTEST_ID : SENT : "
                                          "RECEIVED, found 3 columns"},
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
        table.read(lines({"OLD : OLD : rst : rst"}), QStringLiteral("s.txt"));
        try {
            table.read(lines({"# comment", "NEW : NEW : rst : rst", c.line}),
                       QStringLiteral("u.txt"));
            ADD_FAILURE() << c.line;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(table.find(u"NEW"), nullptr) << "half a table was taken";
        EXPECT_NE(table.find(u"OLD"), nullptr);
    }
}
