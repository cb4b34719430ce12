/*
 * Converts small logs to ADIF 3 records and compares the text, then tests the parts behind it:
 * mode lookup, transliteration to ASCII, the splitting of a QSO line into its two sides, and the
 * band tables. The fixture holds the state and tables its conversions share, so a test sets a
 * call, contest name or modes first and then calls record() for a single line. The layout and band
 * tests need no fixture and work from tables of input and expected text.
 */
#include "Adif3Conversion.h"
#include "AdifBands.h"
#include "AdifModes.h"
#include "AsciiTransliterator.h"
#include "Failure.h"
#include "ModeTable.h"
#include "QsoTokenLayout.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ravenquay;
using testsupport::lines;

namespace {

// A fixed UTC time keeps CREATED_TIMESTAMP the same on any machine; 7:05:02 also shows the zero
// padding in 070502.
const QDateTime kCreated(QDate(2024, 3, 9), QTime(7, 5, 2), Qt::UTC);

class Adif3 : public testing::Test {
protected:
    // Each call starts with an empty list and so gets its own header, but state and tables carry
    // over from one call to the next within a test.
    QStringList convert(const QStringList& log, ConversionOptions options = {}) {
        LineList out;
        Adif3Conversion::run(lines(log), state, modes, contests, options, kCreated, out);
        return out.toStringList();
    }
    QStringList records(const QStringList& log, ConversionOptions options = {}) {
        return convert(log, options).mid(6);
    }
    QString record(const QString& qso, ConversionOptions options = {}) {
        const QStringList out = records({qso}, options);
        // A count other than one gives a text such as (0 records), so a failed comparison shows
        // the number and out[0] is not read from an empty list.
        return out.size() == 1 ? out[0] : QStringLiteral("(%1 records)").arg(out.size());
    }

    ConversionState state;
    ModeTable modes{lines({"CW=CW", "PH=SSB", "FM=FM", "RY=RTTY"})};
    ContestTable contests;
};

TEST_F(Adif3, HeaderAndWorkedExample) {
    const QStringList out =
        convert({"START-OF-LOG: 3.0", "CONTEST: CQ-WW-CW", "CALLSIGN: N0CALL",
                 "QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16", "END-OF-LOG:"});
    // The number in a tag is the length of its value: QSLMSG has 28 characters, 8 of the contest
    // name and 20 of the fixed text with its leading point. A numeric exchange is written twice,
    // as STX and as STX_STRING.
    EXPECT_EQ(out, (QStringList{"# Ravenquay", "<ADIF_VER:5>3.1.4", "<PROGRAMID:9>Ravenquay",
                                "<PROGRAMVERSION:7>1.0.0.2",
                                "<CREATED_TIMESTAMP:15>20240309 070502", "<EOH>",
                                "<CALL:6>XX9ZZZ<QSO_DATE:8>20201104<TIME_ON:4>0712<BAND:3>20m"
                                "<FREQ:6>14.025<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599<STX:2>15"
                                "<SRX:2>16<STX_STRING:2>15<SRX_STRING:2>16"
                                "<STATION_CALLSIGN:6>N0CALL<CONTEST_ID:8>CQ-WW-CW"
                                "<QSLMSG:28>CQ-WW-CW.TNX For QSO TU 73!.<EOR>"}));
}

TEST_F(Adif3, ListenerRecord) {
    state.call = "ONL383";
    // The station heard is the sent call, so YY1AA becomes CALL and the two sides change places:
    // its exchange 15 goes to SRX, and 16 goes to STX. The other station moves to COMMENT, and
    // state.call gives STATION_CALLSIGN.
    EXPECT_EQ(record("QSO: 7012 CW 2020-11-04 0712 YY1AA 599 15 XX9ZZZ 599 16", {true, false}),
              "<CALL:5>YY1AA<QSO_DATE:8>20201104<TIME_ON:4>0712<BAND:3>40m<FREQ:5>7.012"
              "<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599<STX:2>16<SRX:2>15<STX_STRING:2>16"
              "<SRX_STRING:2>15<STATION_CALLSIGN:6>ONL383<SWL:1>Y<COMMENT:6>XX9ZZZ"
              "<QSLMSG:36>You WKD with XX9ZZZ. PSE QSL TU 73!.<EOR>");
}

TEST_F(Adif3, DesignatorsGiveBandsAndNoFrequency) {
    const QString grids = " PH 2009-01-24 1900 W1AW FN31 K1ABC/R FN42";
    // Here 50 names the 6 m band rather than 50 kHz, so BAND is written without FREQ. With one
    // grid per side there are no RST, STX or SRX fields, and each grid fills a string field and a
    // gridsquare field.
    EXPECT_EQ(record("QSO: 50" + grids),
              "<CALL:7>K1ABC/R<QSO_DATE:8>20090124<TIME_ON:4>1900<BAND:2>6m<MODE:3>SSB"
              "<STX_STRING:4>FN31<SRX_STRING:4>FN42<MY_GRIDSQUARE:4>FN31<GRIDSQUARE:4>FN42"
              "<STATION_CALLSIGN:4>W1AW<QSLMSG:20>.TNX For QSO TU 73!.<EOR>");
    EXPECT_TRUE(record("QSO: 1.2G" + grids).contains("<BAND:4>23cm<MODE"));
    EXPECT_TRUE(record("QSO: light" + grids).contains("<BAND:5>submm<MODE"));
    // A frequency outside every band keeps FREQ and has no BAND.
    EXPECT_TRUE(record("QSO: 14500" + grids).contains("<TIME_ON:4>1900<FREQ:6>14.500<MODE"));
}

TEST_F(Adif3, FrequencyFailsLikeTheDefaultOutput) {
    LineList out;
    const QStringList log = {"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16",
                             "QSO: 2G CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16"};
    try {
        Adif3Conversion::run(lines(log), state, modes, contests, {}, kCreated, out);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), "'2G' is not a valid floating point value");
    }
    EXPECT_EQ(out.size(), 7); // the header and the first record stay
    // A missing frequency fails, but a missing received side does not: 10G passes as a band
    // designator. Lines that are not QSO lines are let through whatever they contain.
    EXPECT_THROW(Adif3Conversion::checkLine(u"QSO:"), Failure);
    EXPECT_NO_THROW(Adif3Conversion::checkLine(u"QSO: 10G PH 2009-01-24 1900 W1AW FN31"));
    EXPECT_NO_THROW(Adif3Conversion::checkLine(u"SOAPBOX: 2G is fun"));
}

