#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

// The golden files are what Linux writes (UTF-8 with a mark); the Windows
// bytes are checked by the Windows tests.
#if !defined(Q_OS_WIN)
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
#endif

TEST(ConvertCommand, OptionsReachTheConversion) {
    QTemporaryDir dir;
    const QString log = dir.filePath("ref.cbr");
    testsupport::writeBytes(
        log, "CALLSIGN: HB9AAA\nQSO: 14025 RY 2020-11-04 0712 HB9AAA 599 001 ZH DL1AAA 599 002\n");
    const QString modes = dir.filePath("modes.txt");
    testsupport::writeBytes(modes, "RY=RTTY\n");

    Result r = convert({"--reference", "--modes", modes, log});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.contains("<MODE:4>RTTY<RST_SENT:3>599<STX:6>001 ZH<RST_RCVD:3>599<SRX:3>002"));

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
                         ":3: '2G' is not a valid floating point value\n");
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(readBytes(out), "good old file");

    r = convert({fixture("bad-frequency.cbr")}); // to standard output: nothing either
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());

    const QString missing = dir.filePath("missing.cbr");
    r = convert({"-o", out, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + missing.toUtf8() + ": Cannot open file \"" +
                         QDir::toNativeSeparators(missing).toUtf8() + "\". " +
                         testsupport::missingReason(testsupport::Missing::File).toUtf8() + "\n");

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

// The command line as Qt's parser reads it: a value after "=" or as the next
// argument, options after the LOG, "--" before a LOG that looks like an
// option, a short option with its value attached.
TEST(ConvertCommand, OptionSpellingsGiveTheSameConversion) {
    QTemporaryDir dir;
    const QString log = dir.filePath("-dash.cbr");
    testsupport::writeBytes(log, "CALLSIGN: HB9AAA\nQSO: 14025 RY 2020-11-04 0712 HB9AAA 599 001 "
                                 "ZH DL1AAA 599 002\n");
    const QString modes = dir.filePath("modes.txt");
    testsupport::writeBytes(modes, "RY=RTTY\n");
    const QString out = dir.filePath("out.adi");

    const Result first = convert({"--adif3", "--reference", "--modes", modes, log});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    ASSERT_TRUE(first.out.contains("<MODE:4>RTTY"));
    for (const QStringList& args :
         {QStringList{"--modes=" + modes, "--reference", "--adif3", log},
          QStringList{log, "--adif3", "--modes", modes, "--reference"},
          QStringList{"--adif3", "--reference", "--modes", modes, "--", log},
          QStringList{"--encoding=UTF-8", "--adif3", "--reference", "--modes", modes, log}}) {
        const Result r = convert(args);
        EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << r.err.toStdString();
        // The ADIF 3 header carries the time it was made: compare the records.
        EXPECT_EQ(r.out.sliced(r.out.indexOf("<EOH>")),
                  first.out.sliced(first.out.indexOf("<EOH>")))
            << args.join(' ').toStdString();
    }
    const Result attached = convert({"-o" + out, "--modes", modes, "--", log});
    EXPECT_EQ(attached.status, 0) << attached.err.toStdString();
    EXPECT_EQ(readBytes(out), convert({"--modes", modes, "--", log}).out);

    // An option that takes no value given one is wrong usage.
    const Result flagValue = convert({"--swl=yes", "--", log});
    EXPECT_EQ(flagValue.status, 2);
    EXPECT_TRUE(flagValue.err.contains("Usage: ravenquay-convert"));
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
    EXPECT_EQ(r.out, "ravenquay-convert 1.0.0.2\nLicense GPL-3.0-or-later: GNU GPL version 3 or "
                     "later <https://www.gnu.org/licenses/gpl-3.0.html>\n");
}

// Logs written on Windows in its code pages convert letter for letter as
// their UTF-8 twins do, from a file or standard input, where the system's code
// page is UTF-8 (Windows reads them in its ANSI code page).
TEST(ConvertCommand, LegacyCodePagesAndStandardInput) {
#if !defined(Q_OS_WIN)
    for (const char* page : {"1250", "1251", "1252"}) {
        const QString legacy = fixture("legacy-cp") + QLatin1StringView(page) + ".cbr";
        const Result want = convert({fixture("legacy-cp") + QLatin1StringView(page) + ".utf8.cbr"});
        ASSERT_EQ(want.status, 0);
        EXPECT_EQ(convert({legacy}).out, want.out) << page;
        const Result piped =
            testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT), {"-"}, readBytes(legacy));
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.out, want.out) << page;
        EXPECT_FALSE(want.out.contains("\xEF\xBF\xBD")) << page;
    }
    EXPECT_TRUE(convert({fixture("legacy-cp1251.cbr")})
                    .out.contains("<QSLMSG:36>\xD0\x95\xD0\x9B\xD0\x95\xD0\x9A\xD0\xA2\xD0\xA0"
                                  "\xD0\x9E\xD0\x9D \xD0\x9F\xD0\xA0\xD0\x9E\xD0\x93\xD0\xA0"
                                  "\xD0\x95\xD0\xA1.TNX"));

    // A code page given by name wins over the guess.
    const Result forced = convert({"--encoding", "cp1251", fixture("legacy-cp1252.cbr")});
    EXPECT_EQ(forced.status, 0);
    EXPECT_TRUE(forced.out.contains("Franz\xD1\x86sisch")) << forced.out.toStdString();
