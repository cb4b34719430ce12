// ravenquay-convert --merge as a user runs it: what is written where, what
// is said, and what stays when something fails.
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::fixture;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

using Result = testsupport::ProcessResult;

Result convert(const QStringList& arguments) {
    return testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT), arguments);
}

} // namespace

// Records outside the contest come back byte for byte; the matched ones gain
// the exchange before their <EOR>, in the record's own style.
TEST(MergeCommand, WritesTheLogbookWithTheExchangeAndReports) {
    QTemporaryDir dir;
    const QString out = dir.filePath("merged.adi");
    const QString logbook = fixture("merge-logbook.adi");
    const QString log = fixture("merge-contest.cbr");
    const Result r = convert({"--merge", logbook, "-o", out, log});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    const QByteArray before = readBytes(logbook);
    const QByteArray after = readBytes(out);
    const QList<QByteArray> was = before.split('\n');
    const QList<QByteArray> is = after.split('\n');
    ASSERT_EQ(is.size(), was.size());
    // Header, the QSO of the day before, the SSB QSO, FT8 and the December QSO.
    for (const qsizetype same : {0, 1, 2, 3, 4, 5, 9, 11, 12, 13})
        EXPECT_EQ(is[same], was[same]) << same;
    EXPECT_EQ(is[6], was[6].chopped(6) + "<MY_CQ_ZONE:2>14 <CQZ:1>5 <STX_STRING:6>599 14 "
                                         "<SRX_STRING:6>599 05 <CONTEST_ID:8>CQ-WW-CW <eor>\r");
    // A frequency of six decimals gives the band; the reports the record lacks come in.
    EXPECT_EQ(is[8], was[8].chopped(6) + "<RST_SENT:3>599 <MY_CQ_ZONE:2>14 <RST_RCVD:3>599 "
                                         "<CQZ:2>25 <STX_STRING:6>599 14 <SRX_STRING:6>599 25 "
                                         "<CONTEST_ID:8>CQ-WW-CW <eor>\r");
    EXPECT_TRUE(is[10].contains("<RST_SENT:3>599 <MY_CQ_ZONE:2>14 <RST_RCVD:3>599 <CQZ:1>5 "));
    const QByteArray name = logbook.toUtf8();
    EXPECT_TRUE(r.err.contains("ravenquay-convert: " + name +
                               ": record 3 (K1ABC 20241123 0005): RST_RCVD '579' kept; the log "
                               "has '599'\n"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(": 1 QSO line without a record in the logbook: line 11 (VK2ABC "
                               "20241123 1200 15m CW)"));
    EXPECT_TRUE(r.err.contains(": 2 records inside the period of CQ-WW-CW"));
    EXPECT_TRUE(r.err.endsWith(name + ": 4 of 5 QSO lines matched; 24 fields added, 1 field "
                                      "kept with another value\n"));

    // To standard output the same bytes; --quiet says only the counts.
    const Result toOut = convert({"--quiet", "--merge", logbook, log});
    EXPECT_EQ(toOut.status, 0);
    EXPECT_EQ(toOut.out, after);
    EXPECT_EQ(toOut.err.count('\n'), 1);
}

// Only -o naming the logbook replaces it; a failing input or output leaves
// the old file in place and nothing beside it.
TEST(MergeCommand, FailuresKeepTheOldFile) {
    QTemporaryDir dir;
    const QString book = dir.filePath("book.adi");
    const QByteArray original = readBytes(fixture("merge-logbook.adi"));
    writeBytes(book, original);
    const QString log = fixture("merge-contest.cbr");

    Result r = convert({"--merge", book, "-o", book, fixture("bad-frequency.cbr")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.err.startsWith("ravenquay-convert: " + fixture("bad-frequency.cbr").toUtf8() + ":3: "))
        << r.err.toStdString();
    EXPECT_EQ(readBytes(book), original);

    const QString broken = dir.filePath("broken.adi");
    writeBytes(broken, "<CALL:5>K1ABC<QSO_DATE:8>2024");
    r = convert({"--merge", broken, "-o", book, log});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("runs past the end of the file")) << r.err.toStdString();
    EXPECT_EQ(readBytes(book), original);

    r = convert({"--merge", book, "-o", book + "/x.adi", log}); // a file is no folder
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(": Cannot create file \"")) << r.err.toStdString();
    EXPECT_EQ(readBytes(book), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"book.adi", "broken.adi"}));

    r = convert({"--merge", book, "-o", book, log});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_GT(readBytes(book).size(), original.size());
    EXPECT_EQ(readBytes(book), convert({"--merge", fixture("merge-logbook.adi"), log}).out);
}

TEST(MergeCommand, WrongUsage) {
    const QString book = fixture("merge-logbook.adi");
    const QString log = fixture("merge-contest.cbr");
    struct Case {
        QStringList arguments;
        const char* said;
    };
    const Case cases[] = {
        {{"--merge", book}, "no LOG given"},
        {{"--merge", book, "--cabrillo", log}, "--merge cannot be used with --cabrillo"},
        {{"--merge", book, "--adif3", log}, "--merge cannot be used with --adif3"},
        {{"--merge", book, "-d", "out", log}, "--merge cannot be used with -d"},
        {{"--merge", "-", log}, "--merge wants a logbook file"},
        {{"--merge", book, "-", "-"}, "standard input can be read only once"},
    };
    for (const Case& c : cases) {
        const Result r = convert(c.arguments);
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Two logs into one logbook is no wrong usage.
    EXPECT_EQ(convert({"--merge", book, log, log}).status, 0);
}
