// ADIF logs to Cabrillo through the real converter, as a script runs it.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

using Result = testsupport::ProcessResult;

// The converter with the small country file of the fixtures, so that
// CLAIMED-SCORE is the same wherever the tests run.
Result convert(const QStringList& arguments, const QByteArray& input = {}) {
    const QStringList cty{"--cty",
                          QDir(QStringLiteral(RAVENQUAY_FIXTURES)).filePath("cty-small.dat")};
    Result r =
        testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT),
                                arguments.contains("--help") ? arguments : cty + arguments, input);
    r.out.replace("\r\n", "\n");
    return r;
}

// A logbook export: two contests and a QSO outside either, out of time order.
const QByteArray kLogbook =
    "Logbook export\n<ADIF_VER:5>3.1.4<EOH>\n"
    "<CALL:6>JA1ZLO<QSO_DATE:8>20231125<TIME_ON:6>000107<FREQ:6>14.025<MODE:2>CW"
    "<RST_SENT:3>599<RST_RCVD:3>599<CQZ:2>25<MY_CQ_ZONE:2>14<STATION_CALLSIGN:6>DL1ABC"
    "<CONTEST_ID:8>CQ-WW-CW<EOR>\n"
    "<CALL:4>W1AW<QSO_DATE:8>20231125<TIME_ON:4>0000<FREQ:5>7.009<MODE:2>CW"
    "<RST_SENT:3>599<RST_RCVD:3>599<SRX_STRING:2>05<STX_STRING:2>14"
    "<STATION_CALLSIGN:6>DL1ABC<CONTEST_ID:8>cq ww cw<EOR>\n"
    "<CALL:5>K1ABC<QSO_DATE:8>20231125<TIME_ON:4>0100<BAND:3>40m<MODE:2>CW"
    "<RST_SENT:3>599<RST_RCVD:3>599<CQZ:1>5<MY_CQ_ZONE:2>14<STATION_CALLSIGN:6>DL1ABC"
    "<CONTEST_ID:8>CQ-WW-CW<EOR>\n"
    "<CALL:5>F5ABC<QSO_DATE:8>20231014<TIME_ON:4>1200<FREQ:6>14.074<MODE:3>FT8"
    "<STATION_CALLSIGN:6>DL1ABC<EOR>\n"
    "<CALL:4>K9ZO<QSO_DATE:8>20231104<TIME_ON:4>2102<FREQ:6>21.000<MODE:2>CW"
    "<STATION_CALLSIGN:6>DL1ABC<CONTEST_ID:10>ARRL-SS-CW<STX_STRING:9>3 B 92 DX"
    "<SRX_STRING:9>2 A 69 IL<EOR>\n";

TEST(CabrilloCommand, ContestHeaderAndLinesInTimeOrder) {
    QTemporaryDir dir;
    const QString log = dir.filePath("logbook.adi");
    writeBytes(log, kLogbook);
    const QString header = dir.filePath("header.txt");
    // The mark makes the header file UTF-8 on every system: without one,
    // Windows reads a text file in its ANSI code page.
    writeBytes(header,
               "\xef\xbb\xbfSTART-OF-LOG: 2.0\nCALLSIGN: DL1ABC/P\nCATEGORY-OPERATOR: SINGLE-OP\n"
               "NAME: J\xc3\xbcrgen M\xc3\xbcller\nSOAPBOX: Fun\n");

    Result r = convert({"--cabrillo", "--contest", "CQ-WW-CW", "--header", header, "--to",
                        "2023-11-25 00:59", log});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "START-OF-LOG: 3.0\nCONTEST: CQ-WW-CW\nCALLSIGN: DL1ABC/P\n"
              "CATEGORY-OPERATOR: SINGLE-OP\nNAME: J\xc3\xbcrgen M\xc3\xbcller\nSOAPBOX: Fun\n"
              // W1AW 3 points, zone 5, the United States on 40 m; JA1ZLO, whom the small
              // country file does not place, 1 point and zone 25 on 20 m: 4 x 3.
              "CLAIMED-SCORE: 12\n"
              "CREATED-BY: Ravenquay 1.0.0.2\n"
              "QSO:  7009 CW 2023-11-25 0000 DL1ABC        599 14     W1AW          599 05\n"
              "QSO: 14025 CW 2023-11-25 0001 DL1ABC        599 14     JA1ZLO        599 25\n"
              "END-OF-LOG:\n");
    // What is written is checked: the header wants two more lines, and its
    // CALLSIGN is not the records' own without a CATEGORY-STATION to say why.
    EXPECT_EQ(r.err,
              "ravenquay-convert: -:1: warning: no LOCATION: CQ-WW-CW wants the ARRL/RAC "
              "section, or DX\n"
              "ravenquay-convert: -:1: warning: no EMAIL: the sponsor cannot answer about "
              "the log\n"
              "ravenquay-convert: -:9: warning: sent call DL1ABC is not CALLSIGN DL1ABC/P\n"
              "ravenquay-convert: -:10: warning: sent call DL1ABC is not CALLSIGN DL1ABC/P\n");
    r = convert({"--cabrillo", "--quiet", "--contest", "CQ-WW-CW", "--header", header, "--to",
                 "2023-11-25 00:59", log});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // A header file's own claimed score stands.
    writeBytes(header, "CALLSIGN: DL1ABC\nclaimed-score: 99\n");
    r = convert({"--cabrillo", "--quiet", "--contest", "CQ-WW-CW", "--header", header, log});
    EXPECT_EQ(r.out.count("CLAIMED-SCORE"), 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nclaimed-score: 99\n")) << r.out.toStdString();

    // The ADIF Contest_ID names it as well; the window's date alone is its whole day.
    r = convert(
        {"--cabrillo", "--contest=ARRL-SS-CW", "--from", "2023-11-04", "--to", "2023-11-04", "-"},
        kLogbook);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(
        "\nCALLSIGN: DL1ABC\nCLAIMED-SCORE: 2\nCREATED-BY: Ravenquay 1.0.0.2\n"
        "QSO: 21000 CW 2023-11-04 2102 DL1ABC        3    B 92 DX     K9ZO          2    A 69 IL\n"
        "END-OF-LOG:\n"))
        << r.out.toStdString();
}