#endif
    const Result unknown = convert({"--encoding", "cp-nonsense", fixture("legacy-cp1252.cbr")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.startsWith("ravenquay-convert: unknown encoding cp-nonsense\n"));
}

// Many logs in one run: each as a run of its own would convert it, the failing
// ones writing nothing and reported one line each, exit status 1.
TEST(ConvertCommand, FolderOfLogs) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkdir(out));
    testsupport::writeBytes(out + "/bad-frequency.adi", "good old file");
    const QString missing = dir.filePath("missing.cbr");
    const QStringList logs = {fixture("worked-normal.cbr"), fixture("bad-frequency.cbr"),
                              fixture("legacy-cp1251.cbr"), missing, "-"};
    const Result r = testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT),
                                             QStringList{"--swl", "-d", out} + logs,
                                             readBytes(fixture("worked-listener.cbr")));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.count('\n'), 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ravenquay-convert: " + fixture("bad-frequency.cbr").toUtf8() +
                               ":3: '2G' is not a valid floating point value\n"));
    EXPECT_TRUE(r.err.contains("ravenquay-convert: " + missing.toUtf8() + ": Cannot open file"));
    EXPECT_EQ(readBytes(out + "/bad-frequency.adi"), "good old file");
    EXPECT_EQ(readBytes(out + "/stdin.adi"),
              convert({"--swl", fixture("worked-listener.cbr")}).out);
    for (const char* name : {"worked-normal", "legacy-cp1251"})
        EXPECT_EQ(readBytes(out + "/" + name + ".adi"),
                  convert({"--swl", fixture(name) + ".cbr"}).out)
            << name;
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 4);

    // Two logs that would write one file, -o beside -d, several logs without -d.
    QDir().mkdir(dir.filePath("a"));
    testsupport::writeBytes(dir.filePath("a/worked-normal.txt"), "");
    for (const QStringList& args :
         {QStringList{"-d", out, fixture("worked-normal.cbr"), dir.filePath("a/worked-normal.txt")},
          QStringList{"-d", out, "-o", "x.adi", fixture("worked-normal.cbr")},
          QStringList{fixture("worked-normal.cbr"), fixture("worked-listener.cbr")},
          QStringList{"-d", out, "-", "-"}}) {
        const Result u = convert(args);
        EXPECT_EQ(u.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(u.err.contains("Usage: ravenquay-convert")) << u.err.toStdString();
    }
}

