// A contest log's exchange merged into a logbook: the fields put in, the
// bytes around them, the matching by call, band, mode and time, and what the
// report says.
#include "LogbookMerge.h"

#include "AdifReader.h"
#include "ContestTable.h"
#include "Failure.h"
#include "ModeTable.h"
#include "TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ravenquay;
using testsupport::lines;

namespace {

// The table is loaded at the first call and kept for the whole run, so the tests share one
// read-only copy and the file is read once. Its path comes from a macro that the build has to
// define.
const ContestTable& contests() {
    static const ContestTable table = ContestTable::load({QStringLiteral(RAVENQUAY_CONTEST_TABLE)});
    return table;
}

// A small table of its own, so that the tests don't depend on any mode file. PH and FM lead to
// different modes here, which is what lets an FM record be refused for a PH line further down.
const ModeTable& modes() {
    static const ModeTable table(lines({"CW=CW", "PH=SSB", "FM=FM", "RY=RTTY"}));
    return table;
}

// Holds the results by value, because the LogbookMerge they come from is a local of merge() and is
// gone when a test looks at them.
struct Merged {
    QByteArray bytes;
    std::vector<LogbookMerge::Message> messages;
    LogbookMerge::Counts counts;
};

// Runs one whole merge: the log goes in first, then the logbook is merged against it, and only
// then are the results read. The two names given here are the subjects that the expected messages
// begin with.
Merged merge(const QByteArray& logbook, const QStringList& log) {
    const LineList cabrillo = lines(log);
    LogbookMerge m(modes(), contests());
    m.addLog(cabrillo, QStringLiteral("log.cbr"));
    m.merge(logbook, QStringLiteral("book.adi"));
    return {m.merged(), m.messages(), m.counts()};
}

// Joins subject and text into one string, so that a test can compare a message whole, including
// which of the two files it is about.
QStringList texts(const std::vector<LogbookMerge::Message>& messages) {
    QStringList all;
    for (const LogbookMerge::Message& m : messages)
        all.append(m.subject + QStringLiteral(": ") + m.text);
    return all;
}

// The merged bytes without the fields the merge writes (upper-case tags of
// its own, each followed by the blanks the record uses before <EOR>).
QByteArray withoutAdded(QByteArray merged, const QByteArray& blank) {
    // The names become one alternation between '<' and ':', so NAME can't match inside MY_NAME.
    // The match is case-sensitive and leaves a logger's lower-case tags alone. A logbook compared
    // this way must not hold upper-case fields of these names itself, as they would be cut too.
    QStringList names;
    for (const QStringView n : LogbookMerge::fieldNames())
        names.append(n.toString());
    const QRegularExpression added(QStringLiteral("<(%1):[0-9]+>").arg(names.join(u'|')));
    // Latin-1 gives one character for each byte, so the lengths in the tags can be used as text
    // positions, and toLatin1() at the end restores bytes above 127 unchanged, even those of UTF-8
    // text.
    QString text = QString::fromLatin1(merged);
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = added.match(text, from)).hasMatch()) {
        // For "<NAME:3>" the part after the colon is "3>", and without its last character it is
        // the length, 3. The value is then skipped by length and not by searching for the next
        // '<'.
        const qsizetype length = m.captured(0).section(u':', 1).chopped(1).toLongLong();
        const qsizetype end = m.capturedEnd(0) + length;
        // The blanks after the value go too, but only if they are exactly those expected. With an
        // empty blank, both branches give the end of the value.
        const qsizetype cut =
            text.mid(end, blank.size()) == QString::fromLatin1(blank) ? end + blank.size() : end;
        text.remove(m.capturedStart(0), cut - m.capturedStart(0));
        // The text behind the cut has moved up to where the removed tag stood, so the search goes
        // on from there; from the old end it could jump over the next added field.
        from = m.capturedStart(0);
    }
    return text.toLatin1();
}

