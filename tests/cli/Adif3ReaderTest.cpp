// ADIF 3 output read by an independent strict reader (tcadif, run with Node):
// QSO lines written after the contests' published Cabrillo templates, and
// the repository's own logs through the converter.
#include "Adif3Conversion.h"
#include "ModeTable.h"
#include "TestSupport.h"
#include "TextFileReader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace ravenquay;
using testsupport::lines;

namespace {

struct Read {
    QJsonArray records;
    QJsonArray errors;
    QString problem; // why the reader could not run
};

// The file's records as tcadif reads them, and every error it names.
Read readWithTcadif(const QString& path) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return {{}, {}, QStringLiteral("node is missing: run scripts/setup.sh")};
    const testsupport::ProcessResult r =
        testsupport::runProcess(node, {QStringLiteral(RAVENQUAY_ADIF_READER), path});
    if (r.status != 0)
        return {{},
                {},
                QStringLiteral("the reader failed (scripts/setup.sh installs tcadif): %1")
                    .arg(QString::fromUtf8(r.err))};
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    return {o.value(u"records").toArray(), o.value(u"errors").toArray(), {}};
}

QString text(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

using Fields = std::map<QString, QString>;

struct Case {
    const char* format;
    const char* contest;
    const char* line;
    ConversionOptions options;
    const char* call;
    const char* band;
    Fields exchange; // every exchange field the record has
};

const QStringList kExchangeTags = {"RST_SENT",   "RST_RCVD",   "STX",           "SRX",
                                   "STX_STRING", "SRX_STRING", "MY_GRIDSQUARE", "GRIDSQUARE"};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"CQ WW CW",
         "CQ-WW-CW",
         "QSO:  3799 CW 1999-03-06 0711 HC8N          599 10     W1AW          599 05",
         {},
         "W1AW",
         "80M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "10"},
          {"SRX", "05"},
          {"STX_STRING", "10"},
          {"SRX_STRING", "05"}}},
        {"CQ WW SSB",
         "CQ-WW-SSB",
         "QSO: 14256 PH 1999-03-06 0711 HC8N          59  10     W1AW          59  05",
         {},
         "W1AW",
         "20M",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"STX", "10"},
          {"SRX", "05"},
          {"STX_STRING", "10"},
          {"SRX_STRING", "05"}}},
        {"CQ WW RTTY",
         "CQ-WW-RTTY",
         "QSO:  3578 RY 2002-09-28 0000 N5KO          599 04 CA      JA1ZLO        599 25 DX",
         {},
         "JA1ZLO",
         "80M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX_STRING", "04 CA"},
          {"SRX_STRING", "25 DX"}}},
        {"CQ WPX",
         "CQ-WPX-SSB",
         "QSO: 28450 PH 2021-03-27 1200 HC8N          59  001    W1AW          59  1234",
         {},
         "W1AW",
         "10M",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"STX", "001"},
          {"SRX", "1234"},
          {"STX_STRING", "001"},
          {"SRX_STRING", "1234"}}},
        {"ARRL DX, W/VE side",
         "ARRL-DX-CW",
         "QSO: 21025 CW 2021-02-20 0000 W1AW          599 CT     DL1ABC        599 100",
         {},
         "DL1ABC",
         "15M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"SRX", "100"},
          {"STX_STRING", "CT"},
          {"SRX_STRING", "100"}}},
        {"ARRL DX, DX side",
         "ARRL-DX-SSB",
         "QSO: 14200 PH 2021-03-06 0001 DL1ABC        59  KW     K6JS          59  CA",
         {},
         "K6JS",
         "20M",
         {{"RST_SENT", "59"}, {"RST_RCVD", "59"}, {"STX_STRING", "KW"}, {"SRX_STRING", "CA"}}},
        {"ARRL Sweepstakes",
         "ARRL-SS-CW",
         "QSO: 21000 CW 1997-11-01 2102 N5KO          3 B 92 DX    K9ZO          2 A 69 IL",
         {},
         "K9ZO",
         "15M",
         {{"STX_STRING", "3 B 92 DX"}, {"SRX_STRING", "2 A 69 IL"}}},
        {"ARRL Sweepstakes, serials like reports",
         "ARRL-SS-SSB",
         "QSO: 14250 PH 2023-11-18 2200 K6JS          123 U 74 SF   W1AW          145 A 07 CT",
         {},
         "W1AW",
         "20M",
         {{"STX_STRING", "123 U 74 SF"}, {"SRX_STRING", "145 A 07 CT"}}},
        {"ARRL Field Day",
         "ARRL-FD",
         "QSO:  7040 CW 2023-06-24 1800 W1AW          2A  CT     K1ABC         3A  EMA",
         {},
         "K1ABC",
         "40M",
         {{"STX_STRING", "2A CT"}, {"SRX_STRING", "3A EMA"}}},
        {"NAQP",
         "NAQP-CW",
         "QSO: 14000 CW 2005-01-08 1800 N6TR          TREE       OR   K1AR          JOHN       MA",
         {},
         "K1AR",
         "20M",
         {{"STX_STRING", "TREE OR"}, {"SRX_STRING", "JOHN MA"}}},
        {"IARU HF",
         "IARU-HF",
         "QSO: 14025 CW 2021-07-10 1200 DL1ABC        599 28     W1AW          599 ARRL",
         {},
         "W1AW",
         "20M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "28"},
          {"STX_STRING", "28"},
          {"SRX_STRING", "ARRL"}}},
        {"ARRL VHF, 6 m designator, rover",
         "ARRL-VHF-JAN",
         "QSO:    50 PH 2009-01-24 1900 W1AW          FN31   K1ABC/R       FN42",
         {},
         "K1ABC/R",
         "6M",
         {{"STX_STRING", "FN31"},
          {"SRX_STRING", "FN42"},
          {"MY_GRIDSQUARE", "FN31"},
          {"GRIDSQUARE", "FN42"}}},
        {"ARRL VHF, 23 cm designator",
         "ARRL-VHF-SEP",
         "QSO:  1.2G PH 2009-09-12 1900 W1AW/R        FN31   K1ABC         FN42",
         {},
         "K1ABC",
         "23CM",
         {{"STX_STRING", "FN31"},
          {"SRX_STRING", "FN42"},
          {"MY_GRIDSQUARE", "FN31"},
          {"GRIDSQUARE", "FN42"}}},
        {"CQ VHF, frequency",
         "CQ-VHF",
         "QSO: 144205 CW 2023-07-15 1800 K1ABC/R       FN42ab K2XYZ/R       FN21",
         {},
         "K2XYZ/R",
         "2M",
         {{"STX_STRING", "FN42ab"},
          {"SRX_STRING", "FN21"},
          {"MY_GRIDSQUARE", "FN42AB"},
          {"GRIDSQUARE", "FN21"}}},
        {"ARRL RTTY Roundup",
         "ARRL-RTTY",
         "QSO: 14090 RY 2023-01-07 1800 W1AW          599 CT     DL1ABC        599 0001",
         {},
         "DL1ABC",
         "20M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"SRX", "0001"},
          {"STX_STRING", "CT"},
          {"SRX_STRING", "0001"}}},
        {"WAE",
         "DARC-WAEDC-CW",
         "QSO: 14025 CW 2000-08-12 1200 W1AW          599 001    DL1AA         599 012",
         {},
         "DL1AA",
         "20M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "001"},
          {"SRX", "012"},
          {"STX_STRING", "001"},
          {"SRX_STRING", "012"}}},
        {"Helvetia, canton",
         "HELVETIA",
         "QSO:  3799 PH 2000-11-26 0711 HB9ZZZ        59  001 ZH DL1ZZZ        59  002",
         {false, true},
         "DL1ZZZ",
         "80M",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"SRX", "002"},
          {"STX_STRING", "001 ZH"},
          {"SRX_STRING", "002"}}},
        {"Helvetia, cantons both sides",
         "HELVETIA",
         "QSO:  7012 CW 2000-11-26 0712 HB9ZZZ        599 002 ZH HB9AAA       599 010 BE",
         {false, true},
         "HB9AAA",
         "40M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX_STRING", "002 ZH"},
          {"SRX_STRING", "010 BE"}}},
        {"IOTA reference",
         "RSGB-IOTA",
         "QSO: 14260 PH 2020-07-25 1200 G3ABC         59  001 EU-005 SA1AA     59  002",
         {false, true},
         "SA1AA",
         "20M",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"SRX", "002"},
          {"STX_STRING", "001 EU-005"},
          {"SRX_STRING", "002"}}},
        {"multi-transmitter",
         "CQ-WW-RTTY",
         "QSO: 14085 RY 2020-09-26 0002 N0CALL        599 05  PA     DL1AAA        599 14  DX     "
         "0",
         {},
         "DL1AAA",
         "20M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX_STRING", "05 PA"},
          {"SRX_STRING", "14 DX"}}},
        {"multi-transmitter, zone only",
         "CQ-WW-CW",
         "X-QSO: 14025 CW 2020-11-28 0100 N0CALL       599 05     DL1AAA        599 14     1",
         {},
         "DL1AAA",
         "20M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "05"},
          {"SRX", "14"},
          {"STX_STRING", "05"},
          {"SRX_STRING", "14"}}},
        {"SWL",
         "CQ-WW-CW",
         "QSO:  7012 CW 2020-11-04 0712 YY1AA         599 15     XX9ZZZ        599 16",
         {true, false},
         "YY1AA",
         "40M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "16"},
          {"SRX", "15"},
          {"STX_STRING", "16"},
          {"SRX_STRING", "15"}}},
        {"DG mapped in MODE.txt",
         "ARRL-RTTY",
         "QSO: 14080 DG 2023-01-07 1801 W1AW          599 CT     DL2ABC        599 0002",
         {},
         "DL2ABC",
         "20M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"SRX", "0002"},
          {"STX_STRING", "CT"},
          {"SRX_STRING", "0002"}}},
    };
    return all;
}