// Output that fails names the system's reason: a full standard output, and a
// file larger than the process may write (the same road as a full disk). The
// old file stays, no temporary is left.
TEST(ConvertCommand, FailingOutputNamesTheReason) {
    QProcess full; // Wine maps /dev/full for a Windows program too
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(RAVENQUAY_CONVERT), {fixture("worked-normal.cbr")});
    ASSERT_TRUE(full.waitForFinished(60000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_EQ(full.readAllStandardError().replace("\r\n", "\n"),
              "ravenquay-convert: -: Cannot write to standard output. No space left on device\n");
#if !defined(Q_OS_WIN) // no ulimit for a Windows program

    QTemporaryDir dir;
    const QString log = dir.filePath("big.cbr");
    QByteArray qsos = "CALLSIGN: N0CALL\r\n";
    while (qsos.size() < (64 << 10))
        qsos += "QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16\r\n";
    testsupport::writeBytes(log, qsos);
    const QString out = dir.filePath("out.adi");
    testsupport::writeBytes(out, "good old file");
    // Files of at most 16 KiB; the signal that would end the process is ignored.
    const Result r = testsupport::runProcess(QStringLiteral("bash"),
                                             {"-c", "trap '' XFSZ; ulimit -f 16; exec \"$@\"",
                                              "limit", RAVENQUAY_CONVERT, "-o", out, log});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + out.toUtf8() + ": Cannot create file \"" +
                         out.toUtf8() + "\". File too large\n");
    EXPECT_EQ(readBytes(out), "good old file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
}

// What the ADIF 3 output cannot place is one warning per problem on
// standard error, each unmapped mode once; the conversion still succeeds.
TEST(ConvertCommand, Adif3WarnsOfWhatItCannotPlace) {
    QTemporaryDir dir;
    const QString log = dir.filePath("ww.cbr");
    testsupport::writeBytes(log, "START-OF-LOG: 3.0\r\n"
                                 "CONTEST: CQ-WW-CW\r\n"
                                 "CALLSIGN: N0CALL\r\n"
                                 "QSO: 14025 CW 2023-11-25 1200 N0CALL 599 14 W1AW 599 05\r\n"
                                 "QSO: 14074 DG 2023-11-25 1201 N0CALL 599 14 W2AW 599 41\r\n"
                                 "QSO: 14074 DG 2023-02-30 1202 N0CALL 599 14 599 05\r\n"
                                 "QSO: 14025 CW 2023-11-25 2460 N0CALL 599 14 W4AW 599\r\n"
                                 "END-OF-LOG:\r\n");
    const QString out = dir.filePath("ww.adi");
    const QString empty = dir.filePath("none.txt");
    testsupport::writeBytes(empty, "");
    Result r = convert({"--adif3", "--modes", empty, "-o", out, log});
    EXPECT_EQ(r.status, 0);
    const QByteArray name = log.toUtf8();
    EXPECT_EQ(r.err.replace("\r\n", "\n"),
              "ravenquay-convert: " + name +
                  ":5: warning: the received exchange does not fit CQ-WW-CW: '41' is no cqz\n"
                  "ravenquay-convert: " +
                  name +
                  ":5: warning: mode DG has no ADIF mode, 2 QSO lines from here written without "
                  "MODE: give it one in MODE.txt with a line such as DG=FT8\n"
                  "ravenquay-convert: " +
                  name +
                  ":6: warning: no received call\n"
                  "ravenquay-convert: " +
                  name +
                  ":6: warning: '2023-02-30' is no real date\n"
                  "ravenquay-convert: " +
                  name +
                  ":7: warning: '2460' is no real time\n"
                  "ravenquay-convert: " +
                  name +
                  ":7: warning: the received exchange does not fit CQ-WW-CW: 1 token, wanted "
                  "rst cqz\n");
    const QByteArray adif = readBytes(out);
    EXPECT_TRUE(adif.contains("<CALL:4>W2AW")) << adif.toStdString();
    EXPECT_FALSE(adif.contains("<CQZ:2>41"));
    EXPECT_TRUE(adif.contains("<SRX_STRING:6>599 41"));

    r = convert({"--adif3", "--quiet", "--modes", empty, "-o", out, log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The default output says nothing, as before.
    r = convert({"--modes", empty, "-o", out, log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// A contest the table does not know is said once, at the first QSO line, with
// the rows nearest its name; a name of a row in another spelling is known.
// Where the tokens fit several alternatives, the station's place decides
// (Baja California from Mexico, British Columbia from Canada).
TEST(ConvertCommand, Adif3ContestNamesAndPlaces) {
    QTemporaryDir dir;
    const QString log = dir.filePath("sa.cbr");
    const auto write = [&log](const char* contest) {
        testsupport::writeBytes(log,
                                QByteArray("START-OF-LOG: 3.0\r\nCONTEST: ") + contest +
                                    "\r\nCALLSIGN: W1AW\r\n"
                                    "QSO: 28025 CW 2023-03-11 1200 W1AW 599 05 LU1ABC 599 13\r\n"
                                    "QSO: 28026 CW 2023-03-11 1201 W1AW 599 05 PY1ABC 599 11\r\n"
                                    "END-OF-LOG:\r\n");
    };
    const QString out = dir.filePath("sa.adi");
    write("SA-10-METRE");
    Result r = convert({"--adif3", "-o", out, log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ravenquay-convert: " + log.toUtf8() +
                         ":4: warning: contest 'SA-10-METRE' is not in the contest table "
                         "(nearest: SA10M); the exchange stays in SRX_STRING/STX_STRING; add the "
                         "name to CONTESTS.txt\n");
    EXPECT_FALSE(readBytes(out).contains("<CQZ:"));
    write("South America 10 Meter Contest 2023");
    r = convert({"--adif3", "-o", out, log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readBytes(out).contains("<CQZ:2>13"));

    testsupport::writeBytes(log, "START-OF-LOG: 3.0\r\nCONTEST: ARRL-10\r\nCALLSIGN: W1AW\r\n"
                                 "QSO: 28025 CW 2023-12-09 1200 W1AW 599 CT XE2ABC 599 BC\r\n"
                                 "QSO: 28025 CW 2023-12-09 1201 W1AW 599 CT VE7ABC 599 BC\r\n"
                                 "END-OF-LOG:\r\n");
    r = convert({"--adif3", "-o", out, log});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QList<QByteArray> records = readBytes(out).split('\n');
    const auto recordOf = [&records](const char* call) {
        for (const QByteArray& record : records)
            if (record.contains(call))
                return record;
        return QByteArray();
    };
    EXPECT_FALSE(recordOf("XE2ABC").contains("<STATE:")) << recordOf("XE2ABC").toStdString();
    EXPECT_TRUE(recordOf("VE7ABC").contains("<STATE:2>BC")) << recordOf("VE7ABC").toStdString();

    // An older province code fills ADIF's value; the string keeps it as logged.
    testsupport::writeBytes(log, "START-OF-LOG: 3.0\r\nCONTEST: RAC-CANADA-DAY\r\n"
                                 "CALLSIGN: VE3ABC\r\n"
                                 "QSO: 7040 CW 2023-07-01 1800 VE3ABC 599 ON VE2ABC 599 PQ\r\n"
                                 "END-OF-LOG:\r\n");
    r = convert({"--adif3", "-o", out, log});
    EXPECT_EQ(r.err, "");
    const QByteArray quebec = readBytes(out);
    EXPECT_TRUE(quebec.contains("<STATE:2>QC")) << quebec.toStdString();
    EXPECT_TRUE(quebec.contains("<SRX_STRING:6>599 PQ")) << quebec.toStdString();
}

#if !defined(Q_OS_WIN) // a Windows program reads only the table beside it
// A user's table that does not parse stops the ADIF 3 conversion before it
// writes anything; the default output does not read it.
TEST(ConvertCommand, MalformedUserContestTableIsAnError) {
    QTemporaryDir config;
    QDir(config.path()).mkpath("Ravenquay");
    const QString table = config.filePath("Ravenquay/CONTESTS.txt");
    testsupport::writeBytes(table, "# mine\nMY-TEST : - : rst zone : rst zone\n");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString out = config.filePath("out.adi");
    Result r = convert({"--adif3", "-o", out, fixture("worked-normal.cbr")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + table.toUtf8() + ":2: unknown token kind 'zone'\n");
    EXPECT_FALSE(QFile::exists(out));
    r = convert({"-o", out, fixture("worked-normal.cbr")});
    EXPECT_EQ(r.status, 0);
    qputenv("XDG_CONFIG_HOME", saved);
}
#endif

} // namespace

namespace {

// --cty names the country file: read whole before any log, a malformed or
// missing one stopping the run with its reason.
TEST(ConvertCommand, CountryFileOfCty) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.dat");
    testsupport::writeBytes(bad, "Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DL(41);\n");
    Result r = convert({"--adif3", "--cty", bad, fixture("worked-normal.cbr")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("bad.dat:2: '41' is no CQ zone")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    r = convert({"--check", "--cty", dir.filePath("none.dat"), fixture("worked-normal.cbr")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Cannot open file")) << r.err.toStdString();

    r = convert({"--adif3", "--cty", fixture("cty-small.dat"), fixture("worked-normal.cbr")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

} // namespace