// A general logger's export: lower-case tags, seconds, QSL and vendor
// fields; its clock a minute behind the contest logger's; the same station
// on another day, and a QSO of another band.
const QByteArray kLogbook =
    "Exported by a general logger\r\n<adif_ver:5>3.1.4 <programid:6>Logger\r\n<eoh>\r\n"
    "<call:5>k1abc <qso_date:8>20250111 <time_on:6>180512 <band:3>20m <mode:2>CW "
    "<qsl_rcvd:1>Y <lotw_qsl_rcvd:1>Y <app_logger_rate:2>12\r\n<eor>\r\n"
    "<call:5>K1ABC <qso_date:8>20250110 <time_on:6>180512 <band:3>20m <mode:2>CW\r\n<eor>\r\n"
    "<call:5>W2XYZ <qso_date:8>20250111 <time_on:6>185959 <freq:5>7.012 <mode:2>CW "
    "<gridsquare:4>FN20 <comment:9>nice fist\r\n<eor>\r\n"
    "<call:5>W2XYZ <qso_date:8>20250111 <time_on:6>190312 <band:3>40m <mode:3>SSB\r\n<eor>\r\n";

// The QSO lines are the fifth and sixth of the log, which are the line numbers the report is
// expected to give. The name in the header is "Max" and the one in the exchange "MAX", so an
// expected MY_NAME of MAX shows which of them was used.
const QStringList kNaqp = {
    "START-OF-LOG: 3.0",
    "CONTEST: NAQP-CW",
    "CALLSIGN: N0CALL",
    "NAME: Max",
    "QSO: 14025 CW 2025-01-11 1806 N0CALL        MAX UTE       K1ABC         JOE MA",
    "QSO:  7012 CW 2025-01-11 1900 N0CALL        MAX UTE       W2XYZ         ANN NY",
    "END-OF-LOG:",
};

} // namespace

TEST(LogbookMerge, FieldsGoBeforeEorInTheRecordsOwnStyleAndNothingElseChanges) {
    const Merged m = merge(kLogbook, kNaqp);
    // Each new field ends with CR LF because that is what stands before this record's <eor>. The
    // tags are upper case although the record's own are lower case.
    const QByteArray k1abc = "<MY_NAME:3>MAX\r\n<NAME:3>JOE\r\n<STATE:2>MA\r\n"
                             "<STX_STRING:7>MAX UTE\r\n<SRX_STRING:6>JOE MA\r\n"
                             "<CONTEST_ID:7>NAQP-CW\r\n";
    QByteArray want = kLogbook;
    // The first <eor> belongs to the first record. The insertion moves everything behind it, so
    // the place in the W2XYZ record is looked up only afterwards; the 11 added there is the length
    // of "nice fist" and its CR LF.
    want.insert(want.indexOf("<eor>"), k1abc);
    // The CW QSO of W2XYZ, a band from its frequency; not the SSB one.
    const qsizetype w2xyz = want.indexOf("nice fist\r\n") + 11;
    want.insert(w2xyz, "<MY_NAME:3>MAX\r\n<NAME:3>ANN\r\n<STATE:2>NY\r\n<STX_STRING:7>MAX UTE\r\n"
                       "<SRX_STRING:6>ANN NY\r\n<CONTEST_ID:7>NAQP-CW\r\n");
    EXPECT_EQ(m.bytes, want);
    EXPECT_EQ(withoutAdded(m.bytes, "\r\n"), kLogbook);
    EXPECT_EQ(m.counts.matched, 2);
    // Two matched records with six new fields each.
    EXPECT_EQ(m.counts.added, 12);
    // The reader takes it back: the same records, the new values in them.
    const AdifLog back = AdifReader::read(m.bytes);
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back.record(0).value(u"SRX_STRING"), u"JOE MA");
    EXPECT_EQ(back.record(0).value(u"APP_LOGGER_RATE"), u"12");
    // This K1ABC record has the right time, band and mode but is a day early, so it must come back
    // without a STATE.
    EXPECT_TRUE(back.record(1).value(u"STATE").isNull());
    EXPECT_EQ(back.record(2).value(u"STATE"), u"NY");
    EXPECT_TRUE(back.record(3).value(u"STATE").isNull());
}

// The header's station values are no exchange and no QSL message is made.
TEST(LogbookMerge, NothingFromTheHeaderAndNoQslMessage) {
    QStringList log = kNaqp;
    log.insert(3, "GRID-LOCATOR: FN42");
    log.insert(3, "OPERATORS: N0CALL");
    const Merged m = merge(kLogbook, log);
    // The '<' and ':' around the name make it a whole tag. The search is case-sensitive, so the
    // logbook's own lower-case freq field doesn't count as an added FREQ.
    for (const char* tag : {"MY_GRIDSQUARE", "OPERATOR", "QSLMSG", "STATION_CALLSIGN", "FREQ"})
        EXPECT_FALSE(m.bytes.contains(QByteArray("<") + tag + ":")) << tag;
}