// The table converted into one file: a header, then each case's record.
class StrictReader : public testing::Test {
protected:
    QString write(const ModeTable& modes) {
        LineList all;
        for (const Case& c : cases()) {
            ConversionState state;
            LineList out;
            Adif3Conversion::run(
                lines({QStringLiteral("CONTEST: %1").arg(QLatin1StringView(c.contest)),
                       "CALLSIGN: N0CALL", "QTC: 14025 CW 2000-08-12 1210 W1AW 1/1 1159 DL1AA 001",
                       QString::fromUtf8(c.line)}),
                state, modes, c.options, QDateTime::currentDateTimeUtc(), out);
            for (qsizetype i = all.size() == 0 ? 0 : 6; i < out.size(); ++i)
                all.addLine(out.at(i));
        }
        const QString path = dir.filePath(QStringLiteral("table.adi"));
        QByteArray bytes;
        for (qsizetype i = 0; i < all.size(); ++i)
            bytes += all.at(i).toString().toUtf8() + "\r\n";
        testsupport::writeBytes(path, bytes);
        return path;
    }

    QTemporaryDir dir;
    const QStringList shippedModes =
        TextFileReader::readFile(QStringLiteral(RAVENQUAY_MODE_TABLE)).toStringList();
};

TEST_F(StrictReader, TableOfContestFormatsReadsWithoutErrors) {
    const Read read = readWithTcadif(write(ModeTable(lines(shippedModes + QStringList{"DG=FT8"}))));
    ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    EXPECT_EQ(read.errors.size(), 0) << text(read.errors).toStdString();
    ASSERT_EQ(read.records.size(), static_cast<qsizetype>(cases().size()));
    for (size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        const QJsonObject r = read.records.at(static_cast<qsizetype>(i)).toObject();
        SCOPED_TRACE(c.format);
        EXPECT_EQ(r.value(u"CALL").toString(), QLatin1StringView(c.call));
        EXPECT_EQ(r.value(u"BAND").toString(), QLatin1StringView(c.band));
        Fields exchange;
        for (const QString& tag : kExchangeTags)
            if (r.contains(tag))
                exchange[tag] = r.value(tag).toString();
        EXPECT_EQ(exchange, c.exchange);
        const bool listener = c.options.listener;
        EXPECT_EQ(r.value(u"STATION_CALLSIGN").toString(),
                  listener ? QStringLiteral("N0CALL")
                           : QString::fromUtf8(c.line).split(u' ', Qt::SkipEmptyParts).at(5));
        EXPECT_EQ(r.value(u"CONTEST_ID").toString(), QLatin1StringView(c.contest));
        EXPECT_EQ(r.value(u"SWL").toString(), listener ? "Y" : "");
    }
}

