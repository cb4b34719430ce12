#include "CabrilloExport.h"
#include "Failure.h"
#include "Version.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

using namespace ravenquay;

namespace {

const ContestTable& table() {
    static const ContestTable t = [] {
        ContestTable c;
        c.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
        return c;
    }();
    return t;
}

// One CQ-WW-CW record; call empty: no STATION_CALLSIGN.
QByteArray record(const char* call, const char* time, const char* station,
                  const char* contest = "CQ-WW-CW") {
    QByteArray r = QByteArray("<CALL:") + QByteArray::number(qstrlen(call)) + ">" + call +
                   "<QSO_DATE:8>20231125<TIME_ON:4>" + time +
                   "<FREQ:6>14.025<MODE:2>CW<RST_SENT:3>599<MY_CQ_ZONE:2>14<RST_RCVD:3>599"
                   "<CQZ:1>5";
    if (qstrlen(station) > 0)
        r +=
            QByteArray("<STATION_CALLSIGN:") + QByteArray::number(qstrlen(station)) + ">" + station;
    if (qstrlen(contest) > 0)
        r += QByteArray("<CONTEST_ID:") + QByteArray::number(qstrlen(contest)) + ">" + contest;
    return r + "<EOR>\n";
}

QStringList qsoLines(const QByteArray& text) {
    QStringList lines;
    for (const QString& l : QString::fromLatin1(text).split(QStringLiteral("\r\n")))
        if (l.startsWith(QStringLiteral("QSO:")))
            lines.append(l);
    return lines;
}

TEST(CabrilloExport, TheLogsCallFillsLinesMadeBeforeItWasKnown) {
    // The first record has no call of its own; the log's call is the first
    // record's that has one, even when it comes later, and is longer than
    // the column.
    const QByteArray adif = record("W1AW", "1201", "") + record("K1ABC", "1200", "DL1ABC/P/QRP1") +
                            record("K2ABC", "1159", "");
    const CabrilloExport::Result r = CabrilloExport(table(), {}).fromBytes(adif);
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().message.toStdString();
    EXPECT_EQ(r.callsign, "DL1ABC/P/QRP1");
    EXPECT_EQ(r.contest, "CQ-WW-CW");
    EXPECT_EQ(qsoLines(r.text()),
              QStringList({"QSO: 14025 CW 2023-11-25 1159 DL1ABC/P/QRP1 599 14     K2ABC         "
                           "599 5",
                           "QSO: 14025 CW 2023-11-25 1200 DL1ABC/P/QRP1 599 14     K1ABC         "
                           "599 5",
                           "QSO: 14025 CW 2023-11-25 1201 DL1ABC/P/QRP1 599 14     W1AW          "
                           "599 5"}));
    // The whole log, every line ending in CR LF.
    EXPECT_EQ(r.text(),
              QByteArray("START-OF-LOG: 3.0\r\n"
                         "CONTEST: CQ-WW-CW\r\n"
                         "CALLSIGN: DL1ABC/P/QRP1\r\n"
                         "CREATED-BY: Ravenquay ") +
                  ravenquay::kFileVersion +
                  QByteArray("\r\n"
                             "QSO: 14025 CW 2023-11-25 1159 DL1ABC/P/QRP1 599 14     K2ABC"
                             "         599 5\r\n"
                             "QSO: 14025 CW 2023-11-25 1200 DL1ABC/P/QRP1 599 14     K1ABC"
                             "         599 5\r\n"
                             "QSO: 14025 CW 2023-11-25 1201 DL1ABC/P/QRP1 599 14     W1AW "
                             "         599 5\r\n"
                             "END-OF-LOG:\r\n"));
}

TEST(CabrilloExport, ChoosesTheContestsRecords) {
    const QByteArray adif =
        record("W1AW", "1200", "DL1ABC") + record("K1ABC", "1201", "DL1ABC", "") +
        record("K2ABC", "1202", "DL1ABC", "CQ-WPX-CW") + record("K3ABC", "1203", "DL1ABC");
    CabrilloExport::Settings settings;
    settings.contest = QStringLiteral("cq ww cw");
    const CabrilloExport::Result r = CabrilloExport(table(), settings).fromBytes(adif);
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().message.toStdString();
    // Records name their contest: the one without CONTEST_ID is not of it.
    const QStringList lines = qsoLines(r.text());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("W1AW")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("K3ABC")));

    // Without a contest chosen, each contest is counted and none written.
    const CabrilloExport::Result several = CabrilloExport(table(), {}).fromBytes(adif);
    ASSERT_EQ(several.problems.size(), 1u);
    EXPECT_TRUE(several.problems[0].usage());
    EXPECT_EQ(several.problems[0].message,
              "the log holds several contests, choose one with --contest: CQ-WPX-CW (1), "
              "CQ-WW-CW (2)");
    EXPECT_TRUE(several.text().isEmpty());
}