TEST(LogbookMerge, AFieldWithAnotherValueIsKeptAndReported) {
    // There is no blank between the fields or before <EOR>, so the new ones must follow without
    // any. Of the six fields the log offers, SRX_STRING and NAME differ only in case, STATE has
    // another value, and the remaining three are added.
    const QByteArray logbook = "<CALL:5>K1ABC<QSO_DATE:8>20250111<TIME_ON:4>1806<BAND:3>20M"
                               "<MODE:2>CW<SRX_STRING:6>JOE Ma<STATE:2>ME<NAME:3>joe<EOR>\n";
    const Merged m = merge(logbook, kNaqp);
    EXPECT_EQ(m.bytes, "<CALL:5>K1ABC<QSO_DATE:8>20250111<TIME_ON:4>1806<BAND:3>20M"
                       "<MODE:2>CW<SRX_STRING:6>JOE Ma<STATE:2>ME<NAME:3>joe<MY_NAME:3>MAX"
                       "<STX_STRING:7>MAX UTE<CONTEST_ID:7>NAQP-CW<EOR>\n");
    // Only the first and last messages are compared: the differing value comes first and the
    // totals close the list. The log's W2XYZ line has no record here, hence 1 of 2 matched.
    const QStringList said = texts(m.messages);
    // Letters in any case are the same value; another state is not.
    EXPECT_EQ(said.front(),
              "book.adi: record 1 (K1ABC 20250111 1806): STATE 'ME' kept; the log has 'MA'");
    EXPECT_EQ(m.counts.differing, 1);
    EXPECT_EQ(said.back(), "book.adi: 1 of 2 QSO lines matched; 3 fields added, 1 field kept "
                           "with another value");
}

// Two QSOs with one station on one band, whatever the logbook's clock: each
// record gets its own serial.
TEST(LogbookMerge, TwoQsosMinutesApartEachMatchTheirOwnRecord) {
    const QStringList log = {
        "CONTEST: CQ-WPX-CW",
        "QSO: 14025 CW 2025-03-29 1200 N0CALL        599 001    K1ABC         599 017",
        "QSO: 14025 CW 2025-03-29 1204 N0CALL        599 002    K1ABC         599 018",
    };
    // Offsets in seconds. At 200 the records stand at 12:03:20 and 12:07:20, so the 1204 line is
    // only 40 seconds from the first. Taking that nearest pair would leave the 1200 line a record
    // over seven minutes away, outside the five-minute window. At -150 the same happens the other
    // way round, so nearness alone can't pass this test.
    for (const int offset : {0, 59, 100, -70, -150, 200}) {
        QByteArray logbook;
        for (const int minute : {0, 4}) {
            // Seconds since midnight: with minute 0 and offset -150 this is 43050, written as
            // 115730.
            const int at = 12 * 3600 + minute * 60 + offset;
            logbook += QStringLiteral("<CALL:5>K1ABC<QSO_DATE:8>20250329<TIME_ON:6>%1%2%3"
                                      "<BAND:3>20m<MODE:2>CW<EOR>\n")
                           .arg(at / 3600, 2, 10, QChar(u'0'))
                           .arg(at / 60 % 60, 2, 10, QChar(u'0'))
                           .arg(at % 60, 2, 10, QChar(u'0'))
                           .toLatin1();
        }
        const Merged m = merge(logbook, log);
        const AdifLog back = AdifReader::read(m.bytes);
        ASSERT_EQ(back.size(), 2);
        // The log has 017 and the field 17, so the serial loses its leading zeros on the way.
        EXPECT_EQ(back.record(0).value(u"SRX"), u"17") << offset;
        EXPECT_EQ(back.record(1).value(u"SRX"), u"18") << offset;
        EXPECT_EQ(back.record(1).value(u"STX"), u"2") << offset;
    }
}