TEST_F(Adif3, ModesAndSubmodesOnlyAsAdifKnowsThem) {
    // Returns the text from MODE up to STATION_CALLSIGN, or an empty string when the record has no
    // MODE. It converts anew on each call, so it sees the mode table as last set.
    const auto mode = [this](const char* code) {
        const QString r =
            record(QStringLiteral("QSO: 14074 %1 2020-11-04 0712 N0CALL -10 XX9ZZZ -12")
                       .arg(QLatin1StringView(code)));
        const qsizetype from = r.indexOf("<MODE");
        return from < 0 ? QString() : r.mid(from, r.indexOf("<STATION") - from);
    };
    // RST and STX would stand between MODE and STX_STRING, so this also shows that a lone -10 is
    // written as exchange text and not as a report.
    EXPECT_EQ(mode("RY"), "<MODE:4>RTTY<STX_STRING:3>-10<SRX_STRING:3>-12");
    // setLines replaces the whole table. A value may be an ADIF submode, and then its mode is
    // written before it: FT4 gives MFSK with submode FT4. Letter case and a leading blank do not
    // matter, as usb shows.
    modes.setLines(lines({"DG=FT4", "PH=SSB", "FM= usb", "RY=PSK31"}));
    EXPECT_TRUE(mode("DG").startsWith("<MODE:4>MFSK<SUBMODE:3>FT4<STX_STRING"));
    EXPECT_TRUE(mode("FM").startsWith("<MODE:3>SSB<SUBMODE:3>USB<STX_STRING"));
    EXPECT_TRUE(mode("RY").startsWith("<MODE:3>PSK<SUBMODE:5>PSK31<STX_STRING"));
    modes.setLines(lines({"CW=CW"}));
    EXPECT_EQ(mode("DG"), ""); // unknown to ADIF: no MODE at all
    EXPECT_EQ(mode("XYZ"), "");
    EXPECT_TRUE(AdifModes::find(u"DG").mode.isEmpty());
    EXPECT_EQ(AdifModes::find(u"olivia 8/250").submode, u"OLIVIA 8/250");
    EXPECT_EQ(AdifModes::find(u"C4FM").mode, u"DIGITALVOICE");
}