TEST(CabrilloExport, CallsAreAsciiWithoutBlanks) {
    // A call beyond ASCII is written in ASCII, in the header as in the lines;
    // a call with a blank inside would break the columns and is refused.
    const CabrilloExport::Result r =
        CabrilloExport(table(), {}).fromBytes(record("W1AW", "1200", "DL1\xc3\x84X"));
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().message.toStdString();
    EXPECT_EQ(r.callsign, "DL1AX");
    EXPECT_TRUE(r.text().contains("\r\nCALLSIGN: DL1AX\r\n"));
    EXPECT_EQ(qsoLines(r.text()),
              QStringList{"QSO: 14025 CW 2023-11-25 1200 DL1AX         599 14     W1AW          "
                          "599 5"});
    const CabrilloExport::Result blank =
        CabrilloExport(table(), {}).fromBytes(record("W1 AW", "1200", "DL1ABC"));
    ASSERT_EQ(blank.problems.size(), 1u);
    EXPECT_EQ(blank.problems[0].message,
              "record 1 (W1 AW 20231125 1200): the call 'W1 AW' holds a blank");
}

// A contest the table does not know gives a log from the records as logged,
// with one warning for the log; spellings of one contest are one contest.
TEST(CabrilloExport, AContestOutsideTheTableAndSpellingsOfOne) {
    const QByteArray outside = record("W1AW", "1200", "W2ABC", "NYQP") +
                               record("K1AB", "1201", "W2ABC", "nyqp") +
                               record("K1AC", "1202", "W2ABC", "");
    const CabrilloExport::Result r = CabrilloExport(table(), {}).fromBytes(outside);
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().message.toStdString();
    EXPECT_EQ(r.contest, "NYQP");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings.front().record, 0);
    EXPECT_TRUE(r.warnings.front().message.startsWith("contest 'NYQP' is not in the contest "
                                                      "table"));
    EXPECT_EQ(qsoLines(r.text()),
              QStringList({"QSO: 14025 CW 2023-11-25 1200 W2ABC         599 W1AW          599",
                           "QSO: 14025 CW 2023-11-25 1201 W2ABC         599 K1AB          599"}));

    const QByteArray spellings = record("W1AW", "1200", "DL1ABC", "CQ-WW-CW") +
                                 record("K1AB", "1201", "DL1ABC", "CQ WW DX CW 2023") +
                                 record("K1AC", "1202", "DL1ABC", "cqww-cw");
    const CabrilloExport::Result ww = CabrilloExport(table(), {}).fromBytes(spellings);
    ASSERT_TRUE(ww.problems.empty()) << ww.problems.front().message.toStdString();
    EXPECT_EQ(ww.contest, "CQ-WW-CW");
    EXPECT_EQ(qsoLines(ww.text()).size(), 3);
}