// A station worked a few hundred times on one band and mode (a beacon, a
// logbook of one call) is matched pair by pair, nearest first, each record once.
TEST(LogbookMerge, ACountlessKeyMatchesEachRecordOnce) {
    QStringList log = {"CONTEST: CQ-WPX-CW"};
    QByteArray logbook;
    constexpr int kQsos = 300;
    for (int i = 0; i < kQsos; ++i) {
        // One QSO a minute from 1200 to 1659, so the five-minute window of a line holds several
        // records. Each record is 20 seconds after its own line and 40 seconds before the next
        // one, which makes the right pair the nearest.
        const int minute = 12 * 60 + i;
        log.append(QStringLiteral("QSO: 14025 CW 2025-03-29 %1%2 N0CALL 599 %3 K1ABC 599 %4")
                       .arg(minute / 60 % 24, 2, 10, QChar(u'0'))
                       .arg(minute % 60, 2, 10, QChar(u'0'))
                       .arg(i + 1)
                       .arg(i + 1000));
        logbook += QStringLiteral("<CALL:5>K1ABC<QSO_DATE:8>20250329<TIME_ON:6>%1%2%3<BAND:3>20m"
                                  "<MODE:2>CW<EOR>\n")
                       .arg(minute / 60 % 24, 2, 10, QChar(u'0'))
                       .arg(minute % 60, 2, 10, QChar(u'0'))
                       .arg(20)
                       .toLatin1();
    }
    const Merged m = merge(logbook, log);
    EXPECT_EQ(m.counts.matched, kQsos);
    const AdifLog back = AdifReader::read(m.bytes);
    ASSERT_EQ(back.size(), kQsos);
    // A sample of nine records, 0 to 296. The received serial is the index plus 1000, so a wrong
    // value shows which line was taken instead.
    for (int i = 0; i < kQsos; i += 37)
        EXPECT_EQ(back.record(i).value(u"SRX"), QString::number(i + 1000)) << i;
}

// What must agree for a match, one case at a time.
TEST(LogbookMerge, CallBandModeGroupAndWindowMustAgree) {
    const QStringList log = {
        "CONTEST: CQ-WPX-SSB",
        "QSO: 14250 PH 2025-03-29 1200 N0CALL        59  001    K1ABC/P       59  017",
    };
    struct Case {
        const char* record;
        bool matches;
    };
    // The two times with seconds lie 4:59 after and before the line, just inside the window, and
    // 1206 is outside it. The record with FREQ has no BAND and must get its band from 14.251. Each
    // refused record departs from the line in one respect: time, the /P of the call, band, FM, CW,
    // the day, or having neither band nor frequency.
    const Case cases[] = {
        {"<CALL:7>k1abc/p<QSO_DATE:8>20250329<TIME_ON:4>1200<BAND:3>20m<MODE:3>SSB", true},
        {"<CALL:7>K1ABC/P<QSO_DATE:8>20250329<TIME_ON:6>120459<FREQ:6>14.251<MODE:3>SSB"
         "<SUBMODE:3>USB",
         true},
        {"<CALL:7>K1ABC/P<QSO_DATE:8>20250329<TIME_ON:6>115501<BAND:3>20m<MODE:3>SSB", true},
        {"<CALL:7>K1ABC/P<QSO_DATE:8>20250329<TIME_ON:4>1206<BAND:3>20m<MODE:3>SSB", false},
        {"<CALL:5>K1ABC<QSO_DATE:8>20250329<TIME_ON:4>1200<BAND:3>20m<MODE:3>SSB", false},
        {"<CALL:7>K1ABC/P<QSO_DATE:8>20250329<TIME_ON:4>1200<BAND:3>40m<MODE:3>SSB", false},
        {"<CALL:7>K1ABC/P<QSO_DATE:8>20250329<TIME_ON:4>1200<BAND:3>20m<MODE:2>FM", false},
        {"<CALL:7>K1ABC/P<QSO_DATE:8>20250329<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW", false},
        {"<CALL:7>K1ABC/P<QSO_DATE:8>20250330<TIME_ON:4>1200<BAND:3>20m<MODE:3>SSB", false},
        {"<CALL:7>K1ABC/P<QSO_DATE:8>20250329<TIME_ON:4>1200<MODE:3>SSB", false},
    };
    for (const Case& c : cases) {
        const Merged m = merge(QByteArray(c.record) + "<EOR>", log);
        EXPECT_EQ(m.counts.matched, c.matches ? 1 : 0) << c.record;
        // Looks at the bytes as well as the count, so a refused record must not receive the serial
        // either.
        EXPECT_EQ(m.bytes.contains("<SRX:2>17"), c.matches) << c.record;
    }
}

