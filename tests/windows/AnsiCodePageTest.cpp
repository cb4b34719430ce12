// The system's 8-bit (ANSI) code page on Windows: a log without a mark is read
// in it, and the ADIF text is written in it without a mark. Under Wine with an
// English locale, as in scripts/windows/test.sh, that code page is 1252.
#include "TestSupport.h"
#include "TextEncoder.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"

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
    // A character the code page cannot hold becomes the system's replacement.
    EXPECT_EQ(TextFileWriter::encode(testsupport::lines({QString::fromUtf8("\xCE\xA9")})),
              QByteArray("?\r\n"));
}