// A logger's export with a tag of its own on every record that ADIF does not
// allow: each record written, the tag said once with its lines.
TEST(CabrilloExport, AStrayTagOnEveryRecordIsSaidOnce) {
    QByteArray adif = "<EOH>\n";
    for (const char* time : {"1200", "1201", "1202", "1203", "1204", "1205", "1206"})
        adif += record("W1AW", time, "DL1ABC").replace("<EOR>", "<Seq (S):1>7<EOR>");
    const CabrilloExport::Result r = CabrilloExport(table(), {}).fromBytes(adif);
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().message.toStdString();
    EXPECT_EQ(qsoLines(r.text()).size(), 7);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings.front().line, 2);
    EXPECT_EQ(r.warnings.front().message,
              "<Seq (S):1> is no ADIF tag: passed by, its record kept (7 such tags, "
              "lines 2, 3, 4, 5, 6 ...)");
}

TEST(CabrilloExport, NamesAThousandRecordsThenCountsTheRest) {
    QByteArray adif;
    for (int i = 0; i < 1500; ++i)
        adif += "<CALL:4>W1AW<QSO_DATE:8>20231125<TIME_ON:4>1200<MODE:2>CW"
                "<STATION_CALLSIGN:6>DL1ABC<CONTEST_ID:8>CQ-WW-CW<EOR>\n";
    const CabrilloExport::Result r = CabrilloExport(table(), {}).fromBytes(adif);
    ASSERT_EQ(r.problems.size(), 1001u);
    EXPECT_EQ(r.problems.front().record, 1);
    EXPECT_EQ(r.problems.front().line, 1);
    EXPECT_EQ(r.problems[999].record, 1000);
    EXPECT_EQ(r.problems.back().message, "500 more records cannot be converted");
    EXPECT_TRUE(r.text().isEmpty());
}

// Everything a result says, for comparing two.
std::string described(const CabrilloExport::Result& r) {
    std::string s = r.text().toStdString();
    for (const auto* list : {&r.problems, &r.warnings})
        for (const CabrilloExport::Problem& p : *list)
            s += std::to_string(p.record) + ":" + std::to_string(p.line) + ":" +
                 p.message.toStdString() + "\n";
    return s + r.contest.toStdString() + " " + r.callsign.toStdString() + " " +
           std::to_string(r.qsos) + " " + std::to_string(r.unconvertible);
}

// Three thousand records a line each, out of time order, the first hundred
// without a call of their own.
QByteArray orderedLog() {
    QByteArray log;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray time = QByteArray::number(1200 + (i * 37) % 59).rightJustified(4, '0');
        log += record("K" + QByteArray::number(i) + "AB", time, i < 100 ? "" : "DL1ABC");
    }
    return log;
}

// A record of the contest without TIME_ON.
const char kNoTimeOn[] = "<CALL:4>W1AW<QSO_DATE:8>20231125<FREQ:6>14.025<MODE:2>CW"
                         "<RST_SENT:3>599<MY_CQ_ZONE:2>14<RST_RCVD:3>599<CQZ:1>5"
                         "<CONTEST_ID:8>CQ-WW-CW<EOR>\n";