TEST(LogbookMerge, LinesWithoutRecordsAndRecordsInThePeriodWithoutLinesAreListed) {
    // W0AA to W6AA, five minutes apart from 1900 to 1930, on the band and mode of the W2XYZ line.
    // Only the call keeps them from matching it.
    QByteArray logbook;
    for (int i = 0; i < 7; ++i)
        logbook += QStringLiteral("<CALL:4>W%1AA<QSO_DATE:8>20250111<TIME_ON:4>19%2<BAND:3>40m"
                                  "<MODE:2>CW<EOR>\n")
                       .arg(i)
                       .arg(i * 5, 2, 10, QChar(u'0'))
                       .toLatin1();
    // A QSO of the day before, outside the contest.
    logbook += "<CALL:5>K1ABC<QSO_DATE:8>20250110<TIME_ON:4>1806<BAND:3>20m<MODE:2>CW<EOR>\n";
    const Merged m = merge(logbook, kNaqp);
    EXPECT_EQ(withoutAdded(m.bytes, ""), logbook);
    const QStringList said = texts(m.messages);
    ASSERT_EQ(said.size(), 3) << said.join(u'\n').toStdString();
    // The bands in this message are worked out from the lines' frequencies: 14025 gives 20m and
    // 7012 gives 40m.
    EXPECT_EQ(said[0], "log.cbr: 2 QSO lines without a record in the logbook: line 5 (K1ABC "
                       "20250111 1806 20m CW), line 6 (W2XYZ 20250111 1900 40m CW); a record "
                       "matches with the same call, band and mode within 5 minutes");
    // All seven records are counted but only the first five named, with dots for the rest. The
    // K1ABC record of the day before is not among them, as it lies before the period begins.
    EXPECT_EQ(said[1], "book.adi: 7 records inside the period of NAQP-CW (2025-01-11 1800 to "
                       "2025-01-12 0559 UTC) without a QSO line in log.cbr: record 1 (W0AA "
                       "20250111 1900), record 2 (W1AA 20250111 1905), record 3 (W2AA 20250111 "
                       "1910), record 4 (W3AA 20250111 1915), record 5 (W4AA 20250111 1920) ...");
    EXPECT_EQ(said[2], "book.adi: 0 of 2 QSO lines matched; 0 fields added, 0 fields kept with "
                       "another value");
}

TEST(LogbookMerge, AnAdxLogbookTakesElementsAfterItsLastField) {
    // Three shapes of record: one with an element to a line, an empty one, and one all on a single
    // line.
    const QByteArray adx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n  <HEADER>\n"
                           "    <ADIF_VER>3.1.4</ADIF_VER>\n  </HEADER>\n  <RECORDS>\n"
                           "    <RECORD>\n      <call>K1ABC</call>\n"
                           "      <QSO_DATE>20250111</QSO_DATE>\n"
                           "      <TIME_ON>180600</TIME_ON>\n      <BAND>20m</BAND>\n"
                           "      <MODE>CW</MODE>\n      <COMMENT>Grüße &amp; 73</COMMENT>\n"
                           "    </RECORD>\n    <RECORD></RECORD>\n"
                           "    <RECORD><CALL>W2XYZ</CALL><QSO_DATE>20250111</QSO_DATE>"
                           "<TIME_ON>1900</TIME_ON><FREQ>7.012</FREQ><MODE>CW</MODE></RECORD>\n"
                           "  </RECORDS>\n</ADX>\n";
    const Merged m = merge(adx, kNaqp);
    QByteArray want = adx;
    // In the first record each new element begins with the line break and indent its neighbours
    // have. The last record, below, has no breaks and gets none.
    want.insert(want.indexOf("\n    </RECORD>"),
                "\n      <MY_NAME>MAX</MY_NAME>\n      <NAME>JOE</NAME>\n      <STATE>MA</STATE>"
                "\n      <STX_STRING>MAX UTE</STX_STRING>\n      <SRX_STRING>JOE MA</SRX_STRING>"
                "\n      <CONTEST_ID>NAQP-CW</CONTEST_ID>");
    want.insert(want.indexOf("</RECORD>\n  </RECORDS>"),
                "<MY_NAME>MAX</MY_NAME><NAME>ANN</NAME><STATE>NY</STATE>"
                "<STX_STRING>MAX UTE</STX_STRING><SRX_STRING>ANN NY</SRX_STRING>"
                "<CONTEST_ID>NAQP-CW</CONTEST_ID>");
    EXPECT_EQ(m.bytes, want);
    const AdifLog back = AdifReader::read(m.bytes);
    // The empty RECORD stays in the bytes but is not read back as a record, so two remain of
    // three.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.record(0).value(u"COMMENT"), u"Grüße & 73");
    EXPECT_EQ(back.record(1).value(u"SRX_STRING"), u"ANN NY");
}

