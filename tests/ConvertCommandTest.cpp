#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::fixture;
using testsupport::readBytes;

namespace {

using Result = testsupport::ProcessResult;

// Runs the real executable, as a script would.
Result convert(const QStringList& arguments) {
    return testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT), arguments);
}

TEST(ConvertCommand, WorkedExamplesByteForByte) {
    Result r = convert({fixture("worked-normal.cbr")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, readBytes(fixture("worked-normal.adi")));
    EXPECT_TRUE(r.err.isEmpty());

    QTemporaryDir dir;
    const QString out = dir.filePath("N0CALL.adi");
    r = convert({"--swl", "-o", out, fixture("worked-listener.cbr")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(readBytes(out), readBytes(fixture("worked-listener.adi")));
}

TEST(ConvertCommand, OptionsReachTheConversion) {
    QTemporaryDir dir;
    const QString log = dir.filePath("ref.cbr");
    testsupport::writeBytes(log, "CALLSIGN: HB9AAA\nQSO: 14025 RY 2020-11-04 0712 HB9AAA 599 001 ZH DL1AAA 599 002\n");
    const QString modes = dir.filePath("modes.txt");
    testsupport::writeBytes(modes, "RY=RTTY\n");

    Result r = convert({"--reference", "--modes", modes, log});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("<MODE:4>RTTY<RST_SENT:3>599<STX:6>001 ZH<RST_RCVD:3>599<SRX:3>002"));

    r = convert({"--modes=" + modes, "-o", "-", log}); // reference off
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("<CALL:2>ZH"));

    // The default table beside the program translates PH.
    testsupport::writeBytes(log, "QSO: 14025 PH 2020-11-04 0712 HB9AAA 59 001 DL1AAA 59 002\n");
    r = convert({log});
    EXPECT_TRUE(r.out.contains("<MODE:3>SSB"));
}

TEST(ConvertCommand, FailuresWriteNothingAndKeepAGoodFile) {
    QTemporaryDir dir;
    const QString out = dir.filePath("good.adi");
    testsupport::writeBytes(out, "good old file");

    Result r = convert({"-o", out, fixture("bad-frequency.cbr")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + fixture("bad-frequency.cbr").toUtf8() +
                         ": '2G' is not a valid floating point value\n");
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(readBytes(out), "good old file");

    r = convert({fixture("bad-frequency.cbr")}); // to standard output: nothing either
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());

    const QString missing = dir.filePath("missing.cbr");
    r = convert({"-o", out, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + missing.toUtf8() + ": Cannot open file \"" +
                         QDir::toNativeSeparators(missing).toUtf8() + "\". No such file or directory\n");

    r = convert({"--modes", missing, fixture("worked-normal.cbr")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith("ravenquay-convert: " + missing.toUtf8() + ": Cannot open file"));
    EXPECT_TRUE(r.out.isEmpty());

    r = convert({"-o", out + "/x.adi", fixture("worked-normal.cbr")}); // a file is no folder
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(": Cannot create file \"")) << r.err.toStdString();
    EXPECT_EQ(readBytes(out), "good old file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"good.adi"});
}

TEST(ConvertCommand, UsageHelpAndVersion) {
    struct {
        QStringList args;
        int status;
    } const cases[] = {{{}, 2},
                       {{"--bogus", fixture("worked-normal.cbr")}, 2},
                       {{"a.cbr", "b.cbr"}, 2},
                       {{fixture("worked-normal.cbr"), "-o"}, 2}};
    for (const auto& c : cases) {
        const Result r = convert(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage: ravenquay-convert")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    Result r = convert({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith("Usage: ravenquay-convert"));
    r = convert({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ravenquay-convert 1.0.0.2\n");
}

} // namespace
