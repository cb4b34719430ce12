/*
 * Reads small header tables from lists of lines and checks what lookups then return: tags match in
 * any case, a later read overrides an earlier row for the same tag, and a bad row fails the whole
 * read with a message naming source and line.
 */
#include "HeaderValues.h"
#include "Failure.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ravenquay;
using testsupport::lines;

TEST(HeaderValues, RowsAndTheirFaults) {
    HeaderValues values;
    values.read(
        lines({"# comment", "CATEGORY-POWER : error : HIGH LOW", "SOAPBOX : - : * : * : 75"}),
        QStringLiteral("h.txt"));
    // The lower-case tag meets the row from h.txt: warning takes the place of error and MEDIUM
    // becomes listed, while SOAPBOX stays from the first read.
    values.read(lines({"category-power : warning : HIGH LOW QRP MEDIUM"}), QStringLiteral("i.txt"));
    ASSERT_NE(values.find(u"Category-Power"), nullptr);
    EXPECT_EQ(values.find(u"CATEGORY-POWER")->unlisted, HeaderTag::Unlisted::Warning);
    EXPECT_TRUE(values.find(u"CATEGORY-POWER")->lists(u"medium"));
    EXPECT_EQ(values.find(u"SOAPBOX")->maxLength, 75);
    EXPECT_EQ(values.find(u"NAME"), nullptr);

    const struct {
        const char* line;
        const char* message;
    } faults[] = {
        {"CATEGORY-POWER : error", "h.txt:2: expected TAG : UNLISTED : VALUES [: LINES [: "
                                   "LENGTH]], found 2 columns"},
        {"CATEGORY-POWER : fatal : HIGH", "h.txt:2: 'fatal' is not error, warning or -"},
        {"CATEGORY-POWER : error : *", "h.txt:2: no values listed"},
        {"NAME : - : JOHN", "h.txt:2: a tag of any value lists none (write *)"},
        {"ADDRESS : - : * : six", "h.txt:2: the number of lines 'six' is no whole number above 0"},
    };
    for (const auto& f : faults) {
        HeaderValues kept;
        try {
            kept.read(lines({"CALLSIGN : - : *", f.line}), QStringLiteral("h.txt"));
            ADD_FAILURE() << f.line;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf8(f.message));
        }
        EXPECT_TRUE(kept.isEmpty());
    }
}