// Lengths counted in characters, as some loggers write them, stay readable:
// the new fields are ASCII and go where the next tag started.
TEST(LogbookMerge, AUtf8LogbookWithLengthsInCharactersReadsBack) {
    // "Jürgen" is given as 6, its characters, though it takes 7 bytes; "Köln" is given as 5, its
    // bytes. One logbook thus holds both ways of counting, and a new field placed by the byte
    // count of the first would split the name before its last letter.
    const QByteArray logbook = "\xEF\xBB\xBF<CALL:5>K1ABC<QSO_DATE:8>20250111<TIME_ON:4>1806"
                               "<BAND:3>20m<MODE:2>CW<COMMENT:6>Jürgen<EOR>\n"
                               "<CALL:5>W2XYZ<QSO_DATE:8>20250111<TIME_ON:4>1900"
                               "<BAND:3>40m<MODE:2>CW<QTH:5>Köln<EOR>\n";
    const Merged m = merge(logbook, kNaqp);
    EXPECT_EQ(withoutAdded(m.bytes, ""), logbook);
    const AdifLog back = AdifReader::read(m.bytes);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.record(0).value(u"COMMENT"), u"Jürgen");
    EXPECT_EQ(back.record(0).value(u"NAME"), u"JOE");
    EXPECT_EQ(back.record(0).value(u"STATE"), u"MA");
    EXPECT_EQ(back.record(1).value(u"QTH"), u"Köln");
    EXPECT_EQ(back.record(1).value(u"SRX_STRING"), u"ANN NY");
}

TEST(LogbookMerge, ALogbookThatCannotBeReadFails) {
    // The log is the same for each case and is read-only, while every case gets a fresh
    // LogbookMerge, so nothing carries over from a merge that failed.
    const LineList log = lines(kNaqp);
    struct Case {
        QByteArray bytes;
        const char* said;
    };
    const Case cases[] = {
        {"<CALL:5>K1ABC<QSO_DATE:8>20250111", "the file ends before the record's <EOR>"},
        {"\xFF\xFE<\0C\0", "UTF-16"},
        {"<ADX><RECORDS><RECORD><CALL>K1ABC</RECORD></ADX>", "line 1"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
        LogbookMerge m(modes(), contests());
        m.addLog(log, QStringLiteral("log.cbr"));
        try {
            m.merge(c.bytes, QStringLiteral("book.adi"));
            // Reached only if merge() returns without throwing, which is a failure of the test
            // here.
            ADD_FAILURE() << c.said;
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.message().contains(QLatin1StringView(c.said)))
                << failure.message().toStdString();
        }
    }
}

TEST(LogbookMerge, ALineTheOutputFailsOnIsNamed) {
    LogbookMerge m(modes(), contests());
    // The QSO is the second line of the log, hence the "log.cbr:2: " expected below.
    const LineList log = lines({"CONTEST: CQ-WW-CW", "QSO: 2G CW 2025-01-11 1806 N0CALL 599 5 "
                                                     "K1ABC 599 5"});
    // Stands outside the try, so the log must be accepted here and the failure must come from
    // merge(). It has to name the log's line even though it is raised while the logbook is being
    // merged.
    m.addLog(log, QStringLiteral("log.cbr"));
    try {
        m.merge("<CALL:5>K1ABC<EOR>", QStringLiteral("book.adi"));
        ADD_FAILURE();
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().startsWith(u"log.cbr:2: "))
            << failure.message().toStdString();
    }
}