TEST(CabrilloCommand, UsageErrors) {
    // Several contests and no --contest: each with its records.
    Result r = convert({"--cabrillo", "-"}, kLogbook);
    EXPECT_EQ(r.status, 2);
    // The count of 3 includes the record spelled "cq ww cw", so spellings are brought together
    // before counting. The FT8 QSO names no contest and is not listed.
    EXPECT_EQ(r.err, "ravenquay-convert: -: the log holds several contests, choose one with "
                     "--contest: ARRL-SS-CW (1), CQ-WW-CW (3)\n");
    EXPECT_TRUE(r.out.isEmpty());

    // An option that needs --cabrillo, a month 13, and two output formats at once. The log on
    // standard input is the same good one each time, so the status 2 comes from the arguments.
    for (const QStringList& args : {QStringList{"--contest", "CQ-WW-CW", "-"},
                                    QStringList{"--cabrillo", "--from", "2023-13-01", "-"},
                                    QStringList{"--cabrillo", "--adif3", "-"}}) {
        r = convert(args, kLogbook);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage:"));
    }
    r = convert({"--help"});
    // Help that was asked for goes to standard output, while the usage text after a wrong command
    // was looked for on standard error.
    for (const char* option : {"--cabrillo", "--contest NAME", "--header FILE", "--sent TEXT",
                               "--from WHEN", "--to WHEN"})
        EXPECT_TRUE(r.out.contains(option)) << option;
}

