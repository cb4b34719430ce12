/*
 * Checks how the contest of a log is picked from a wanted contest and the contests its records
 * name. The first test runs a table of cases through the constructor and reads back outcome,
 * contest and message; the second asks the finished choice which records it takes. Contests are
 * compared by address, so the local objects have to stay alive and in place while the cases point
 * to them.
 */
#include "ContestChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ravenquay::Contest;
using ravenquay::ContestChoice;
using Outcome = ContestChoice::Outcome;

namespace {

struct Case {
    const char* what;
    const Contest* wanted;
    std::vector<ContestChoice::Named> named;
    Outcome outcome;
    const Contest* contest;
    std::string message;
};

TEST(ContestChoice, TheContestAskedForElseTheOnlyOneNamed) {
    Contest ww;
    ww.names = QStringList{QStringLiteral("CQ-WW-CW")};
    Contest wpx;
    wpx.names = QStringList{QStringLiteral("CQ-WPX-CW")};
    const std::vector<Case> cases = {
        {"asked for, whatever the records name",
         &ww,
         {{QStringLiteral("CQ-WPX-CW"), &wpx, 3}},
         Outcome::Chosen,
         &ww,
         ""},
        {"asked for, none named", &ww, {}, Outcome::Chosen, &ww, ""},
        {"the only one named",
         nullptr,
         {{QStringLiteral("cq ww cw"), &ww, 2}},
         Outcome::Chosen,
         &ww,
         ""},
        {"none named, none asked for",
         nullptr,
         {},
         Outcome::NoContest,
         nullptr,
         "no record names its contest: give --contest"},
        {"several named, listed by their keys",
         nullptr,
         {{QStringLiteral("CQ-WW-CW"), &ww, 2},
          {QStringLiteral("cq wpx cw"), &wpx, 1},
          {QStringLiteral("FOO"), nullptr, 4}},
         Outcome::SeveralContests,
         nullptr,
         "the log holds several contests, choose one with --contest: cq wpx cw (1), CQ-WW-CW "
         "(2), FOO (4)"},
        {"the only one named is not in the table",
         nullptr,
         {{QStringLiteral("FOO-TEST"), nullptr, 1}},
         Outcome::Unknown,
         nullptr,
         "contest FOO-TEST is not in the contest table"},
    };
    for (const Case& c : cases) {
        const ContestChoice choice(c.wanted, c.named);
        EXPECT_EQ(choice.outcome(), c.outcome) << c.what;
        // In the other rows the nullptr contest is a filler that nothing compares.
        if (c.outcome == Outcome::Chosen) {
            EXPECT_EQ(choice.contest(), c.contest) << c.what;
        }
        EXPECT_EQ(choice.message().toStdString(), c.message) << c.what;
    }
    // Index 4 is the row with three names; a row inserted above it would shift the index.
    const ContestChoice several(nullptr, cases[4].named);
    // Sorting ignores case and separators: cqwpxcw comes before cqwwcw, though the case lists
    // CQ-WW-CW first.
    EXPECT_EQ(several.contests(),
              QStringList({QStringLiteral("cq wpx cw (1)"), QStringLiteral("CQ-WW-CW (2)"),
                           QStringLiteral("FOO (4)")}));
}

// The records of the log: the chosen contest's, or all when none names one.
TEST(ContestChoice, TakesTheChosenContestsRecords) {
    Contest ww;
    Contest wpx;
    const ContestChoice named(
        &ww, std::vector<ContestChoice::Named>{{QStringLiteral("CQ-WW-CW"), &ww, 1}});
    EXPECT_TRUE(named.takes(&ww, false));
    EXPECT_FALSE(named.takes(&wpx, false));
    // The flag alone turns the answer to false here; with an empty list of names, below, the same
    // arguments are taken.
    EXPECT_FALSE(named.takes(&ww, true));
    const ContestChoice unnamed(&ww, {});
    EXPECT_TRUE(unnamed.takes(&ww, true));
    // Without a chosen contest, a null contest must not count as a match for the null choice.
    const ContestChoice none(nullptr, {});
    EXPECT_FALSE(none.takes(nullptr, true));
}

} // namespace