// Read from its file (mapped), a log gives what it gives read from its bytes:
// records that cannot be converted named at their lines whichever way the
// lines end, a long record, a fault of the file.
TEST(CabrilloExport, FromItsFileTheSameLog) {
    const QByteArray ordered = orderedLog();
    const qsizetype middle = ordered.indexOf("<EOR>", ordered.size() / 2) + 5;
    QByteArray failing = ordered;
    failing.insert(middle, "<CALL:4>W1AW<QSO_DATE:8>20231125<MODE:2>CW<EOR>\n");
    QByteArray crOnly = ordered;
    crOnly.insert(middle + 1, kNoTimeOn);
    crOnly.replace('\n', '\r');
    QByteArray longRecord = ordered;
    longRecord.insert(middle, "<CALL:4>W1AW<COMMENT:5000>" + QByteArray(5000, 'x') + "<EOR>\n");
    QByteArray broken = ordered;
    broken.insert(middle, "<CALL:4>W1AW<COMMENT>x<EOR>\n");
    QTemporaryDir dir;
    for (const QByteArray& adif : {ordered, failing, crOnly, longRecord, broken}) {
        const QString path = dir.filePath(QStringLiteral("log.adi"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(adif) == adif.size());
        file.close();
        const CabrilloExport exporter(table(), {});
        EXPECT_EQ(described(exporter.fromFile(path)), described(exporter.fromBytes(adif)));
    }
}

// A record that cannot be converted is named with its line, lines ending in
// CR LF, CR or LF as the panes count them.
TEST(CabrilloExport, NamesAProblemsLineWhicheverWayLinesEnd) {
    QByteArray lf = orderedLog();
    // Right after a record's line.
    const qsizetype middle = lf.indexOf("<EOR>\n", lf.size() / 2) + 6;
    lf.insert(middle, kNoTimeOn);
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    QByteArray crLf = lf;
    crLf.replace("\n", "\r\n");
    const qsizetype number = lf.first(middle).count("<EOR>") + 1;
    const CabrilloExport exporter(table(), {});
    for (const QByteArray& adif : {lf, cr, crLf}) {
        const CabrilloExport::Result r = exporter.fromBytes(adif);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].record, number);
        EXPECT_EQ(r.problems[0].line, number);
        EXPECT_EQ(
            r.problems[0].message,
            QStringLiteral("record %1 (W1AW 20231125, no TIME_ON): no real TIME_ON").arg(number));
    }
}

// A log of many lines out of time order is handed to a sink a piece at a
// time, whole and in time order, and a sink that fails stops the writing.
TEST(CabrilloExport, WritesABigLogInTimeOrder) {
    QByteArray adif;
    constexpr int kRecords = 70000;
    for (int i = 0; i < kRecords; ++i) {
        // Ten stations' logs one after the other, each in its own time order.
        const int minute = ((i % 7000) * 11 + i / 7000) % 1440;
        const QByteArray time = QByteArray::number(minute / 60 * 100 + minute % 60);
        adif += record("K" + QByteArray::number(i) + "AB", time.rightJustified(4, '0'), "DL1ABC");
    }
    const CabrilloExport::Result r = CabrilloExport(table(), {}).fromBytes(adif);
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().message.toStdString();
    QByteArray text;
    int pieces = 0;
    EXPECT_TRUE(r.write([&](QByteArrayView b) {
        text.append(b);
        ++pieces;
        return true;
    }));
    EXPECT_GT(pieces, 1);
    EXPECT_TRUE(text.startsWith("START-OF-LOG: 3.0\r\n") && text.endsWith("\r\nEND-OF-LOG:\r\n"));
    const QStringList lines = qsoLines(text);
    ASSERT_EQ(lines.size(), kRecords);
    for (qsizetype i = 1; i < lines.size(); ++i)
        ASSERT_LE(lines[i - 1].mid(25, 4), lines[i].mid(25, 4)) << i;
    // Equal times in the log's order: record i's call is K<i>AB.
    const auto recordOf = [](const QString& line) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(" K(\\d+)AB ")).match(line);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i - 1].mid(25, 4) == lines[i].mid(25, 4)) {
            ASSERT_LT(recordOf(lines[i - 1]), recordOf(lines[i])) << i;
        }
    int calls = 0;
    EXPECT_FALSE(r.write([&calls](QByteArrayView) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
    // A failure while the lines are written, on whichever thread, is the
    // caller's, and the writing stops.
    calls = 0;
    try {
        r.write([&calls](QByteArrayView) {
            if (++calls == 3)
                throw Failure(QStringLiteral("No space left on device"));
            return true;
        });
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("No space left on device"));
    }
    EXPECT_EQ(calls, 3);
}

} // namespace