// What a QSO line says and ADIF has no field for goes into the program's
// application fields, after ADIF's own and only where it applies.
TEST_F(Adif3, ApplicationFieldsKeepWhatAdifHasNoFieldFor) {
    const QString qso = " 14025 %1 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16";
    const struct {
        QString line;
        // The application fields expected up to the end of the record, empty for none, in the
        // order XQSO, MODE, TX. The letter after the length is the ADIF data type: B for Boolean,
        // N for number, S for string.
        const char* fields;
    } cases[] = {
        {"QSO:" + qso.arg("CW"), ""},
        {"X-QSO:" + qso.arg("CW"), "<APP_RAVENQUAY_XQSO:1:B>Y"},
        {"QSO:" + qso.arg("CW") + " 1", "<APP_RAVENQUAY_TX:1:N>1"},
        {"QSO:" + qso.arg("DG"), "<APP_RAVENQUAY_MODE:2:S>DG"},
        {"QSO:" + qso.arg("di"), "<APP_RAVENQUAY_MODE:2:S>DI"},
        {"QSO:" + qso.arg("XYZ"), "<APP_RAVENQUAY_MODE:3:S>XYZ"},
        {"X-QSO:" + qso.arg("DG") + " 0",
         "<APP_RAVENQUAY_XQSO:1:B>Y<APP_RAVENQUAY_MODE:2:S>DG<APP_RAVENQUAY_TX:1:N>0"},
        // A serial number in place of the transmitter is none.
        {"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 XX9ZZZ 599 16", ""},
        // Text of other scripts is spelt in ASCII, as in every field.
        {QString::fromUtf8("QSO: 14025 Цw 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16"),
         "<APP_RAVENQUAY_MODE:2:S>CW"},
    };
    // The last row shows that the mode lookup sees the code as written: Цw is spelt CW in the
    // output, yet is not taken for the mode CW.
    for (const auto& c : cases) {
        const QString r = record(c.line);
        // Ends the test at once if the record has no EOR tag, because chopped(5) below removes
        // exactly those five characters.
        ASSERT_TRUE(r.endsWith("<EOR>")) << r.toStdString();
        const qsizetype from = r.indexOf("<APP_");
        EXPECT_EQ(from < 0 ? QString() : r.sliced(from).chopped(5), QLatin1StringView(c.fields))
            << c.line.toStdString();
        // Application fields come after the last of ADIF's own.
        EXPECT_TRUE(from < 0 || r.lastIndexOf("<QSLMSG") < from) << r.toStdString();
    }
    // A code the mode table gives an ADIF mode needs no field of its own.
    modes.setLines(lines({"DG=FT8"}));
    const QString mapped = record("QSO:" + qso.arg("DG"));
    EXPECT_TRUE(mapped.contains("<MODE:3>FT8<")) << mapped.toStdString();
    EXPECT_FALSE(mapped.contains("APP_")) << mapped.toStdString();
    // In listener mode as well.
    EXPECT_TRUE(record("X-QSO:" + qso.arg("DI") + " 2", {true, false})
                    .endsWith("<APP_RAVENQUAY_XQSO:1:B>Y<APP_RAVENQUAY_MODE:2:S>DI"
                              "<APP_RAVENQUAY_TX:1:N>2<EOR>"));
}

TEST_F(Adif3, InvalidDatesAndTimesAreLeftOut) {
    const QString r = record("QSO: 14025 CW 2020-13-04 2460 N0CALL 599 15 XX9ZZZ 599 16");
    EXPECT_FALSE(r.contains("QSO_DATE"));
    EXPECT_FALSE(r.contains("TIME_ON"));
    // A leap day is valid, the dashes are optional, and a time with seconds keeps its six digits.
    EXPECT_TRUE(record("QSO: 14025 CW 20200229 235959 N0CALL 599 15 XX9ZZZ 599 16")
                    .contains("<QSO_DATE:8>20200229<TIME_ON:6>235959"));
}

