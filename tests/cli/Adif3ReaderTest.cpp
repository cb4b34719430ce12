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
    QJsonArray applications; // each record's application fields, NAME: {type, value}
    QString problem;         // why the reader could not run
};

// The file's records as tcadif reads them, and every error it names.
Read readWithTcadif(const QString& path) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return {{}, {}, {}, QStringLiteral("node is missing: run scripts/setup.sh")};
    const testsupport::ProcessResult r =
        testsupport::runProcess(node, {QStringLiteral(RAVENQUAY_ADIF_READER), path});
    if (r.status != 0)
        return {{},
                {},
                {},
                QStringLiteral("the reader failed (scripts/setup.sh installs tcadif): %1")
                    .arg(QString::fromUtf8(r.err))};
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    return {o.value(u"records").toArray(),
            o.value(u"errors").toArray(),
            o.value(u"applications").toArray(),
            {}};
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

// QSO lines of contests in the shipped table, after their published
// templates, and every field besides the line's common ones that each record
// has. The calls that only the count makes calls (WB8, KCX1IGU, DL60RRDXA)
// are among them.
struct TypedCase {
    const char* contest;
    const char* line;
    const char* call;
    const char* contestId;
    Fields fields;
};

const QStringList kCommonTags = {"CALL",   "QSO_DATE", "TIME_ON", "BAND",
                                 "FREQ",   "MODE",     "SUBMODE", "CONTEST_ID",
                                 "QSLMSG", "SWL",      "COMMENT", "STATION_CALLSIGN"};

