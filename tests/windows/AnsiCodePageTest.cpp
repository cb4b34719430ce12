// The system's 8-bit (ANSI) code page on Windows: a log without a mark is read
// in it, and the ADIF text is written in it without a mark. Under Wine with an
// English locale, as in scripts/windows/test.sh, that code page is 1252.
#include "TestSupport.h"
#include "TextEncoder.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <windows.h>

using namespace ravenquay;

namespace {

class AnsiCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        if (GetACP() != 1252)
            GTEST_SKIP() << "the system code page is " << GetACP() << ", not 1252";
    }
};

} // namespace

TEST_F(AnsiCodePage, LogWithoutMarkIsReadInIt) {
    // 0x80 is the euro sign in 1252 and a control character in Latin-1.
    const LineList read = TextFileReader::decodeLines("CONTEST: Z\xFC"
                                                      "rich-\x80\r\n\xC9t\xE9");
    EXPECT_EQ(read, testsupport::lines({QString::fromUtf8("CONTEST: Z\xC3\xBCrich-\xE2\x82\xAC"),
                                        QString::fromUtf8("\xC3\x89t\xC3\xA9")}));
    // A mark still decides.
    EXPECT_EQ(TextFileReader::decodeLines("\xEF\xBB\xBF\xC3\xBC"),
              testsupport::lines({QString::fromUtf8("\xC3\xBC")}));
}

TEST_F(AnsiCodePage, AdifIsWrittenInItWithoutMark) {
    EXPECT_FALSE(TextEncoder::systemCodePageIsUtf8());
    const LineList lines =
        testsupport::lines({QString::fromUtf8("<QSLMSG:9>Z\xC3\xBCrich-\xE2\x82\xAC"), QString(),
                            QStringLiteral("<EOR>")});
    EXPECT_EQ(TextFileWriter::encode(lines), QByteArray("<QSLMSG:9>Z\xFC"
                                                        "rich-\x80\r\n\r\n<EOR>\r\n"));
    // The system's conversion stands in for what the code page cannot hold:
    // a look-alike where it has one (Windows' best fit), "?" otherwise.
    EXPECT_EQ(TextFileWriter::encode(testsupport::lines({QString::fromUtf8("\xE4\xB8\xAD")})),
              QByteArray("?\r\n"));
}

// A line longer than the encoder's block goes out in pieces, which must never
// split a surrogate pair (that would give two replacements instead of one).
TEST_F(AnsiCodePage, LongLinesInPiecesEncodeAsAWhole) {
    for (int shift = 0; shift < 3; ++shift) {
        QString line(shift, u'a');
        while (line.size() < 3 * TextEncoder::kBlockBytes)
            line += QString::fromUtf16(u"\U0001F4FB\u00E4x");
        QStringEncoder whole(QStringConverter::System, QStringConverter::Flag::Stateless);
        EXPECT_EQ(TextFileWriter::encode(testsupport::lines({line})),
                  QByteArray(whole.encode(line)) + "\r\n")
            << "shifted by " << shift;
    }
}