// A record that does not fit the template is written as logged with a
// warning; one without what a QSO line needs is named and nothing is written,
// a good file staying as it was. The same problem of many records is said once.
TEST(CabrilloCommand, RecordsAsLoggedWithWarningsOrRefused) {
    QTemporaryDir dir;
    const QString out = dir.filePath("good.log");
    writeBytes(out, "good old file");
    const QByteArray fitting =
        "<CALL:4>W1AW<QSO_DATE:8>20230527<TIME_ON:4>1200<FREQ:6>14.025<MODE:2>CW"
        "<RST_SENT:3>599<RST_RCVD:3>599<SRX:2>12<STATION_CALLSIGN:6>DL1ABC<EOR>\n"
        "<CALL:5>K1ABC<QSO_DATE:8>20230527<TIME_ON:4>1201<FREQ:6>14.026<MODE:2>CW"
        "<RST_SENT:3>599<RST_RCVD:3>599<STX:1>2<SRX:2>13<STATION_CALLSIGN:6>DL1ABC<EOR>\n"
        "<CALL:5>K2ABC<QSO_DATE:8>20230527<TIME_ON:4>1202<FREQ:6>14.027<MODE:3>SSB"
        "<RST_SENT:3>599<RST_RCVD:3>599<STX:1>3<STATION_CALLSIGN:6>DL1ABC<EOR>\n";
    const QByteArray noCall = "<QSO_DATE:8>20230527<TIME_ON:4>1203<FREQ:6>14.028<MODE:2>CW"
                              "<RST_SENT:3>599<STX:1>4<STATION_CALLSIGN:6>DL1ABC<EOR>";
    const QByteArray warnings =
        "ravenquay-convert: -:1: warning: record 1 (W1AW 20230527 1200): the sent exchange does "
        "not fit CQ-WPX-CW: no serial (--sent or the Cabrillo Header window's Sent settles it)\n"
        "ravenquay-convert: -:3: warning: record 3 (K2ABC 20230527 1202): mode PH is not one of "
        "CQ-WPX-CW (CW); the received exchange does not fit CQ-WPX-CW: no serial (an export "
        "from the logger that holds the exchange settles it)\n";
    Result r = convert({"--cabrillo", "--contest", "CQ-WPX-CW", "-o", out, "-"}, fitting + noCall);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, warnings + "ravenquay-convert: -:4: record 4 (? 20230527 1203): no CALL; no "
                                "received exchange (an export from the logger that holds the "
                                "exchange settles it)\n");
    EXPECT_EQ(readBytes(out), "good old file");

    r = convert({"--cabrillo", "--contest", "CQ-WPX-CW", "-o", out, "-"}, fitting);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Then what the log check finds in what was written: the robot's view of
    // the same records.
    const QByteArray checked = "ravenquay-convert: " + out.toUtf8() + ":";
    EXPECT_EQ(r.err, warnings + checked +
                         "1: warning: no LOCATION: CQ-WPX-CW wants the ARRL/RAC section, or DX\n" +
                         checked +
                         "1: warning: no EMAIL: the sponsor cannot answer about the log\n" +
                         checked +
                         "6: error: the sent exchange does not fit CQ-WPX-CW: 1 token, wanted rst "
                         "serial\n" +
                         checked +
                         "8: error: the received exchange does not fit CQ-WPX-CW: 1 token, wanted "
                         "rst serial\n" +
                         checked + "8: warning: CQ-WPX-CW is not held in mode PH\n");
    const QByteArray log = readBytes(out);
    EXPECT_TRUE(
        log.contains("QSO: 14025 CW 2023-05-27 1200 DL1ABC        599 W1AW          599 12\r\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        "QSO: 14027 PH 2023-05-27 1202 DL1ABC        599 3      K2ABC         599\r\n"))
        << log.toStdString();
    r = convert({"--cabrillo", "--quiet", "--contest", "CQ-WPX-CW", "-o", out, "-"}, fitting);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");

    // A contest outside the table: written from the records as logged.
    r = convert({"--cabrillo", "--contest", "No-Such-Test", "-o", out, "-"}, fitting);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ravenquay-convert: -: warning: contest 'NO-SUCH-TEST' is not in the "
                     "contest table; each side is written from STX_STRING/SRX_STRING as logged; "
                     "add the name to CONTESTS.txt\n"
                     "ravenquay-convert: -:1: warning: record 1 (W1AW 20230527 1200): the sent "
                     "exchange has 1 token, the received 2: one side may lack part of the "
                     "exchange (an export from the logger that holds the exchange settles it, or "
                     "a row for NO-SUCH-TEST in CONTESTS.txt)\n"
                     "ravenquay-convert: -:3: warning: record 3 (K2ABC 20230527 1202): the sent "
                     "exchange has 2 tokens, the received 1: one side may lack part of the "
                     "exchange (an export from the logger that holds the exchange settles it, or "
                     "a row for NO-SUCH-TEST in CONTESTS.txt)\n" +
                         checked +
                         "1: warning: CONTEST 'NO-SUCH-TEST' is not in the contest table: its QSO "
                         "lines are checked without its exchange and period\n" +
                         checked +
                         "1: warning: no EMAIL: the sponsor cannot answer about the log\n");
    EXPECT_TRUE(readBytes(out).contains("CONTEST: NO-SUCH-TEST\r\n"));
    EXPECT_TRUE(readBytes(out).contains("DL1ABC        599 2      K1ABC         599 13\r\n"));

    // A Field Day export without the station's class and section: once, with
    // what settles it.
    QByteArray fieldDay;
    for (int i = 0; i < 5; ++i)
        fieldDay += "<CALL:4>K1AB<QSO_DATE:8>20230624<TIME_ON:4>180" + QByteArray::number(i) +
                    "<FREQ:5>7.040<MODE:2>CW<CLASS:2>3A<ARRL_SECT:3>EMA"
                    "<STATION_CALLSIGN:4>W1AW<CONTEST_ID:14>ARRL-FIELD-DAY<EOR>\n";
    r = convert({"--cabrillo", "-o", out, "-"}, fieldDay);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "ravenquay-convert: -:1: 5 records: no sent exchange: give it with --sent (the "
              "Cabrillo Header window's Sent) (record 1 (K1AB 20230624 1800), record 2 "
              "(K1AB 20230624 1801), record 3 (K1AB 20230624 1802) ...)\n");
    r = convert({"--cabrillo", "--sent", "2A WWA", "-o", out, "-"}, fieldDay);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();

    r = convert({"--cabrillo", "--contest", "CQ-WPX-CW", "-o", out, "-"}, "no ADIF at all");
    EXPECT_EQ(r.status, 1);
}

