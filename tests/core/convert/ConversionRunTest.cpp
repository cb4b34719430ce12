#include "ConversionRun.h"
#include "Failure.h"
#include "ModeTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ravenquay;
using testsupport::lines;

namespace {

const QStringList kHeader = {
    "# Ravenquay",     "#",    "<PROGRAMID:9>Ravenquay", "<PROGRAMVERSION:3>1.0",
    "<ADIF_VER:3>2.0", "<EOH>"};

class Conversion : public testing::Test {
protected:
    QStringList convert(const QStringList& log, ConversionOptions options = {}) {
        LineList out;
        ConversionRun::run(lines(log), state, modes, options, out);
        return out.toStringList();
    }
    QStringList records(const QStringList& log, ConversionOptions options = {}) {
        return convert(log, options).mid(kHeader.size());
    }

    ConversionState state;
    ModeTable modes{lines({"CW=CW"})};
};

TEST_F(Conversion, WorkedExampleNormalLayout) {
    const QStringList out =
        convert({"START-OF-LOG: 3.0", "CONTEST: CQ-WW-CW", "CALLSIGN: N0CALL",
                 "QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16", "END-OF-LOG:"});
    EXPECT_EQ(out, kHeader + QStringList{
                                 "<OPERATOR:6>N0CALL<CALL:6>XX9ZZZ<QSO_DATE:8>20201104<TIME_ON:4>"
                                 "0712<FREQ:6>14.025<MODE:2>CW<RST_SENT:3>599<STX:2>15<RST_RCVD:3>"
                                 "599<SRX:2>16<QSLMSG:28>CQ-WW-CW.TNX For QSO TU 73!.<EOR>"});
    EXPECT_EQ(state.qslmsgham, "TNX For QSO TU 73!."); // reset again by the last line
    EXPECT_EQ(state.adi, "<OPERATOR:6>N0CALL");
}

TEST_F(Conversion, WorkedExampleListenerLayout) {
    const QStringList out =
        records({"CALLSIGN: N0CALL", "QSO: 7012 CW 2020-11-04 0712 YY1AA 599 15 XX9ZZZ 599 16"},
                {true, false});
    EXPECT_EQ(out, QStringList{"<OPERATOR:6>N0CALL<CALL:5>YY1AA<QSO_DATE:8>20201104<TIME_ON:4>0712"
                               "<FREQ:5>7.012<MODE:2>CW<RST_SENT:3>599<STX:2>16<RST_RCVD:3>599"
                               "<SRX:2>15<COMMENT:6>XX9ZZZ<QSLMSG:36>You WKD with XX9ZZZ. PSE QSL "
                               "TU 73!.<EOR>"});
    EXPECT_EQ(state.qslmsgswl, "You WKD with XX9ZZZ. PSE QSL TU 73!.");
}

TEST_F(Conversion, LogWithoutQsoLinesGivesTheHeaderOnly) {
    EXPECT_EQ(convert({}), kHeader);
    EXPECT_EQ(convert({"START-OF-LOG: 3.0", "SOAPBOX: 1234 QSO in 48 hours", "END-OF-LOG:"}),
              kHeader);
}

TEST_F(Conversion, HeaderValuesMissingOnFirstRunAndCarriedOverLater) {
    const QStringList qso = {"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16"};
    const QString first = records(qso).at(0);
    EXPECT_TRUE(first.startsWith("<OPERATOR:0><CALL:6>"));
    EXPECT_TRUE(first.endsWith("<QSLMSG:20>.TNX For QSO TU 73!.<EOR>"));

    records(QStringList{"CONTEST: ARRL-DX-CW", "CALLSIGN: K1ABC"} + qso);
    const QString later = records(qso).at(0);
    EXPECT_TRUE(later.startsWith("<OPERATOR:5>K1ABC<CALL:6>"));
    EXPECT_TRUE(later.endsWith("<QSLMSG:30>ARRL-DX-CW.TNX For QSO TU 73!.<EOR>"));
}

TEST_F(Conversion, HeaderLinesAreMatchedByTheirTag) {
    records({"CALLSIGN:N0CALL", "CONTEST:  CQ-WW-CW  ", "CLUB: YANKEE CLIPPER CONTEST CLUB",
             "CREATED-BY: logger VHF CONTEST LOG", "SOAPBOX: my CALLSIGN is not this",
             "CALLSIGN without colon", "callsign: lower"});
    EXPECT_EQ(state.call, "N0CALL"); // the character after the colon is part of the value
    EXPECT_EQ(state.contestname, "CQ-WW-CW");

    records({"CALLSIGN: AA1A", " CALLSIGN : BB2B", "CONTEST:"});
    EXPECT_EQ(state.call, "BB2B"); // the last one wins
    EXPECT_EQ(state.contestname, "");
}

TEST_F(Conversion, OnlyQsoAndXQsoLinesAreRecords) {
    const QStringList out = records(
        {"CONTEST: LA-QSO-PARTY", "CALLSIGN: N0CALL", "SOAPBOX: Thank you for many QSO.",
         "QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16", "", "# a comment about a QSO",
         "X-QSO: 7012 CW 2020-11-04 0800 N0CALL 599 15 YY1AA 599 17",
         "QSOX: 7012 CW 2020-11-04 0800 N0CALL 599 15 YY1AA 599 17"});
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0].contains("<CALL:6>XX9ZZZ"));
    EXPECT_TRUE(out[1].contains("<CALL:5>YY1AA"));
    EXPECT_TRUE(out[1].contains("<QSLMSG:32>LA-QSO-PARTY.TNX For QSO TU 73!."));
}

TEST_F(Conversion, InvalidFrequencyStopsAfterTheEarlierRecords) {
    LineList out;
    const LineList log =
        lines({"CALLSIGN: N0CALL", "QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 AA1A 599 16",
               "QSO: 2G CW 2020-11-04 0713 N0CALL 599 15 BB1B 599 16",
               "QSO: 7012 CW 2020-11-04 0714 N0CALL 599 15 CC1C 599 16"});
    try {
        ConversionRun::run(log, state, modes, {}, out);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), "'2G' is not a valid floating point value");
    }
    ASSERT_EQ(out.size(), kHeader.size() + 1);
    EXPECT_TRUE(out.at(6).contains(u"AA1A"));
}

TEST_F(Conversion, RunningTwiceGivesTheSameOutputAndTheLayoutFollowsTheOption) {
    const QStringList log = {"CONTEST: CQ-WW-CW", "CALLSIGN: N0CALL",
                             "QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16",
                             "QSO: 14026 PH 2020-11-04 0713 N0CALL 59 15 YY1AA 59 16"};
    const QStringList normal = convert(log);
    EXPECT_EQ(convert(log), normal);
    const QStringList swl = records(log, {true, false});
    ASSERT_EQ(swl.size(), 2);
    EXPECT_TRUE(swl[1].contains("<MODE:2>PH")); // not in the table: passes through
    EXPECT_TRUE(
        swl[1].endsWith("<COMMENT:5>YY1AA<QSLMSG:35>You WKD with YY1AA. PSE QSL TU 73!.<EOR>"));
    EXPECT_NE(swl[0], normal[6]);
}

TEST_F(Conversion, LengthsCountUtf16Units) {
    const QStringList out = records({QString::fromUtf8("CALLSIGN: \xC3\x96"
                                                       "1\xF0\x9F\x93\xBB"),
                                     "QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16"});
    EXPECT_TRUE(out[0].startsWith(QString::fromUtf8("<OPERATOR:4>\xC3\x96"
                                                    "1\xF0\x9F\x93\xBB<CALL:")));
}

} // namespace