TEST_F(Adif3, TextBecomesAscii) {
    state.contestname = QString::fromUtf8("ЕЛЕКТРОН ПРОГРЕС");
    const QString r =
        record(QString::fromUtf8("QSO: 14025 CW 2020-11-04 0712 N0CALL 599 Zürich XX9ZZZ 599 16"));
    // Lengths count the ASCII spelling, 6 for Zurich. As it is no number it gets STX_STRING but no
    // STX, while 16 gets both SRX fields.
    EXPECT_TRUE(r.contains("<SRX:2>16<STX_STRING:6>Zurich<SRX_STRING:2>16")) << r.toStdString();
    EXPECT_TRUE(r.contains("<CONTEST_ID:16>ELEKTRON PROGRES<QSLMSG:36>ELEKTRON PROGRES.TNX"));
    AsciiTransliterator ascii;
    EXPECT_EQ(ascii.toAscii(QString::fromUtf8("a\u00a0b\tc")), "a b c");
    // What has no spelling in ASCII is dropped, never replaced by "?".
    EXPECT_EQ(ascii.toAscii(QString::fromUtf8("Straße \u2603")), "Strasse ");
}

// Which tokens make the sides of a line: sent call | sent exchange | received
// call | received exchange | transmitter.
struct LayoutCase {
    const char* line;
    bool reference;
    const char* expected;
};

// Joins the five parts with four bars, so a missing part shows as nothing between them. Tokens are
// joined by one blank, whatever separated them in the line.
QString describe(const QsoTokenLayout& l) {
    const auto join = [](std::span<const QStringView> tokens) {
        QStringList parts;
        for (const QStringView t : tokens)
            parts << t.toString();
        return parts.join(u' ');
    };
    return QStringList{l.sentCall().toString(), join(l.sentExchange()), l.receivedCall().toString(),
                       join(l.receivedExchange()), l.transmitter().toString()}
        .join(u'|');
}

TEST(QsoTokenLayoutTest, SidesFoundByCountThenByShape) {
    // Six tokens after the time divide into equal halves that each start with a call. With an odd
    // number the last may be a transmitter: 1 is, 16 is not, so in N0CALL 599 XX9ZZZ 599 16 the
    // final 16 stays in the exchange. With the reference option, a final 1 is still the
    // transmitter in the line with ZH, although its eight tokens would also divide into equal
    // halves.
    const LayoutCase cases[] = {
        {"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16", false,
         "N0CALL|599 15|XX9ZZZ|599 16|"},
        {"QSO: 3799 PH 2020-11-04 0712 N0CALL\t59\u00a014  DL1AAA 59 14 1", false,
         "N0CALL|59 14|DL1AAA|59 14|1"},
        {"QSO: 21000 CW 1997-11-01 2102 N5KO 3 B 92 DX K9ZO 2 A 69 IL", false,
         "N5KO|3 B 92 DX|K9ZO|2 A 69 IL|"},
        {"QSO: 144 PH 2009-01-24 1900 W1AW FN31 K1ABC FN42", false, "W1AW|FN31|K1ABC|FN42|"},
        // A 6-character locator is no call; a missing token leaves the call where its shape is.
        {"QSO: 144 PH 2009-01-24 1900 W1AW FN31PR K1ABC", false, "W1AW|FN31PR|K1ABC||"},
        {"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599", false,
         "N0CALL|599 15|XX9ZZZ|599|"},
        {"QSO: 14025 CW 2020-11-04 0712 N0CALL XX9ZZZ 599 16", false, "N0CALL||XX9ZZZ|599 16|"},
        // A serial number is no transmitter.
        {"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 XX9ZZZ 599 16", false,
         "N0CALL|599|XX9ZZZ|599 16|"},
        // The reference option: a canton or IOTA reference without counterpart.
        {"QSO: 3799 PH 2020-11-28 0711 HB9ZZZ 59 001 ZH DL1ZZZ 59 002", true,
         "HB9ZZZ|59 001 ZH|DL1ZZZ|59 002|"},
        {"QSO: 3799 PH 2020-11-28 0711 HB9ZZZ 59 001 ZH DL1ZZZ 59 002 1", true,
         "HB9ZZZ|59 001 ZH|DL1ZZZ|59 002|1"},
        {"QSO: 3799 PH 2020-11-28 0711 HB9ZZZ 59 001 ZH HB9AAA 59 002 BE", true,
         "HB9ZZZ|59 001 ZH|HB9AAA|59 002 BE|"},
        {"QSO: 14260 PH 2020-07-25 1200 G3ABC 59 001 EU-005 SA1AA 59 002", true,
         "G3ABC|59 001 EU-005|SA1AA|59 002|"},
        {"QSO: 14025 CW 2020-11-04 0712 N0CALL 599 15", false, "N0CALL|599 15|||"},
        {"QSO: 14025 CW 2020-11-04 0712", false, "||||"},
    };
    // One object serves all the cases, so lay() must clear what the line before left; the short
    // lines at the end follow full ones and would show leftovers.
    QsoTokenLayout layout;
    for (const LayoutCase& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        // The layout hands out views, which own no text, so line has to outlive the call of
        // describe().
        layout.lay(line, c.reference);
        EXPECT_EQ(describe(layout), QString::fromUtf8(c.expected)) << c.line;
    }
}