// Each problem and warning at LOG:LINE:, the record's first line, as
// editors jump to it, whichever way the file ends its lines.
TEST(CabrilloCommand, ProblemsNameTheRecordsFirstLine) {
    QTemporaryDir dir;
    const QByteArray lines[] = {
        "Export",
        "<ADIF_VER:5>3.1.4<EOH>",
        "<CALL:4>W1AW<QSO_DATE:8>20230527<TIME_ON:4>1200<FREQ:6>14.025<MODE:2>CW",
        "<RST_SENT:3>599<RST_RCVD:3>599<SRX:2>12<STATION_CALLSIGN:6>DL1ABC<EOR>",
        "<QSO_DATE:8>20230527<TIME_ON:4>1203<FREQ:6>14.028<MODE:2>CW<RST_SENT:3>599<STX:1>4"
        "<RST_RCVD:3>599<SRX:1>5<STATION_CALLSIGN:6>DL1ABC<EOR>",
    };
    for (const char* end : {"\n", "\r", "\r\n"}) {
        const QString log = dir.filePath("log.adi");
        QByteArray text;
        for (const QByteArray& line : lines)
            text += line + end;
        writeBytes(log, text);
        const Result r = convert({"--cabrillo", "--contest", "CQ-WPX-CW", log});
        const QByteArray at = "ravenquay-convert: " + log.toUtf8() + ":";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, at +
                             "3: warning: record 1 (W1AW 20230527 1200): the sent exchange "
                             "does not fit CQ-WPX-CW: no serial (--sent or the Cabrillo Header "
                             "window's Sent settles it)\n" +
                             at + "5: record 2 (? 20230527 1203): no CALL\n")
            << QByteArray(end).toHex().toStdString();
    }
}

// A mode code no list knows is the log's own: written as logged with a
// warning, and the check of what was written calls it the error it is.
TEST(CabrilloCommand, UnknownModeCodeIsWrittenAndCheckedAsAnError) {
    QTemporaryDir dir;
    const QString out = dir.filePath("cqww.log");
    const Result r =
        convert({"--cabrillo", "--contest", "CQ-WW-CW", "-o", out, "-"},
                "<CALL:4>W1AW<FREQ:6>14.025<QSO_DATE:8>20231125<TIME_ON:4>1200<RST_SENT:3>599"
                "<MY_CQ_ZONE:2>14<RST_RCVD:3>599<CQZ:1>5<APP_RAVENQUAY_MODE:10:S>CW/Digital"
                "<STATION_CALLSIGN:6>DL1ABC<EOR>\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("ravenquay-convert: -:1: warning: record 1 (W1AW 20231125 1200): "
                                 "mode 'CW/Digital' is no Cabrillo mode (CW, PH, FM, RY or DG): "
                                 "written as logged\n"))
        << r.err.toStdString();
    // Line 6: CLAIMED-SCORE: 0 stands before it, a mode no Cabrillo mode scoring nothing.
    EXPECT_TRUE(r.err.contains(":6: error: mode 'CW/Digital' is no Cabrillo mode"))
        << r.err.toStdString();
    EXPECT_TRUE(readBytes(out).contains("QSO: 14025 CW/Digital 2023-11-25 1200 DL1ABC"));
}

TEST(CabrilloCommand, FolderWritesOneLogEach) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.adi");
    const QString b = dir.filePath("b.adx");
    writeBytes(a, "<CALL:4>W1AW<QSO_DATE:8>20231028<TIME_ON:4>1200<FREQ:6>14.200<MODE:3>SSB"
                  "<RST_SENT:2>59<RST_RCVD:2>59<CQZ:1>5<STATION_CALLSIGN:6>DL1ABC"
                  "<CONTEST_ID:9>CQ-WW-SSB<EOR>");
    writeBytes(b, "no log");
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    // The first record has no sent exchange of its own, so --sent supplies the zone 14. The second
    // input is no log at all and must not keep the first from being written.
    Result r = convert({"--cabrillo", "--sent", "14", "-d", out, a, b});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("\nravenquay-convert: " + b.toUtf8() + ": ")) << r.err.toStdString();
    // The findings on a.log come first, under the name of the written log. The failure of b.adx
    // follows on a line of its own, under the input's name, and it alone makes the status 1.
    EXPECT_TRUE(r.err.startsWith("ravenquay-convert: " + QDir(out).filePath("a.log").toUtf8() +
                                 ":1: warning: no LOCATION"))
        << r.err.toStdString();
    EXPECT_TRUE(readBytes(QDir(out).filePath("a.log"))
                    .contains("QSO: 14200 PH 2023-10-28 1200 DL1ABC        59  14     W1AW  "
                              "        59  5\r\n"));
    // A failed input must not leave even an empty log behind.
    EXPECT_FALSE(QFile::exists(QDir(out).filePath("b.log")));
}

} // namespace
