/*
 * Converts ADIF records to Cabrillo QSO lines and compares the resulting text with what each
 * contest's template wants. The first tests check single parts: the columns of one line, the
 * frequency column, the mode letters. The others go through cabrillo(), which looks a contest up
 * in one shared table, reads the ADIF bytes, runs the conversion and flattens lines, problems and
 * warnings into one list. The round trips first make their ADIF from Cabrillo with
 * Adif3Conversion, so they check both directions against each other. The last two tests start from
 * ADIF written by hand, where the exchange has to be pieced together from whatever fields a record
 * holds.
 */
#include "CabrilloConversion.h"

#include "Adif3Conversion.h"
#include "AdifReader.h"
#include "ModeTable.h"
#include "QsoLineWriter.h"
#include "TestSupport.h"
#include "TextFileReader.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ravenquay;
using testsupport::lines;

namespace {

// Reads the contest table from the path the build passes in RAVENQUAY_CONTEST_TABLE. The macro
// must expand to a plain string literal, because QStringLiteral works at compile time and takes
// nothing else. The expected lines below therefore depend on the rows of that table: a changed
// template there can change them without a change to the conversion.
ContestTable shipped() {
    ContestTable table;
    table.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
    return table;
}

// The table is read on the first call and kept until the program ends, so the file is parsed once
// however many cases run. Callers get a const reference to the same object, and a Contest pointer
// found in it stays valid between calls and between tests.
const ContestTable& table() {
    static const ContestTable t = shipped();
    return t;
}

// Splits at the space character alone and drops the empty parts, so the padding between columns
// vanishes: "QSO:  7040 CW" and "QSO: 7040 CW" both give QSO:, 7040, CW. Use it where only the
// values matter; a comparison made through it cannot notice a column that has moved.
QStringList tokens(const QString& line) {
    return line.split(u' ', Qt::SkipEmptyParts);
}

// The lines of an ADIF text converted for contest, problems after the lines,
// then warnings. A contest the table does not know is taken as logged.
QStringList cabrillo(const char* contest, const QByteArray& adif, const QString& sent = {}) {
    const Contest* c = table().find(QString::fromLatin1(contest));
    const Contest outside = ContestTable::outside(QString::fromLatin1(contest));
    const AdifLog log = AdifReader::read(adif);
    CabrilloConversion conversion(c ? *c : outside, sent);
    const CabrilloConversion::Result r = conversion.run(log);
    // The order of the three loops is part of what the tests expect. A record that is refused
    // comes after every line that was written, even when it stood first in the log: in the ARRL-10
    // case without MODE, record 1 is named after the lines of records 2 and 3.
    QStringList out;
    for (const CabrilloConversion::Line& l : r.lines)
        out.append(l.text);
    for (const CabrilloConversion::Problem& p : r.problems)
        out.append(p.text);
    // The prefix tells a warning from a problem once both are plain text in one list. A problem
    // means that the record gave no line; a warning comes beside a line that was written all the
    // same. Expected lists must carry the prefix too.
    for (const CabrilloConversion::Problem& w : r.warnings)
        out.append(QStringLiteral("warning: ") + w.text);
    return out;
}

// Pins the exact spacing, which the round trips below cannot see because they compare tokens. The
// frequency is set to the right in five places, so 3799 gets a blank before it. A call fills 13
// places and a blank: HC8N is followed by ten. The last token of a line is not padded, so nothing
// trails after CT.
TEST(QsoLineWriter, ColumnsOfThePublishedTemplate) {
    const QStringView sent[] = {u"59", u"700"};
    const QStringView received[] = {u"59", u"CT"};
    // The kind sets the width of a token, not its content. A Report takes three places and a
    // Serial six, each followed by a blank: "59" is followed by two blanks and "700" by four. CT
    // on the received side stands under the Serial kind as well, though it is no number.
    const TokenKind kinds[] = {TokenKind::Report, TokenKind::Serial};
    EXPECT_EQ(QsoLineWriter::line({u"3799",
                                   u"PH",
                                   u"1999-03-06",
                                   u"0711",
                                   u"HC8N",
                                   sent,
                                   kinds,
                                   u"W1AW",
                                   received,
                                   kinds,
                                   false,
                                   {}}),
              "QSO:  3799 PH 1999-03-06 0711 HC8N          59  700    W1AW          59  CT");
    // The second line takes the other branches. The flag turns the tag into X-QSO:, and the
    // transmitter mark follows the received exchange, whose last token is now padded to its six
    // places because something comes after it. VERYLONGCALL/QRP has 16 characters and overruns its
    // 13: it is not cut, gets a single blank, and moves the rest of its line to the right.
    const QStringView none[] = {u"599", u"14"};
    EXPECT_EQ(
        QsoLineWriter::line({u"LIGHT", u"CW", u"2020-11-28", u"0100", u"N0CALL", none, kinds,
                             u"VERYLONGCALL/QRP", none, kinds, true, u"1"}),
        "X-QSO: LIGHT CW 2020-11-28 0100 N0CALL        599 14     VERYLONGCALL/QRP 599 14     1");
}

// On the bands up to 10 m the column is in kHz, rounded: 14.0745 MHz is 14074.5 kHz and gives
// 14075. From 6 m up it is the band's own label, so 50.125 gives 50 and 1296.1 gives 1.2G. Without
// a frequency the band decides, in either letter case: 20M gives 14000. A frequency in no band
// falls back on the band too, so 33.0 with 6m gives 50, and 33.0 alone gives nothing. An empty
// result is what marks a record as having no frequency to write.
TEST(CabrilloConversion, FrequencyColumnAndModeLetters) {
    const struct {
        const char* freq;
        const char* band;
        const char* column;
    } cases[] = {
        {"14.025", "20m", "14025"},
        {"14.0745", "", "14075"},
        {"", "20M", "14000"},
        {"", "2190m", "135.7"},
        {"1.8305", "160m", "1831"},
        {"50.125", "6m", "50"},
        {"", "2m", "144"},
        {"1296.1", "", "1.2G"},
        {"", "submm", "LIGHT"},
        {"", "5m", ""},
        {"", "", ""},
        {"x", "junk", ""},
        {"10368.1", "3cm", "10G"},
        {"33.0", "", ""},
        {"33.0", "6m", "50"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // frequency and band show which row failed, since the loop itself gives no name to it.
    for (const auto& c : cases)
        EXPECT_EQ(CabrilloConversion::frequencyColumn(QString::fromLatin1(c.freq),
                                                      QString::fromLatin1(c.band)),
                  QString::fromLatin1(c.column))
            << c.freq << " " << c.band;
    // Several ADIF modes share one Cabrillo code, so the way back cannot be read off the letters:
    // SSB, AM, USB and LSB are all PH, and FT8, MFSK and PSK are all DG. FM keeps a code of its
    // own and is not folded into PH. The lower-case am checks that letter case does not matter.
    const std::pair<const char*, const char*> modes[] = {
        {"CW", "CW"}, {"SSB", "PH"},  {"am", "PH"},  {"USB", "PH"},  {"LSB", "PH"},
        {"FM", "FM"}, {"RTTY", "RY"}, {"FT8", "DG"}, {"MFSK", "DG"}, {"PSK", "DG"}};
    for (const auto& [adif, code] : modes)
        EXPECT_EQ(CabrilloConversion::modeCode(QString::fromLatin1(adif)),
                  QString::fromLatin1(code));
}

// Cabrillo -> ADIF 3 -> Cabrillo: the same QSO lines, token for token.
TEST(CabrilloConversion, RoundTripThroughAdif3) {
    // Each line is run alone as a log of one QSO. Give a new line the form the conversion writes,
    // since its tokens must come back unchanged: 05 must not become 5, nor 0123 become 123. A
    // contest may appear more than once, as CQ-WW-CW does for the plain line, the X-QSO line and
    // the line with a transmitter mark.
    const std::pair<const char*, const char*> cases[] = {
        {"CQ-WW-CW", "QSO: 14025 CW 2023-11-25 1200 DL1ABC 599 14 W1AW 599 05"},
        {"CQ-WW-SSB", "QSO: 21200 PH 2023-10-28 1200 DL1ABC 59 14 WB8 59 4"},
        {"CQ-WW-RTTY", "QSO: 14085 RY 2023-09-23 1200 K1ABC 599 05 MA JA1ZLO 599 25 DX"},
        {"CQ-WPX-CW", "QSO: 7025 CW 2023-05-27 1200 DL1ABC 599 001 KCX1IGU 599 0123"},
        {"CQ-160-CW", "QSO: 1830 CW 2023-01-28 0100 W1AW 599 CT DL1ABC 599 14"},
        {"CQ-VHF", "QSO: 50 PH 2023-07-15 1800 K1ABC/R FN42 K2XYZ FN21"},
        {"ARRL-DX-CW", "QSO: 21025 CW 2023-02-18 0000 W1AW 599 CT DL1ABC 599 1TT"},
        {"ARRL-DX-SSB", "QSO: 14200 PH 2023-03-04 0001 DL1ABC 59 KW K6JS 59 CA"},
        {"ARRL-SS-CW", "QSO: 21000 CW 2023-11-04 2102 N5KO 3 B 92 SDG K9ZO 2 A 69 IL"},
        {"ARRL-FD", "QSO: 7040 CW 2023-06-24 1800 W1AW 2A CT K1ABC 3A EMA"},
        {"ARRL-10", "QSO: 28050 CW 2023-12-09 1200 W1AW 599 CT XE1ABC 599 R2"},
        {"ARRL-RTTY-ROUNDUP", "QSO: 14090 RY 2023-01-07 1800 W1AW 599 CT DL1ABC 599 0001"},
        {"ARRL-VHF-JUN", "QSO: 1.2G PH 2023-06-10 1900 W1AW/R FN31 K1ABC FN42"},
        {"IARU-HF", "QSO: 14025 CW 2023-07-08 1200 DL1ABC 599 28 W1AW 599 ARRL"},
        {"NAQP-CW", "QSO: 14000 CW 2023-01-08 1800 N6TR TREE OR K1AR JOHN MA"},
        {"NA-SPRINT-CW", "QSO: 7040 CW 2023-02-05 0000 W1AW 12 BOB CT K6ABC 34 JIM CA"},
        {"CW-OPS", "QSO: 14030 CW 2023-06-14 1300 W1AW BOB 1234 K6ABC JIM CA"},
        {"WFD", "QSO: 7040 PH 2023-01-28 1900 W1AW 1H CT K1ABC 2O EMA"},
        {"WAE CW", "QSO: 14025 CW 2023-08-12 1200 W1AW 599 001 DL1AA 599 012"},
        {"WAG", "QSO: 7020 CW 2023-10-21 1500 W1AW 599 5 DL1ABC 599 B36"},
        {"HELVETIA", "QSO: 3799 PH 2023-04-29 0711 DL1ZZZ 59 002 HB9AAA 59 BE"},
        {"UBA-DX-CW", "QSO: 7010 CW 2023-02-25 1200 ON4ABC 599 12 WV DL1ABC 599 34"},
        {"AADX-CW", "QSO: 14020 CW 2023-06-17 1200 JA1ABC 599 45 DL1ABC 599 00"},
        {"EU-SPRINT-SPRING-CW", "QSO: 14040 CW 2023-02-18 1600 DL1ABC 12 KARL G3ABC 34 DAVE"},
        {"RSGB-IOTA", "QSO: 14260 PH 2023-07-29 1200 G3ABC 59 001 EU-005 SA1AA 59 002 EU-135"},
        // What ADIF has no field for comes back from the application fields.
        {"CQ-WW-CW", "X-QSO: 14025 CW 2023-11-25 1200 DL1ABC 599 14 W1AW 599 05"},
        {"CQ-WW-CW", "QSO: 14025 CW 2023-11-25 1200 DL1ABC 599 14 W1AW 599 05 1"},
        {"WW-DIGI", "QSO: 14074 DG 2023-07-15 1200 W1AW FN31 DL1ABC JO62"},
        // As logged, both ways: a busted check, a state where a section is
        // wanted, a legacy province code, a phone QSO of a CW contest, and a
        // contest the table does not know, from its strings.
        {"ARRL-SS-CW", "QSO: 21000 CW 2023-11-04 2102 N5KO 3 B 92 SDG K9ZO 2 A 6 IL"},
        {"ARRL-FD", "QSO: 7040 CW 2023-06-24 1800 W1AW 2A CT K1ABC 3A PA"},
        {"CANADA-DAY", "QSO: 7040 CW 2023-07-01 1800 VE3ABC 599 ON VE2ABC 599 PQ"},
        {"CQ-WW-CW", "QSO: 14200 PH 2023-11-25 1200 DL1ABC 59 14 W1AW 59 05"},
        {"NYQP", "QSO: 14040 CW 2023-10-21 1500 W2ABC 599 KINGS K1ABC 599 MA"},
        {"NYQP", "QSO: 7040 CW 2023-10-21 1501 W2ABC KINGS K1ABC 12 MA"},
    };
    // Maps the Cabrillo codes to ADIF modes for the way out. DG has no row here, yet the WW-DIGI
    // line must still come back as DG, so that case depends on the code being kept beside the
    // record and not on a mode looked up in this table.
    const ModeTable modes{lines({"CW=CW", "PH=SSB", "FM=FM", "RY=RTTY"})};
    for (const auto& [contest, line] : cases) {
        // State and output are new for each case, so nothing from one log, such as its contest or
        // its QSOs, can reach the next. Moved out of the loop, out would gather the records of all
        // cases and the count of one below would fail.
        ConversionState state;
        LineList out;
        // The QSO line is wrapped in the smallest log that names its contest, as the template is
        // chosen by that name on the way to ADIF. The current time is passed in but has no
        // influence on the check, because only the QSO lines that come back are compared.
        Adif3Conversion::run(lines({"START-OF-LOG: 3.0", QStringLiteral("CONTEST: %1").arg(contest),
                                    QString::fromLatin1(line), "END-OF-LOG:"}),
                             state, modes, table(), {}, QDateTime::currentDateTimeUtc(), out);
        // The filter keeps QSO: and X-QSO: lines and drops problems and warnings. Some cases are
        // expected to warn, such as the ARRL-FD line with PA where a section is wanted; what
        // counts here is that the line is written as logged.
        const QStringList back = cabrillo(contest, out.toStringList().join(u'\n').toUtf8())
                                     .filter(QRegularExpression(QStringLiteral("^X?-?QSO:")));
        // A refused record leaves the list empty, since its problem text was filtered out. ASSERT
        // is needed because back[0] is read next; it also leaves the whole test, so the cases
        // after a failed one are not run.
        ASSERT_EQ(back.size(), 1) << contest << " " << line;
        EXPECT_EQ(tokens(back[0]), tokens(QString::fromLatin1(line))) << contest;
    }
}

// The repository's logs of contests the table knows come back line for line,
// legacy code pages included.
TEST(CabrilloConversion, RoundTripOfTheRepositorysLogs) {
    const ModeTable modes{lines({"CW=CW", "PH=SSB", "FM=FM", "RY=RTTY"})};
    // A log can be added here only if its contest has a row in the table, it holds no X-QSO lines,
    // its QSOs stand in time order and none of them draws a warning. The conversion sorts its
    // lines by time, and the comparison at the end is made over the complete list.
    for (const char* name : {"worked-normal.cbr", "legacy-cp1250.cbr", "legacy-cp1250.utf8.cbr"}) {
        const LineList log =
            TextFileReader::readFile(QStringLiteral(RAVENQUAY_FIXTURES "/") + QLatin1String(name));
        ConversionState state;
        LineList out;
        Adif3Conversion::run(log, state, modes, table(), {}, QDateTime::currentDateTimeUtc(), out);
        QString contest;
        QStringList qsos;
        // Collects from the source log what the round trip must give back. The contest is whatever
        // follows the eight characters of "CONTEST:", trimmed, and it is needed to choose the
        // template on the way back. Rejoining the tokens with single blanks evens out the spacing,
        // which may differ from log to log.
        for (qsizetype i = 0; i < log.size(); ++i) {
            const QString line = log.at(i).toString();
            if (line.startsWith(QStringLiteral("CONTEST:")))
                contest = line.mid(8).trimmed();
            if (line.startsWith(QStringLiteral("QSO:")))
                qsos.append(tokens(line).join(u' '));
        }
        QStringList back;
        // The list is not filtered, unlike in the test above: a single problem or warning adds an
        // entry that no source line matches, and the test fails. The temporary byte arrays need to
        // last only for the call, as cabrillo() returns strings of its own.
        for (const QString& line :
             cabrillo(contest.toLatin1().constData(), out.toStringList().join(u'\n').toUtf8()))
            back.append(tokens(line).join(u' '));
        // Without this check a log in which no QSO line was found would pass, as two empty lists
        // are equal.
        EXPECT_FALSE(qsos.isEmpty()) << name;
        EXPECT_EQ(back, qsos) << name;
    }
}

// Records as loggers write them, and the lines they must give.
TEST(CabrilloConversion, RecordsAsLoggersWriteThem) {
    // Each row is a small log with its complete expected output, spacing included. Together they
    // fix the order of preference: the record's own fields first, then the sent text for the sent
    // side, then a warning for an exchange that does not fit, and a refusal only when a side has
    // nothing at all. A report alone counts as something: the CQ-WPX-SSB record without a serial
    // is written with just 59 and a warning, while the ARRL-FD record without any sent field is
    // refused.
    const struct {
        // Printed when the row fails. A text that begins with "..." continues the row before it,
        // so keep such rows together and in order.
        const char* what;
        // This name alone chooses the template. The record's CONTEST_ID may differ from it without
        // harm: ARRL-FIELD-DAY stands in a record converted as ARRL-FD, and ARRL-RTTY in one
        // converted as ARRL-RTTY-ROUNDUP.
        const char* contest;
        // The sent exchange without its report, in the template's order. It fills what the record
        // lacks: "14" behind a logged 59 gives "59  14", and "NJ" behind 599 gives "599 NJ". It
        // never supplies the received side. Empty means that the record's own fields are all there
        // is.
        const char* sent;
        // The number in a tag is the length of its value and must be changed along with it. For
        // UTF-8 text both ways of counting occur: the same name is given as 15, its bytes, in the
        // ARRL-DIGI row and as 13, its characters, in the CW-OPS row. The final e after \xa9 is
        // written \x65 because a hex escape takes in every hex digit that follows, and a plain e
        // would become part of it.
        const char* adif;
        // QSO lines by time, then problems, then warnings. Numbers such as "record 2" count the
        // records of the ADIF text, not the lines of the output: in the first row the second
        // record is written first, as 1159 comes before 1200.
        QStringList lines;
    } cases[] = {
        {"general logger, FT8 and FT4 submodes, UTF-8 names, a gridsquare exchange",
         "ARRL-DIGI",
         "",
         "Exported\n<ADIF_VER:5>3.1.4 <EOH>\n"
         "<CALL:6>DL1ABC<QSO_DATE:8>20230826<TIME_ON:6>120015<FREQ:9>14.074123<MODE:3>MFSK"
         "<SUBMODE:3>FT4<GRIDSQUARE:6>JO62qm<NAME:15>J\xc3\xbcrgen "
         "M\xc3\xbcller<MY_GRIDSQUARE:4>FN31"
         "<STATION_CALLSIGN:4>W1AW<EOR>\n"
         "<call:5>F5ABC<qso_date:8>20230826<time_on:4>1159<band:3>20m<mode:3>FT8"
         "<gridsquare:4>JN18<name:6>Ren\xc3\xa9\x65<my_gridsquare:6>FN31pr<operator:4>W1AW<eor>\n",
         {"QSO: 14000 DG 2023-08-26 1159 W1AW          FN31   F5ABC         JN18",
          "QSO: 14074 DG 2023-08-26 1200 W1AW          FN31   DL1ABC        JO62"}},
        {"contest logger, SRX/STX and typed fields",
         "CQ-WW-CW",
         "",
         "<ADIF_VER:5>3.1.4<PROGRAMID:4>Test<EOH>\n"
         "<CALL:6>JA1ZLO <BAND:3>20M <FREQ:8>14.02510 <MODE:2>CW <QSO_DATE:8>20231125 "
         "<TIME_ON:6>000107 <RST_SENT:3>599 <RST_RCVD:3>599 <CQZ:2>25 <MY_CQ_ZONE:2>14 "
         "<STATION_CALLSIGN:6>DL1ABC <CONTEST_ID:8>CQ-WW-CW <EOR>\n"
         "<CALL:4>W1AW <BAND:3>40M <FREQ:7>7.00900 <MODE:2>CW <QSO_DATE:8>20231125 "
         "<TIME_ON:6>000030 <RST_SENT:3>599 <RST_RCVD:3>599 <SRX_STRING:2>05 "
         "<STX_STRING:2>14 <STATION_CALLSIGN:6>DL1ABC <EOR>\n",
         {"QSO:  7009 CW 2023-11-25 0000 DL1ABC        599 14     W1AW          599 05",
          "QSO: 14025 CW 2023-11-25 0001 DL1ABC        599 14     JA1ZLO        599 25"}},
        {"contest logger, serials",
         "CQ-WPX-SSB",
         "",
         "<CALL:5>K1ABC<FREQ:6>21.250<MODE:3>SSB<SUBMODE:3>USB<QSO_DATE:8>20230325"
         "<TIME_ON:4>0002<RST_SENT:2>59<STX:1>7<RST_RCVD:2>57<SRX:3>123"
         "<STATION_CALLSIGN:5>G3ABC<EOR>",
         {"QSO: 21250 PH 2023-03-25 0002 G3ABC         59  7      K1ABC         57  123"}},
        {"WSJT-X contest fields, Field Day",
         "ARRL-FD",
         "",
         "<call:4>K1AB <gridsquare:0> <mode:3>FT8 <rst_sent:0> <rst_rcvd:0> <qso_date:8>20230624 "
         "<time_on:6>180500 <band:3>20m <freq:9>14.076012 <station_callsign:4>W1AW "
         "<my_gridsquare:6>FN31pr <contest_id:14>ARRL-FIELD-DAY <SRX_STRING:6>3A EMA "
         "<STX_STRING:5>2A CT <class:2>3A <arrl_sect:3>EMA <eor>",
         {"QSO: 14076 DG 2023-06-24 1805 W1AW          2A     CT     K1AB          3A     EMA"}},
        {"WSJT-X contest fields, RTTY Roundup",
         "ARRL-RTTY-ROUNDUP",
         "",
         "<call:6>DL1ABC <mode:3>FT8 <rst_sent:3>559 <rst_rcvd:3>579 <qso_date:8>20230107 "
         "<time_on:6>180115 <band:3>20m <freq:9>14.081000 <station_callsign:4>W1AW "
         "<contest_id:9>ARRL-RTTY <SRX_STRING:4>0004 <STX_STRING:2>CT <srx:1>4 <eor>",
         {"QSO: 14081 DG 2023-01-07 1801 W1AW          559 CT     DL1ABC        579 4"}},
        {"general logger, UTF-8 names, the sent exchange from the sent text",
         "CW-OPS",
         "BOB CT",
         "<CALL:5>K1ABC<FREQ:6>14.030<MODE:2>CW<QSO_DATE:8>20230614<TIME_ON:4>1300"
         "<NAME:13>J\xc3\xbcrgen M\xc3\xbcller<STATE:2>ma<STATION_CALLSIGN:4>W1AW<EOR>",
         {"QSO: 14030 CW 2023-06-14 1300 W1AW          BOB    CT     K1ABC         JURGEN MA"}},
        {"a zone the record lacks comes from the sent text",
         "CQ-WW-SSB",
         "14",
         "<CALL:4>W1AW<FREQ:6>14.200<MODE:3>SSB<QSO_DATE:8>20231028<TIME_ON:4>1200"
         "<RST_SENT:2>59<RST_RCVD:2>59<CQZ:1>5<STATION_CALLSIGN:6>DL1ABC<EOR>",
         {"QSO: 14200 PH 2023-10-28 1200 DL1ABC        59  14     W1AW          59  5"}},
        {"nothing invented: each record that cannot fill the template is named",
         "CQ-WPX-SSB",
         "",
         "<CALL:4>W1AW<FREQ:6>14.225<MODE:3>SSB<QSO_DATE:8>20230527<TIME_ON:4>1200"
         "<RST_SENT:2>59<RST_RCVD:2>59<SRX:2>12<STATION_CALLSIGN:6>DL1ABC<EOR>"
         "<CALL:5>K1ABC<FREQ:6>14.026<MODE:2>CW<QSO_DATE:8>20230527<TIME_ON:4>1201"
         "<RST_SENT:2>59<RST_RCVD:2>59<STX:1>2<SRX:2>13<STATION_CALLSIGN:6>DL1ABC<EOR>"
         "<CALL:5>K2ABC<BAND:2>5m<MODE:3>SSB<QSO_DATE:8>20230532<TIME_ON:4>1202"
         "<RST_SENT:2>59<RST_RCVD:2>59<STX:1>3<SRX:2>14<EOR>",
         {"QSO: 14225 PH 2023-05-27 1200 DL1ABC        59  W1AW          59  12",
          "QSO: 14026 CW 2023-05-27 1201 DL1ABC        59  2      K1ABC         59  13",
          "record 3 (K2ABC 20230532 1202): no frequency or band a Cabrillo log can write; "
          "no real QSO_DATE; no STATION_CALLSIGN",
          "warning: record 1 (W1AW 20230527 1200): the sent exchange does not fit CQ-WPX-SSB: "
          "no serial (--sent or the Cabrillo Header window's Sent settles it)",
          "warning: record 2 (K1ABC 20230527 1201): mode CW is not one of CQ-WPX-SSB (PH)"}},
        {"refused only for nothing at all on a side; --sent settles the sent side",
         "ARRL-FD",
         "",
         "<CALL:4>K1AB<FREQ:5>7.040<MODE:2>CW<QSO_DATE:8>20230624<TIME_ON:4>1800"
         "<CLASS:2>3A<ARRL_SECT:2>PA<STATION_CALLSIGN:4>W1AW<EOR>"
         "<CALL:4>K1AC<FREQ:5>7.041<MODE:2>CW<QSO_DATE:8>20230624<TIME_ON:4>1801"
         "<STATION_CALLSIGN:4>W1AW<EOR>",
         {"record 1 (K1AB 20230624 1800): no sent exchange: give it with --sent (the "
          "Cabrillo Header window's Sent)",
          "record 2 (K1AC 20230624 1801): no sent exchange: give it with --sent (the "
          "Cabrillo Header window's Sent); no received exchange (an export from the logger "
          "that holds the exchange settles it)"}},
        {"a state where a section is wanted, written as logged with the sent text",
         "ARRL-FD",
         "2A WWA",
         "<CALL:4>K1AB<FREQ:5>7.040<MODE:2>CW<QSO_DATE:8>20230624<TIME_ON:4>1800"
         "<CLASS:2>3A<ARRL_SECT:2>PA<STATION_CALLSIGN:4>W1AW<EOR>",
         {"QSO:  7040 CW 2023-06-24 1800 W1AW          2A     WWA    K1AB          3A     PA",
          "warning: record 1 (K1AB 20230624 1800): the received exchange does not fit "
          "ARRL-FD: 'PA' is no sect"}},
        {"a record without TIME_ON or QSO_DATE is named by what it has and what it lacks",
         "CQ-WW-CW",
         "",
         "<CALL:4>W1AW<FREQ:6>14.025<MODE:2>CW<QSO_DATE:8>20231125<RST_SENT:3>599"
         "<MY_CQ_ZONE:2>14<RST_RCVD:3>599<CQZ:1>5<STATION_CALLSIGN:6>DL1ABC<EOR>"
         "<CALL:4>K1AB<FREQ:6>14.025<MODE:2>CW<TIME_ON:1> <RST_SENT:3>599"
         "<MY_CQ_ZONE:2>14<RST_RCVD:3>599<CQZ:1>5<STATION_CALLSIGN:6>DL1ABC<EOR>",
         {"record 1 (W1AW 20231125, no TIME_ON): no real TIME_ON",
          "record 2 (K1AB, no QSO_DATE or TIME_ON): no real QSO_DATE; no real TIME_ON"}},
        {"without MODE: the mode this program kept, else the contest's only one, else none",
         "ARRL-10",
         "",
         "<CALL:4>W1AW<FREQ:6>28.025<QSO_DATE:8>20231209<TIME_ON:4>1200<RST_SENT:3>599"
         "<STX:1>1<RST_RCVD:3>599<STATE:2>CT<STATION_CALLSIGN:6>DL1ABC<EOR>"
         "<CALL:4>K1AB<FREQ:6>28.450<QSO_DATE:8>20231209<TIME_ON:4>1201<RST_SENT:2>59"
         "<STX:1>2<RST_RCVD:2>59<STATE:2>MA<APP_RAVENQUAY_MODE:2:S>PH"
         "<STATION_CALLSIGN:6>DL1ABC<EOR>"
         "<CALL:4>K1AC<BAND:3>12m<MODE:2>CW<QSO_DATE:8>20231209<TIME_ON:4>1202"
         "<RST_SENT:3>599<STX:1>3<RST_RCVD:3>599<STATE:2>ME<STATION_CALLSIGN:6>DL1ABC<EOR>",
         {"QSO: 28450 PH 2023-12-09 1201 DL1ABC        59  2      K1AB          59  MA",
          "QSO: 24890 CW 2023-12-09 1202 DL1ABC        599 3      K1AC          599 ME",
          "record 1 (W1AW 20231209 1200): no MODE",
          "warning: record 3 (K1AC 20231209 1202): band 12m is not one of ARRL-10 (10m)"}},
        {"a contest of one mode, X-QSO and transmitter marks",
         "CQ-WW-CW",
         "",
         "<CALL:4>W1AW<FREQ:6>14.025<QSO_DATE:8>20231125<TIME_ON:4>1200<RST_SENT:3>599"
         "<MY_CQ_ZONE:2>14<RST_RCVD:3>599<CQZ:1>5<STATION_CALLSIGN:6>DL1ABC"
         "<APP_RAVENQUAY_XQSO:1:B>Y<APP_RAVENQUAY_TX:1:N>1<EOR>",
         {"X-QSO: 14025 CW 2023-11-25 1200 DL1ABC        599 14     W1AW          599 5      1"}},
        {"a sent exchange that does not fit between two that do leaves theirs as they are",
         "CQ-WW-CW",
         "",
         "<CALL:4>W1AW<FREQ:6>14.025<MODE:2>CW<QSO_DATE:8>20231125<TIME_ON:4>1200"
         "<STX_STRING:6>599 14<SRX_STRING:5>599 5<STATION_CALLSIGN:6>DL1ABC<EOR>"
         "<CALL:4>K1AB<FREQ:6>14.026<MODE:2>CW<QSO_DATE:8>20231125<TIME_ON:4>1201"
         "<STX_STRING:7>579 XYZ<SRX_STRING:5>599 5<STATION_CALLSIGN:6>DL1ABC<EOR>"
         "<CALL:4>K1AC<FREQ:6>14.027<MODE:2>CW<QSO_DATE:8>20231125<TIME_ON:4>1202"
         "<STX_STRING:6>599 14<SRX_STRING:5>599 5<STATION_CALLSIGN:6>DL1ABC<EOR>",
         {"QSO: 14025 CW 2023-11-25 1200 DL1ABC        599 14     W1AW          599 5",
          "QSO: 14026 CW 2023-11-25 1201 DL1ABC        579 XYZ    K1AB          599 5",
          "QSO: 14027 CW 2023-11-25 1202 DL1ABC        599 14     K1AC          599 5",
          "warning: record 2 (K1AB 20231125 1201): the sent exchange does not fit CQ-WW-CW: "
          "'XYZ' is no cqz (--sent or the Cabrillo Header window's Sent settles it)"}},
        {"a contest outside the table: each side from its string after the report, else "
         "the report and serial",
         "NYQP",
         "",
         "<CALL:5>K1ABC<FREQ:6>14.040<MODE:2>CW<QSO_DATE:8>20231021<TIME_ON:4>1500"
         "<RST_SENT:3>599<STX_STRING:5>kings<RST_RCVD:3>599<SRX_STRING:6>599 MA"
         "<STATION_CALLSIGN:5>W2ABC<EOR>"
         "<CALL:5>K1ABD<FREQ:6>14.041<MODE:2>CW<QSO_DATE:8>20231021<TIME_ON:4>1501"
         "<RST_SENT:3>599<STX:1>7<RST_RCVD:3>599<SRX:2>12<STATION_CALLSIGN:5>W2ABC<EOR>",
         {"QSO: 14040 CW 2023-10-21 1500 W2ABC         599 KINGS  K1ABC         599 MA",
          "QSO: 14041 CW 2023-10-21 1501 W2ABC         599 7      K1ABD         599 12"}},
        {"a US station in ARRL DX without its state: the warning names what settles it",
         "ARRL-DX-CW",
         "",
         "<CALL:6>DL1ABC<FREQ:6>14.025<MODE:2>CW<QSO_DATE:8>20240217<TIME_ON:4>1200"
         "<RST_SENT:3>599<RST_RCVD:3>599<RX_PWR:3>100<STATION_CALLSIGN:5>K2ABC<EOR>",
         {"QSO: 14025 CW 2024-02-17 1200 K2ABC         599 DL1ABC        599 100",
          "warning: record 1 (DL1ABC 20240217 1200): the sent exchange does not fit "
          "ARRL-DX-CW: no state (--sent or the Cabrillo Header window's Sent settles it)"}},
        {"... and --sent settles it",
         "ARRL-DX-CW",
         "NJ",
         "<CALL:6>DL1ABC<FREQ:6>14.025<MODE:2>CW<QSO_DATE:8>20240217<TIME_ON:4>1200"
         "<RST_SENT:3>599<RST_RCVD:3>599<RX_PWR:3>100<STATION_CALLSIGN:5>K2ABC<EOR>",
         {"QSO: 14025 CW 2024-02-17 1200 K2ABC         599 NJ     DL1ABC        599 100"}},
        {"a mode code no list knows, kept beside the record: written as logged, with a warning",
         "CQ-WW-CW",
         "",
         "<CALL:4>W1AW<FREQ:6>14.025<QSO_DATE:8>20231125<TIME_ON:4>1200<RST_SENT:3>599"
         "<MY_CQ_ZONE:2>14<RST_RCVD:3>599<CQZ:1>5<APP_RAVENQUAY_MODE:10:S>CW/Digital"
         "<STATION_CALLSIGN:6>DL1ABC<EOR>",
         {"QSO: 14025 CW/Digital 2023-11-25 1200 DL1ABC        599 14     W1AW          599 5",
          "warning: record 1 (W1AW 20231125 1200): mode 'CW/Digital' is no Cabrillo mode (CW, "
          "PH, FM, RY or DG): written as logged"}},
        {"N1MM's received exchange where no ADIF field holds it, in and outside the table; "
         "never the sent side",
         "ARRL-FD",
         "",
         "<CALL:4>K1AB<FREQ:5>7.040<MODE:2>CW<QSO_DATE:8>20230624<TIME_ON:4>1800"
         "<APP_N1MM_EXCHANGE1:6>3A EMA<STATION_CALLSIGN:4>W1AW<EOR>",
         {"record 1 (K1AB 20230624 1800): no sent exchange: give it with --sent (the "
          "Cabrillo Header window's Sent)"}},
        {"... filling the template's gaps",
         "CQ-WW-CW",
         "",
         "<CALL:4>W1AW<FREQ:6>14.025<MODE:2>CW<QSO_DATE:8>20231125<TIME_ON:4>1200"
         "<RST_SENT:3>599<MY_CQ_ZONE:2>14<RST_RCVD:3>599<APP_N1MM_EXCHANGE1:1>5"
         "<STATION_CALLSIGN:6>DL1ABC<EOR>",
         {"QSO: 14025 CW 2023-11-25 1200 DL1ABC        599 14     W1AW          599 5"}},
        {"... outside the table, after the report; sides of unequal length are said",
         "NYQP",
         "",
         "<CALL:5>K1ABC<FREQ:6>14.040<MODE:2>CW<QSO_DATE:8>20231021<TIME_ON:4>1500"
         "<RST_SENT:3>599<STX_STRING:5>KINGS<RST_RCVD:3>599<APP_N1MM_EXCHANGE1:2>MA"
         "<STATION_CALLSIGN:5>W2ABC<EOR>"
         "<CALL:5>K1ABD<FREQ:6>14.041<MODE:2>CW<QSO_DATE:8>20231021<TIME_ON:4>1501"
         "<RST_SENT:3>599<STX_STRING:5>KINGS<RST_RCVD:3>599<STATION_CALLSIGN:5>W2ABC<EOR>",
         {"QSO: 14040 CW 2023-10-21 1500 W2ABC         599 KINGS  K1ABC         599 MA",
          "QSO: 14041 CW 2023-10-21 1501 W2ABC         599 KINGS  K1ABD         599",
          "warning: record 2 (K1ABD 20231021 1501): the sent exchange has 2 tokens, the "
          "received 1: one side may lack part of the exchange (an export from the logger that "
          "holds the exchange settles it, or a row for NYQP in CONTESTS.txt)"}},
    };
    // The whole lists are compared as they are, so a wrong blank, a missing warning or an extra
    // one fails the row. The remaining rows still run.
    for (const auto& c : cases)
        EXPECT_EQ(cabrillo(c.contest, QByteArray(c.adif), QString::fromLatin1(c.sent)), c.lines)
            << c.what;
}

// A station's side from where it is: a US, a Canadian and a DX station's
// records, each side's alternative chosen by its call, so a logger's TX_PWR
// or STX fills a power or serial exchange only for a station that sends one.
TEST(CabrilloConversion, TheStationsSideFromWhereItIs) {
    // Builds one record around the two calls and counts their lengths itself. The fields are
    // appended untouched, so each must carry its own correct length. Frequency, mode, date and
    // time are the same for every case: 28.025 lies in 10 m, the only band ARRL-10 takes, and CW
    // suits all the contests used.
    const auto adif = [](const char* station, const char* call, const char* fields) {
        return QByteArray("<CALL:") + QByteArray::number(qstrlen(call)) + ">" + call +
               "<FREQ:6>28.025<MODE:2>CW<QSO_DATE:8>20231209<TIME_ON:4>1200"
               "<STATION_CALLSIGN:" +
               QByteArray::number(qstrlen(station)) + ">" + station + fields + "<EOR>";
    };
    // The rows come in contrasts. With TX_PWR logged, K1ABC still sends CT while DL1ABC sends 750.
    // With STX logged, W1AW sends CT, VE7ABC sends BC and DL1ABC sends 7. VE3/DL1ABC counts as
    // Canadian by the prefix before the stroke and sends ON. In NAQP the state NW logged for
    // DL1ABC is left out on both sides, so only KARL is written.
    const struct {
        const char* contest;
        const char* sent;
        QByteArray adif;
        // The expected line from the station's call onward; what comes before it is the same in
        // every case.
        const char* line;
    } cases[] = {
        // A contest logger's ARRL DX record: TX_PWR on every QSO, the state given.
        {"ARRL-DX-CW", "CT",
         adif("K1ABC", "OK7PN", "<RST_SENT:3>599<TX_PWR:3>100<RST_RCVD:3>599<RX_PWR:4>1000"),
         "K1ABC         599 CT     OK7PN         599 1000"},
        {"ARRL-DX-CW", "",
         adif("VE3ABC", "DL1ABC",
              "<RST_SENT:3>599<TX_PWR:3>100<MY_STATE:2>ON<RST_RCVD:3>599"
              "<SRX_STRING:2>KW"),
         "VE3ABC        599 ON     DL1ABC        599 KW"},
        // The worked W station sent its state, whatever power the logger noted.
        {"ARRL-DX-CW", "",
         adif("DL1ABC", "K1ABC",
              "<RST_SENT:3>599<TX_PWR:3>750<RST_RCVD:3>599<RX_PWR:3>100"
              "<STATE:2>CT"),
         "DL1ABC        599 750    K1ABC         599 CT"},
        {"ARRL-DX-CW", "",
         adif("VE3/DL1ABC", "K1ABC",
              "<RST_SENT:3>599<TX_PWR:3>100<MY_STATE:2>ON"
              "<RST_RCVD:3>599<STATE:2>CT"),
         "VE3/DL1ABC    599 ON     K1ABC         599 CT"},
        // ARRL 10 m: a serial only from a DX station.
        {"ARRL-10", "CT",
         adif("W1AW", "XE2ABC", "<RST_SENT:3>599<STX:1>5<RST_RCVD:3>599<SRX_STRING:6>599 BC"),
         "W1AW          599 CT     XE2ABC        599 BC"},
        {"ARRL-10", "",
         adif("VE7ABC", "G3ABC",
              "<RST_SENT:3>599<STX:1>6<MY_STATE:2>BC<RST_RCVD:3>599"
              "<SRX:2>12"),
         "VE7ABC        599 BC     G3ABC         599 12"},
        {"ARRL-10", "",
         adif("DL1ABC", "W1AW", "<RST_SENT:3>599<STX:1>7<RST_RCVD:3>599<SRX:2>12<STATE:2>CT"),
         "DL1ABC        599 7      W1AW          599 CT"},
        // NAQP: a North American station sends its state, a DX station its name.
        {"NAQP-CW", "",
         adif("K1AR", "DL1ABC", "<MY_NAME:4>JOHN<MY_STATE:2>MA<NAME:4>KARL<STATE:2>NW"),
         "K1AR          JOHN   MA     DL1ABC        KARL"},
        {"NAQP-CW", "",
         adif("VE3ABC", "K1AR", "<MY_NAME:3>BOB<MY_STATE:2>ON<NAME:4>JOHN<STATE:2>MA"),
         "VE3ABC        BOB    ON     K1AR          JOHN   MA"},
        {"NAQP-CW", "",
         adif("DL1ABC", "VE3ABC", "<MY_NAME:4>KARL<MY_STATE:2>NW<NAME:3>BOB<STATE:2>ON"),
         "DL1ABC        KARL   VE3ABC        BOB    ON"},
    };
    for (const auto& c : cases) {
        const QStringList out = cabrillo(c.contest, c.adif, QString::fromLatin1(c.sent));
        // Exactly one entry means that the line was written and that no problem or warning came
        // with it, so the side chosen also had to fit the template. It guards out[0] below as
        // well, and on failure the joined list shows what came instead.
        ASSERT_EQ(out.size(), 1) << c.contest << " " << c.line << ": "
                                 << out.join(u'|').toStdString();
        // The first 30 characters are the fixed part, "QSO: 28025 CW 2023-12-09 1200 ": 5 for the
        // tag, 6 for the frequency, 3 for the mode, 11 for the date and 5 for the time, each with
        // its blank. A case written as X-QSO or with a longer mode code would shift the call and
        // need another offset.
        EXPECT_EQ(out[0].mid(30), QString::fromLatin1(c.line)) << c.contest;
    }
}

} // namespace