// Without a line in MODE.txt, DG is no ADIF mode: the record has no MODE, the
// one thing this reader holds against it (ADIF itself requires no field).
TEST_F(StrictReader, UnmappedDgWritesNoMode) {
    const Read read = readWithTcadif(write(ModeTable(lines(shippedModes))));
    ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    ASSERT_EQ(read.errors.size(), 1) << text(read.errors).toStdString();
    EXPECT_EQ(read.errors.at(0).toObject().value(u"record").toInt(),
              static_cast<int>(cases().size()) - 1);
    EXPECT_TRUE(read.errors.at(0).toObject().value(u"error").toString().contains(u"missing"));
}

TEST(StrictReaderOnRepositoryLogs, ConverterOutputReadsWithoutErrors) {
    QTemporaryDir dir;
    const QStringList logs = {QStringLiteral(RAVENQUAY_SAMPLE),
                              testsupport::fixture("worked-normal.cbr"),
                              testsupport::fixture("worked-listener.cbr")};
    for (const QString& log : logs) {
        for (const QStringList& options :
             {QStringList{}, QStringList{"--swl"}, QStringList{"--reference"}}) {
            const QString out = dir.filePath(QStringLiteral("out.adi"));
            const testsupport::ProcessResult r =
                testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT),
                                        options + QStringList{"--adif3", "-o", out, log});
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            const Read read = readWithTcadif(out);
            ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
            EXPECT_EQ(read.errors.size(), 0)
                << log.toStdString() << ": " << text(read.errors).toStdString();
            EXPECT_GT(read.records.size(), 0) << log.toStdString();
        }
    }
    // A column that is neither a number nor a designator fails as in the default output.
    const testsupport::ProcessResult bad = testsupport::runProcess(
        QStringLiteral(RAVENQUAY_CONVERT), {"--adif3", testsupport::fixture("bad-frequency.cbr")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains("is not a valid floating point value")) << bad.err.toStdString();
}

} // namespace
