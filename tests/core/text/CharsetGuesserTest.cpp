#include "CharsetGuesser.h"
#include "CallsignCodePage.h"
#include "TextFileReader.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

using namespace ravenquay;

namespace {

// text in the code page ICU calls page; every character must have a byte there.
QByteArray encode(const QString& text, const char* page) {
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(page, &error);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    QByteArray bytes(text.size() * 4 + 8, Qt::Uninitialized);
    const int32_t n = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()),
                                      reinterpret_cast<const UChar*>(text.utf16()),
                                      static_cast<int32_t>(text.size()), &error);
    ucnv_close(converter);
    EXPECT_TRUE(U_SUCCESS(error)) << page << ": " << u_errorName(error);
    bytes.truncate(n);
    return bytes;
}

struct LogCase {
    const char* page;     // the page the log is written in and is to be read in
    const char* callsign; // the CALLSIGN value
    const char* lines;    // the header lines with letters beyond ASCII, UTF-8
};

class CodePageOfLog : public testing::TestWithParam<LogCase> {};

// A log as a Windows logger writes it: the header, a QSO line, CR LF.
TEST_P(CodePageOfLog, IsTheCountrysWhereItsWordsReadAsWords) {
    const LogCase& c = GetParam();
    const QString text = QStringLiteral("START-OF-LOG: 3.0\r\nCALLSIGN: %1\r\n%2\r\n"
                                        "QSO: 7012 CW 2024-11-09 1202 %1 599 001 OM3ZZZ 599 045\r\n"
                                        "END-OF-LOG:\r\n")
                             .arg(QString::fromUtf8(c.callsign), QString::fromUtf8(c.lines));
    const QByteArray bytes = encode(text, c.page);
    EXPECT_EQ(CharsetGuesser::guessBytes(bytes),
              TextEncoding::fromName(QString::fromLatin1(c.page)));
#if !defined(Q_OS_WIN) // on Windows a log without a mark is in the ANSI code page
    EXPECT_EQ(TextFileReader::decodeLines(bytes).toStringList(),
              text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Countries, CodePageOfLog,
    testing::Values(
        // Cyrillic capitals alone: the detector takes them for Hebrew.
        LogCase{"windows-1251", "LZ1KQZ", "CONTEST: ЕЛЕКТРОН ПРОГРЕС\r\nCLUB: РК ПЛОВДИВ"},
        LogCase{"windows-1251", "UA3QXZ", "NAME: Иван Петров\r\nADDRESS: г. Москва, ул. Ленина 5"},
        LogCase{"windows-1251", "SV/LZ2QXZ/P", "NAME: Стоян Колев"},
        // One letter of a name: the detector takes it for Central European.
        LogCase{"windows-1252", "XE2QXZ", "NAME: JUAN OÑATE"},
        LogCase{"windows-1250", "SP5QXZ",
                "NAME: Grzegorz Brzęczyszczykiewicz\r\n"
                "ADDRESS: ul. Źródlana 5, Łódź"},
        LogCase{"windows-1250", "OK1QXZ", "NAME: Přemysl Šťastný"},
        LogCase{"windows-1253", "SV1QXZ", "NAME: Γιώργος Παπαδόπουλος\r\nADDRESS: ΑΘΗΝΑ"},
        LogCase{"windows-1254", "TA1QXZ", "NAME: Şükrü Yıldırım\r\nADDRESS: İstanbul"},
        LogCase{"windows-1257", "LY2QXZ", "NAME: Žydrūnas Šimkūnas\r\nADDRESS: Šiauliai"},
        LogCase{"windows-1257", "YL2QXZ", "NAME: Jānis Bērziņš"},
        LogCase{"windows-1255", "4X1QXZ", "NAME: משה כהן\r\nADDRESS: חיפה"},
        LogCase{"windows-932", "JA1QXZ", "NAME: 山田 太郎\r\nADDRESS: 東京都 ちよだく"},
        LogCase{"windows-936", "BY1QXZ", "NAME: 王小明\r\nADDRESS: 北京市 海淀区"},
        LogCase{"windows-949", "HL1QXZ", "NAME: 김민준\r\nADDRESS: 서울특별시"},
        LogCase{"windows-950", "BV2QXZ", "NAME: 陳志明\r\nADDRESS: 臺北市 大安區"},
        // The country's page makes no words of these: the detector decides.
        LogCase{"windows-1252", "LZ1QXZ", "NAME: Jürgen Müller\r\nADDRESS: Straße in Köln"},
        LogCase{"windows-1251", "DL1QXZ", "CONTEST: ЕЛЕКТРОН прогрес Пловдив"}));

TEST(CallsignCodePage, LongestSeriesOfTheOperatorsOwnCall) {
    const struct {
        const char* callsign;
        const char* page;
    } cases[] = {
        {"lz1abc", "windows-1251"},
        {"R9QXZ", "windows-1251"},
        {"UJ8QXZ", "windows-1251"},
        {"BY1QXZ", "windows-936"},
        {"BV2QXZ", "windows-950"},
        {"XX9QXZ", "windows-950"},
        {"XX1QXZ", "windows-1252"},
        {"4X6QXZ", "windows-1255"},
        {"9A2QXZ", "windows-1250"},
        {"W1AW", "windows-1252"},
        {"VE3/K1QXZ", "windows-1252"},
        {"SV/LZ1QXZ/P", "windows-1251"},
        {" LZ1QXZ ", "windows-1251"},
        {"", ""},
        {"NOCALL", ""},
        {"LZ1-QXZ", ""},
        {"123", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallsignCodePage::pageOf(c.callsign), QByteArray(c.page)) << c.callsign;
}

} // namespace