const std::vector<TypedCase>& typedCases() {
    static const std::vector<TypedCase> all = {
        {"CQ-WW-CW",
         "QSO: 14025 CW 2023-11-25 1200 DL1ABC 599 14 W1AW 599 05 0",
         "W1AW",
         "CQ-WW-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_CQ_ZONE", "14"},
          {"CQZ", "5"},
          {"STX_STRING", "599 14"},
          {"SRX_STRING", "599 05"}}},
        {"CQ-WW-SSB",
         "QSO: 21200 PH 2023-10-28 1200 DL1ABC 59 14 WB8 59 4",
         "WB8",
         "CQ-WW-SSB",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"MY_CQ_ZONE", "14"},
          {"CQZ", "4"},
          {"STX_STRING", "59 14"},
          {"SRX_STRING", "59 4"}}},
        {"CQ-WW-RTTY",
         "QSO: 14085 RY 2023-09-23 1200 K1ABC 599 05 MA JA1ZLO 599 25 DX",
         "JA1ZLO",
         "CQ-WW-RTTY",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_CQ_ZONE", "5"},
          {"MY_STATE", "MA"},
          {"CQZ", "25"},
          {"STX_STRING", "599 05 MA"},
          {"SRX_STRING", "599 25 DX"}}},
        {"CQ-WPX-CW",
         "QSO: 7025 CW 2023-05-27 1200 DL1ABC 599 001 KCX1IGU 599 0123",
         "KCX1IGU",
         "CQ-WPX-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "1"},
          {"SRX", "123"},
          {"STX_STRING", "599 001"},
          {"SRX_STRING", "599 0123"}}},
        {"CQ-WPX-SSB",
         "QSO: 14200 PH 2023-03-25 1200 W1AW 59 12 DL60RRDXA 59 345",
         "DL60RRDXA",
         "CQ-WPX-SSB",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"STX", "12"},
          {"SRX", "345"},
          {"STX_STRING", "59 12"},
          {"SRX_STRING", "59 345"}}},
        {"CQ-160-CW",
         "QSO: 1830 CW 2023-01-28 0100 W1AW 599 CT DL1ABC 599 14",
         "DL1ABC",
         "CQ-160-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_STATE", "CT"},
          {"CQZ", "14"},
          {"STX_STRING", "599 CT"},
          {"SRX_STRING", "599 14"}}},
        {"CQ-VHF",
         "QSO: 50 PH 2023-07-15 1800 K1ABC/R FN42 K2XYZ FN21",
         "K2XYZ",
         "CQ-VHF",
         {{"MY_GRIDSQUARE", "FN42"},
          {"GRIDSQUARE", "FN21"},
          {"STX_STRING", "FN42"},
          {"SRX_STRING", "FN21"}}},
        {"CQ-M",
         "QSO: 14010 CW 2023-05-13 1200 UA3ABC 599 015 DL1ABC 599 007",
         "DL1ABC",
         "CQ-M",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "15"},
          {"SRX", "7"},
          {"STX_STRING", "599 015"},
          {"SRX_STRING", "599 007"}}},
        {"ARRL-DX-CW",
         "QSO: 21025 CW 2023-02-18 0000 W1AW 599 CT DL1ABC 599 1TT",
         "DL1ABC",
         "ARRL-DX-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_STATE", "CT"},
          {"RX_PWR", "100"},
          {"STX_STRING", "599 CT"},
          {"SRX_STRING", "599 1TT"}}},
        {"ARRL-DX-SSB",
         "QSO: 14200 PH 2023-03-04 0001 DL1ABC 59 KW K6JS 59 CA",
         "K6JS",
         "ARRL-DX-SSB",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"TX_PWR", "1000"},
          {"STATE", "CA"},
          {"STX_STRING", "59 KW"},
          {"SRX_STRING", "59 CA"}}},
        {"ARRL-SS-CW",
         "QSO: 21000 CW 2023-11-04 2102 N5KO 3 B 92 SDG K9ZO 2 A 69 IL",
         "K9ZO",
         "ARRL-SS-CW",
         {{"STX", "3"},
          {"MY_ARRL_SECT", "SDG"},
          {"SRX", "2"},
          {"PRECEDENCE", "A"},
          {"CHECK", "69"},
          {"ARRL_SECT", "IL"},
          {"STX_STRING", "3 B 92 SDG"},
          {"SRX_STRING", "2 A 69 IL"}}},
        {"ARRL-FD",
         "QSO: 7040 CW 2023-06-24 1800 W1AW 2A CT K1ABC 3A EMA",
         "K1ABC",
         "ARRL-FIELD-DAY",
         {{"MY_ARRL_SECT", "CT"},
          {"CLASS", "3A"},
          {"ARRL_SECT", "EMA"},
          {"STX_STRING", "2A CT"},
          {"SRX_STRING", "3A EMA"}}},
        {"ARRL-10",
         "QSO: 28050 CW 2023-12-09 1200 W1AW 599 CT XE1ABC 599 R2",
         "XE1ABC",
         "ARRL-10",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_STATE", "CT"},
          {"STX_STRING", "599 CT"},
          {"SRX_STRING", "599 R2"}}},
        {"ARRL-160",
         "QSO: 1820 CW 2023-12-01 2300 D4C 599 --- W1AW 599 CT",
         "W1AW",
         "ARRL-160",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"ARRL_SECT", "CT"},
          {"STX_STRING", "599 ---"},
          {"SRX_STRING", "599 CT"}}},
        {"ARRL-RTTY-ROUNDUP",
         "QSO: 14090 RY 2023-01-07 1800 W1AW 599 CT DL1ABC 599 0001",
         "DL1ABC",
         "ARRL-RTTY",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_STATE", "CT"},
          {"SRX", "1"},
          {"STX_STRING", "599 CT"},
          {"SRX_STRING", "599 0001"}}},
        {"ARRL-VHF-JUN",
         "QSO: 1.2G PH 2023-06-10 1900 W1AW/R FN31 K1ABC FN42",
         "K1ABC",
         "ARRL-VHF-JUN",
         {{"MY_GRIDSQUARE", "FN31"},
          {"GRIDSQUARE", "FN42"},
          {"STX_STRING", "FN31"},
          {"SRX_STRING", "FN42"}}},
        {"ARRL-DIGI",
         "QSO: 14074 DG 2023-06-17 1200 4X1ST KM72 W1AW FN31",
         "W1AW",
         "ARRL-DIGI",
         {{"MY_GRIDSQUARE", "KM72"},
          {"GRIDSQUARE", "FN31"},
          {"STX_STRING", "KM72"},
          {"SRX_STRING", "FN31"}}},
        {"IARU-HF",
         "QSO: 14025 CW 2023-07-08 1200 DL1ABC 599 28 W1AW 599 ARRL",
         "W1AW",
         "IARU-HF",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_ITU_ZONE", "28"},
          {"STX_STRING", "599 28"},
          {"SRX_STRING", "599 ARRL"}}},
        {"NAQP-CW",
         "QSO: 14000 CW 2023-01-08 1800 N6TR TREE OR K1AR JOHN MA",
         "K1AR",
         "NAQP-CW",
         {{"MY_NAME", "TREE"},
          {"MY_STATE", "OR"},
          {"NAME", "JOHN"},
          {"STATE", "MA"},
          {"STX_STRING", "TREE OR"},
          {"SRX_STRING", "JOHN MA"}}},
        {"NA-SPRINT-CW",
         "QSO: 7040 CW 2023-02-05 0000 W1AW 12 BOB CT K6ABC 34 JIM CA",
         "K6ABC",
         "NA-SPRINT-CW",
         {{"STX", "12"},
          {"MY_NAME", "BOB"},
          {"MY_STATE", "CT"},
          {"SRX", "34"},
          {"NAME", "JIM"},
          {"STATE", "CA"},
          {"STX_STRING", "12 BOB CT"},
          {"SRX_STRING", "34 JIM CA"}}},
        {"CW-OPS",
         "QSO: 14030 CW 2023-06-14 1300 W1AW BOB 1234 K6ABC JIM CA",
         "K6ABC",
         "CWOPS-CWT",
         {{"MY_NAME", "BOB"},
          {"NAME", "JIM"},
          {"STATE", "CA"},
          {"STX_STRING", "BOB 1234"},
          {"SRX_STRING", "JIM CA"}}},
        {"WFD",
         "QSO: 7040 PH 2023-01-28 1900 W1AW 1H CT K1ABC 2O EMA",
         "K1ABC",
         "WFD",
         {{"MY_ARRL_SECT", "CT"},
          {"CLASS", "2O"},
          {"ARRL_SECT", "EMA"},
          {"STX_STRING", "1H CT"},
          {"SRX_STRING", "2O EMA"}}},
        {"WAE CW",
         "QSO: 14025 CW 2023-08-12 1200 W1AW 599 001 DL1AA 599 012",
         "DL1AA",
         "DARC-WAEDC-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "1"},
          {"SRX", "12"},
          {"STX_STRING", "599 001"},
          {"SRX_STRING", "599 012"}}},
        {"WAG",
         "QSO: 7020 CW 2023-10-21 1500 W1AW 599 5 DL1ABC 599 B36",
         "DL1ABC",
         "DARC-WAG",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "5"},
          {"DARC_DOK", "B36"},
          {"STX_STRING", "599 5"},
          {"SRX_STRING", "599 B36"}}},
        {"HELVETIA",
         "QSO: 3799 PH 2023-04-29 0711 DL1ZZZ 59 002 HB9AAA 59 BE",
         "HB9AAA",
         "HELVETIA",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"STX", "2"},
          {"STATE", "BE"},
          {"STX_STRING", "59 002"},
          {"SRX_STRING", "59 BE"}}},
        {"PACC",
         "QSO: 7010 CW 2023-02-11 1200 W1AW 599 7 PA3ABC 599 NH",
         "PA3ABC",
         "PACC",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "7"},
          {"STATE", "NH"},
          {"STX_STRING", "599 7"},
          {"SRX_STRING", "599 NH"}}},
        {"SP-DX",
         "QSO: 7010 CW 2023-04-01 1200 W1AW 599 7 SP5ABC 599 K",
         "SP5ABC",
         "SPDXContest",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "7"},
          {"STX_STRING", "599 7"},
          {"SRX_STRING", "599 K"}}},
        {"REF-CW",
         "QSO: 7010 CW 2023-01-28 1200 W1AW 599 7 F5ABC 599 75",
         "F5ABC",
         "REF-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "7"},
          {"STATE", "75"},
          {"STX_STRING", "599 7"},
          {"SRX_STRING", "599 75"}}},
        {"UBA-DX-CW",
         "QSO: 7010 CW 2023-02-25 1200 ON4ABC 599 12 WV DL1ABC 599 34",
         "DL1ABC",
         "UBA-DX-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "12"},
          {"MY_STATE", "WV"},
          {"SRX", "34"},
          {"STX_STRING", "599 12 WV"},
          {"SRX_STRING", "599 34"}}},
        {"LZ DX",
         "QSO: 7010 CW 2023-11-18 1200 DL1ABC 599 28 LZ1ABC 599 SO",
         "LZ1ABC",
         "LZ DX",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_ITU_ZONE", "28"},
          {"STX_STRING", "599 28"},
          {"SRX_STRING", "599 SO"}}},
        {"AADX-CW",
         "QSO: 14020 CW 2023-06-17 1200 JA1ABC 599 45 DL1ABC 599 00",
         "DL1ABC",
         "ALL-ASIAN-DX-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX_STRING", "599 45"},
          {"SRX_STRING", "599 00"}}},
        {"AADX-SSB",
         "QSO: 14200 PH 2023-09-02 1200 DL1ABC 59 52 JA1ABC 59 67",
         "JA1ABC",
         "ALL-ASIAN-DX-PHONE",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"AGE", "67"},
          {"STX_STRING", "59 52"},
          {"SRX_STRING", "59 67"}}},
        {"EU-SPRINT-SPRING-CW",
         "QSO: 14040 CW 2023-02-18 1600 DL1ABC 12 KARL G3ABC 34 DAVE",
         "G3ABC",
         "EU SPRINT",
         {{"STX", "12"},
          {"MY_NAME", "KARL"},
          {"SRX", "34"},
          {"NAME", "DAVE"},
          {"STX_STRING", "12 KARL"},
          {"SRX_STRING", "34 DAVE"}}},
        {"RSGB-IOTA",
         "QSO: 14260 PH 2023-07-29 1200 G3ABC 59 001 EU-005 SA1AA 59 002 EU-135",
         "SA1AA",
         "RSGB-IOTA",
         {{"RST_SENT", "59"},
          {"RST_RCVD", "59"},
          {"STX", "1"},
          {"MY_IOTA", "EU-005"},
          {"SRX", "2"},
          {"IOTA", "EU-135"},
          {"STX_STRING", "59 001 EU-005"},
          {"SRX_STRING", "59 002 EU-135"}}},
        {"STEW-PERRY",
         "QSO: 1830 CW 2023-12-16 1500 W1AW 599 FN31 K6ABC 599 CM97",
         "K6ABC",
         "STEW-PERRY",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"MY_GRIDSQUARE", "FN31"},
          {"GRIDSQUARE", "CM97"},
          {"STX_STRING", "599 FN31"},
          {"SRX_STRING", "599 CM97"}}},
        {"WW-DIGI",
         "QSO: 14074 DG 2023-08-26 1200 W1AW FN31 DL1ABC JO62",
         "DL1ABC",
         "WW-DIGI",
         {{"MY_GRIDSQUARE", "FN31"},
          {"GRIDSQUARE", "JO62"},
          {"STX_STRING", "FN31"},
          {"SRX_STRING", "JO62"}}},
        {"OCEANIA-DX-CW",
         "QSO: 14010 CW 2023-10-14 1200 VK2ABC 599 5 W1AW 599 6",
         "W1AW",
         "OCEANIA-DX-CW",
         {{"RST_SENT", "599"},
          {"RST_RCVD", "599"},
          {"STX", "5"},
          {"SRX", "6"},
          {"STX_STRING", "599 5"},
          {"SRX_STRING", "599 6"}}},
    };
    return all;
}