// The tokens are found in blocks of the line: the same sides wherever the
// blocks' edges fall, with white space of any kind and a token of any letters.
TEST(QsoTokenLayoutTest, SidesTheSameWhereverTheLineIsCut) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16 1",
         u"N0CALL|599 15|XX9ZZZ|599 16|1"},
        {u"14025 CW 2020-11-04 0712 N0CALL\t599\u3000MÜLLER XX9ZZZ 599\u00a0JOSÉ",
         u"N0CALL|599 MÜLLER|XX9ZZZ|599 JOSÉ|"},
        {u"14025 CW 2020-11-04 0712 N0CALL 599 ABCDEFGHIJKLMNOPQRSTUVWXYZ XX9ZZZ 599 16\r",
         u"N0CALL|599 ABCDEFGHIJKLMNOPQRSTUVWXYZ|XX9ZZZ|599 16|"},
    };
    QsoTokenLayout layout;
    for (const auto& [tokens, expected] : cases) {
        // Shifts the tokens one character at a time through 80 positions, so that block edges fall
        // at different places in them. pad % 9 varies the blanks at the end from 0 to 8. With pad
        // 0 the frequency follows the colon directly.
        for (int pad = 0; pad < 80; ++pad) {
            const QString line = QStringLiteral("QSO:") + QString(pad, u' ') +
                                 QString::fromUtf16(tokens) + QString(pad % 9, u' ');
            layout.lay(line, false);
            EXPECT_EQ(describe(layout), QString::fromUtf16(expected)) << line.toStdString();
        }
    }
}

// Both edges belong to a band: 14.350 is in 20m, 14.351 in none, and 54.001 is already 5m. bandAt
// counts in units of 100 Hz, so 14350 kHz is passed as 143500; the largest value then exceeds 32
// bits, hence qint64. The text for bandOf pads the remainder to three digits, or 54001 would read
// 54.1 instead of 54.001.
TEST(AdifBandsTest, EdgesAndDesignators) {
    const std::pair<const char*, const char*> cases[] = {
        {"14.000", "20m"}, {"14.350", "20m"}, {"14.351", ""},       {"0.136", "2190m"},
        {"54.000", "6m"},  {"54.001", "5m"},  {"1296.200", "23cm"}, {"10368.100", "3cm"},
        {"-14.025", ""},   {"0.050", ""},     {"1e3", ""},          {"300000", "submm"},
    };
    for (const auto& [mhz, band] : cases)
        EXPECT_EQ(AdifBands::bandOf(QString::fromLatin1(mhz)), QString::fromLatin1(band)) << mhz;
    // Whole kHz in units of 100 Hz: the band of the same MHz text.
    for (const qint64 khz : {qint64{135}, qint64{136}, qint64{14000}, qint64{14350}, qint64{14351},
                             qint64{54000}, qint64{54001}, qint64{1296200}, qint64{10368100},
                             qint64{50}, qint64{300000000}, qint64{999999999}})
        EXPECT_EQ(
            AdifBands::bandAt(khz * 10),
            AdifBands::bandOf(
                QStringLiteral("%1.%2").arg(khz / 1000).arg(khz % 1000, 3, 10, QLatin1Char('0'))))
            << khz << " kHz";
    EXPECT_EQ(AdifBands::designatorBand(u"902"), u"33cm");
    EXPECT_EQ(AdifBands::designatorBand(u"241g"), u"1mm");
    // An empty result means that the text is no designator, as with an ordinary kHz value.
    EXPECT_TRUE(AdifBands::designatorBand(u"14025").isEmpty());
}

} // namespace