// The table converted into one file: a header, then each case's record.
class StrictReader : public testing::Test {
protected:
    struct Line {
        const char* contest;
        const char* line;
        ConversionOptions options;
    };
    QString write(const ModeTable& modes) {
        std::vector<Line> all;
        for (const Case& c : cases())
            all.push_back({c.contest, c.line, c.options});
        return write(modes, ContestTable(), all);
    }
    QString write(const ModeTable& modes, const ContestTable& contests,
                  const std::vector<Line>& table) {
        LineList all;
        for (const Line& c : table) {
            ConversionState state;
            LineList out;
            Adif3Conversion::run(
                lines({QStringLiteral("CONTEST: %1").arg(QLatin1StringView(c.contest)),
                       "CALLSIGN: N0CALL", "QTC: 14025 CW 2000-08-12 1210 W1AW 1/1 1159 DL1AA 001",
                       QString::fromUtf8(c.line)}),
                state, modes, contests, c.options, QDateTime::currentDateTimeUtc(), out);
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

TEST_F(StrictReader, ContestTableFillsTypedFields) {
    ContestTable contests;
    contests.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
    std::vector<Line> table;
    for (const TypedCase& c : typedCases())
        table.push_back({c.contest, c.line, {}});
    const Read read = readWithTcadif(
        write(ModeTable(lines(shippedModes + QStringList{"DG=FT8"})), contests, table));
    ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    EXPECT_EQ(read.errors.size(), 0) << text(read.errors).toStdString();
    ASSERT_EQ(read.records.size(), static_cast<qsizetype>(typedCases().size()));
    QStringList contestIds;
    for (size_t i = 0; i < typedCases().size(); ++i) {
        const TypedCase& c = typedCases()[i];
        const QJsonObject r = read.records.at(static_cast<qsizetype>(i)).toObject();
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.value(u"CALL").toString(), QLatin1StringView(c.call));
        EXPECT_EQ(r.value(u"CONTEST_ID").toString(), QLatin1StringView(c.contestId));
        Fields fields;
        for (auto it = r.begin(); it != r.end(); ++it)
            if (!kCommonTags.contains(it.key()))
                fields[it.key()] = it.value().toVariant().toString();
        EXPECT_EQ(fields, c.fields);
        contestIds.append(QLatin1StringView(c.contestId));
    }
    contestIds.removeDuplicates();
    EXPECT_GE(contestIds.size(), 30);
}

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

// What ADIF has no field for travels in the program's application fields:
// the reader takes each as its type indicator says and reads it back, and the
// records around them read as before.
TEST_F(StrictReader, ApplicationFieldsAreReadBack) {
    ContestTable contests;
    contests.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
    const std::vector<Line> table = {
        {"CQ-WW-CW", "X-QSO: 14025 CW 2020-11-28 0100 N0CALL 599 05 DL1AAA 599 14 1", {}},
        {"CQ-WW-RTTY", "QSO: 14085 RY 2020-09-26 0002 N0CALL 599 05 PA DL1AAA 599 14 DX 0", {}},
        {"CQ-WW-CW", "QSO: 14025 CW 2020-11-28 0101 N0CALL 599 05 DL2AAA 599 14", {}},
        {"WW-DIGI", "X-QSO: 14074 DG 2023-08-26 1200 W1AW FN31 DL1ABC JO62", {}},
    };
    const Read read = readWithTcadif(write(ModeTable(lines(shippedModes)), contests, table));
    ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    ASSERT_EQ(read.records.size(), 4);
    ASSERT_EQ(read.applications.size(), 4);
    // The X-QSO lines and the transmitter numbers cost nothing; the DG line's
    // record lacks only the MODE this reader wants (ADIF itself requires no
    // field), as without the application field.
    ASSERT_EQ(read.errors.size(), 1) << text(read.errors).toStdString();
    EXPECT_EQ(read.errors.at(0).toObject().value(u"record").toInt(), 3);
    EXPECT_TRUE(read.errors.at(0).toObject().value(u"error").toString().contains(u"missing"));
    const Fields expected[] = {
        {{"APP_RAVENQUAY_XQSO", "B Y"}, {"APP_RAVENQUAY_TX", "N 1"}},
        {{"APP_RAVENQUAY_TX", "N 0"}},
        {},
        {{"APP_RAVENQUAY_XQSO", "B Y"}, {"APP_RAVENQUAY_MODE", "S DG"}},
    };
    const QStringList calls = {"DL1AAA", "DL1AAA", "DL2AAA"};
    for (qsizetype i = 0; i < 4; ++i) {
        SCOPED_TRACE(table[static_cast<size_t>(i)].line);
        const QJsonObject fields = read.applications.at(i).toObject();
        Fields read_back;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            read_back[it.key()] =
                it.value()[u"type"].toString() + u' ' + it.value()[u"value"].toString();
        EXPECT_EQ(read_back, expected[i]);
        if (i < 3) {
            EXPECT_EQ(read.records.at(i).toObject().value(u"CALL").toString(), calls.at(i));
        }
    }
    EXPECT_EQ(read.records.at(1).toObject().value(u"STATE").toString(), "");
    EXPECT_EQ(read.records.at(1).toObject().value(u"MY_STATE").toString(), "PA");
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

// A general logger's export with a contest merged in: the strict reader
// reads as many records as the logbook had, without an error.
TEST(StrictReaderOnMergedLogbook, ReadsWithoutErrors) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("merged.adi"));
    const testsupport::ProcessResult r = testsupport::runProcess(
        QStringLiteral(RAVENQUAY_CONVERT), {"--merge", testsupport::fixture("merge-logbook.adi"),
                                            "-o", out, testsupport::fixture("merge-contest.cbr")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const Read read = readWithTcadif(out);
    ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    EXPECT_EQ(read.errors.size(), 0) << text(read.errors).toStdString();
    ASSERT_EQ(read.records.size(), 8);
    const QJsonObject ja = read.records.at(3).toObject();
    EXPECT_EQ(ja.value(u"CQZ").toString(), "25");
    EXPECT_EQ(ja.value(u"GRIDSQUARE").toString(), "PM95");
    EXPECT_EQ(read.records.at(0).toObject().value(u"CQZ").toString(), "");
}

} // namespace
