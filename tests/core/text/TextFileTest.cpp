#include "CharsetGuesser.h"
#include "Failure.h"
#include "TestSupport.h"
#include "TextEncoder.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "TextLineReader.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace ravenquay;

namespace {

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class DecodeLines : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeLines, FollowsMarksLineEndsAndNul) {
    EXPECT_EQ(TextFileReader::decodeLines(GetParam().bytes).toStringList(), GetParam().lines);
}

using BA = QByteArray;
const QString kReplacement(QChar::ReplacementCharacter);

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeLines,
    testing::Values(
        DecodeCase{"empty", BA(), {}}, DecodeCase{"crlf", BA("a\r\nb\r\n"), {"a", "b"}},
        DecodeCase{"lone_cr_and_lf", BA("a\rb\nc"), {"a", "b", "c"}},
        DecodeCase{"lf_then_cr", BA("a\n\rb"), {"a", "", "b"}},
        DecodeCase{"final_break_adds_nothing", BA("a\n"), {"a"}},
        DecodeCase{"blank_lines_kept", BA("\n\r\n\n"), {"", "", ""}},
        DecodeCase{"utf8_mark", BA("\xEF\xBB\xBF\xC3\xA4x\r\n"), {QString::fromUtf8("\xC3\xA4x")}},
        DecodeCase{"second_mark_is_a_character",
                   BA("\xEF\xBB\xBF\xEF\xBB\xBFx"),
                   {QString(QChar(0xFEFF)) + "x"}},
        DecodeCase{"utf16le",
                   BA("\xFF\xFE"
                      "a\0\r\0\n\0\xE4\0",
                      10),
                   {"a", QString(QChar(0xE4))}},
        DecodeCase{"utf16be", BA("\xFE\xFF\0a\0\n\0b", 8), {"a", "b"}},
        DecodeCase{"utf16le_odd_byte",
                   BA("\xFF\xFE"
                      "a\0b",
                      5),
                   {"a" + kReplacement}},
        DecodeCase{"invalid_utf8_replaced",
                   BA("\xEF\xBB\xBF"
                      "a\xFF\xFE"
                      "b"),
                   {"a" + kReplacement + kReplacement + "b"}},
        DecodeCase{"nul_ends_the_text", BA("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        DecodeCase{"only_nuls", BA(4, '\0'), {}},
        DecodeCase{"markless_utf16_is_8bit_and_stops_at_nul", BA("a\0b\0", 4), {"a"}}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return p.param.name; });

// Where the system's code page is UTF-8 (Linux), a log without a mark is UTF-8
// unless it is not valid UTF-8. Windows reads it in its ANSI code page (see
// the Windows tests).
#if !defined(Q_OS_WIN)
INSTANTIATE_TEST_SUITE_P(
    Utf8System, DecodeLines,
    testing::Values(
        DecodeCase{"markless_utf8", BA("\xC3\xA4"), {QString(QChar(0xE4))}},
        DecodeCase{"markless_not_utf8_is_a_legacy_code_page",
                   BA("Zum Wiesb\xFChl\r\nJ\xFCrgen"),
                   {QStringLiteral("Zum Wiesb\u00FChl"), QStringLiteral("J\u00FCrgen")}},
        DecodeCase{"unfinished_utf8_at_the_end_is_not_utf8", BA("ab\xC3"), {"ab\u00C3"}},
        DecodeCase{"broken_utf8_after_the_nul_does_not_count",
                   BA("\xC3\xA4\0\xFF", 4),
                   {QString(QChar(0xE4))}}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return p.param.name; });
#endif

// Pieces may end anywhere, inside broken characters too: the lines are always
// those of the whole text decoded at once. Qt's decoders lose text when a piece
// ends inside a broken UTF-8 character (found by fuzzing).
TEST(TextLineReader, PiecesEndingAnywhereGiveTheLinesOfTheWholeText) {
    const QByteArray texts[] = {
        BA("a\xF0\x9F\x93 x\r\n\xED\xA0\x80x\rb\xFF\xFE"
           "c\xC3"
           "a\n\xE2\x82 x\r\xC3"),
        BA("\xEF\xBB\xBF\xEF\xBB\xBFx\r\ny\xE4\n"),
        BA("\xFF\xFE"
           "a\0\r\0\n\0\x3D\xD8\x3B\xDC\xFF\xFE"
           "b\0\r",
           17),
        BA("\xFE\xFF\0a\xD8\x3D\0\r\0\0\0b", 12),
        BA("QSO: 1\r\n\r\rX\n\nQ\0tail\r\n", 21),
        // A character begun just before the NUL that ends the text is broken there.
        BA("\xC4\0", 2),
        BA("\xEF\xBB\xBF"
           "a\xC4\0\x80",
           7),
    };
    for (const QByteArray& text : texts) {
        const LineList whole = TextFileReader::splitLines(TextFileReader::decode(text));
        for (qsizetype piece = 1; piece <= text.size() + 1; ++piece) {
            TextLineReader reader(text, piece);
            LineList lines;
            QStringView line;
            while (reader.next(line))
                lines.addLine(line);
            if (reader.malformed()) { // read again as TextFileReader does
                TextLineReader again(text, piece, CharsetGuesser::guessBytes(text));
                lines = LineList();
                while (again.next(line))
                    lines.addLine(line);
            }
            EXPECT_EQ(lines, whole)
                << "pieces of " << piece << " bytes of " << text.toHex(' ').toStdString();
        }
    }
}

// Logs written on Windows in its code pages, read where the system's code page
// is UTF-8: letter for letter what the same log in UTF-8 gives, through every
// way of reading.
#if !defined(Q_OS_WIN)
TEST(LegacyCodePage, LogsComeOutLetterForLetter) {
    for (const char* page : {"1250", "1251", "1252"}) {
        const QString legacy = testsupport::fixture("legacy-cp") + QLatin1StringView(page) + ".cbr";
        const QString utf8 =
            testsupport::fixture("legacy-cp") + QLatin1StringView(page) + ".utf8.cbr";
        const LineList want = TextFileReader::readFile(utf8);
        const QByteArray bytes = testsupport::readBytes(legacy);
        EXPECT_EQ(TextFileReader::readFile(legacy), want) << page;
        EXPECT_EQ(TextFileReader::decodeLines(bytes), want) << page;
        EXPECT_EQ(TextFileReader::splitLines(TextFileReader::decode(bytes)), want) << page;
        EXPECT_FALSE(
            TextFileReader::readFile(legacy).join(u"\n").contains(QChar::ReplacementCharacter));
        EXPECT_EQ(CharsetGuesser::guessFile(legacy),
                  TextEncoding::fromName(QStringLiteral("windows-") + QLatin1StringView(page)));
    }
}
#endif

TEST(CharsetGuesser, UnsureOrLatinGivesWindows1252) {
    const auto cp1252 = TextEncoding::fromName(u"windows-1252");
    EXPECT_EQ(CharsetGuesser::guessBytes("QSO: 14025 CW"), cp1252); // nothing to go by
    EXPECT_EQ(CharsetGuesser::guessBytes("\xFF"), cp1252);
    // ISO-8859-1 is read as the Windows code page that holds it.
    EXPECT_EQ(CharsetGuesser::guessBytes("NAME: J\xFCrgen M\xFCller, Stra\xDF"
                                         "e in K\xF6ln"),
              cp1252);
}

TEST(TextEncoding, NamesFromIcuAndQt) {
    EXPECT_EQ(TextEncoding::fromName(u"cp1251"), TextEncoding::fromName(u"Windows-1251"));
    EXPECT_TRUE(TextEncoding::fromName(u"windows-1251")->usesIcu());
    EXPECT_EQ(TextEncoding::fromName(u"utf8"), TextEncoding(QStringConverter::Utf8));
    EXPECT_EQ(TextEncoding::fromName(u"Locale"), TextEncoding());
    EXPECT_FALSE(TextEncoding::fromName(u"no-such-page"));
    EXPECT_FALSE(TextEncoding::fromName(u""));
    EXPECT_TRUE(TextEncoding::fromName(u"Shift_JIS")->cutsAfterLineFeeds());
    EXPECT_FALSE(TextEncoding::fromName(u"ISO-2022-JP")->cutsAfterLineFeeds());
    EXPECT_FALSE(TextEncoding::fromName(u"IBM037")->cutsAfterLineFeeds()); // EBCDIC
    EXPECT_FALSE(TextEncoding::fromName(u"UTF-32")->cutsAfterLineFeeds());

    // A forced code page is used for a text without a mark, and only there.
    const auto cp1251 = *TextEncoding::fromName(u"windows-1251");
    EXPECT_EQ(TextFileReader::decodeLines("\xC5\xCB", cp1251).toStringList(),
              QStringList{QStringLiteral("\u0415\u041B")});
    EXPECT_EQ(TextFileReader::decodeLines("\xEF\xBB\xBF\xC3\xA4", cp1251).toStringList(),
              QStringList{QStringLiteral("\u00E4")});
    // A broken character (here one cut off at the end) is U+FFFD whatever the code page.
    EXPECT_EQ(
        TextFileReader::decodeLines("a\x82", *TextEncoding::fromName(u"Shift_JIS")).toStringList(),
        QStringList{"a" + kReplacement});
}

TEST(TextFileReader, MissingFileAndDirectoryFailWithThePath) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("none.cbr");
    try {
        TextFileReader::readFile(missing);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), "Cannot open file \"" + QDir::toNativeSeparators(missing) + "\". " +
                                   testsupport::missingReason(testsupport::Missing::File));
    }
    try {
        TextFileReader::readFile(dir.path());
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().startsWith("Cannot open file \"" +
                                           QDir::toNativeSeparators(dir.path()) + "\". "));
    }
}

// What Linux writes: UTF-8 with a mark. Windows writes its ANSI code page
// without one (see the Windows tests).
#if !defined(Q_OS_WIN)
TEST(TextFileWriter, WritesMarkCrLfAndReplacesLoneSurrogates) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.adi");
    LineList text = testsupport::lines({"<EOH>", QString(QChar(0xE4)), QString(QChar(0xD800)), ""});
    TextFileWriter::writeFile(path, text);
    EXPECT_EQ(testsupport::readBytes(path),
              BA("\xEF\xBB\xBF<EOH>\r\n\xC3\xA4\r\n\xEF\xBF\xBD\r\n\r\n"));
    EXPECT_EQ(TextFileWriter::encode(text), testsupport::readBytes(path));

    TextFileWriter::writeFile(path, LineList());
    EXPECT_EQ(testsupport::readBytes(path), BA()); // an empty text: no mark either
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.adi"});
}

// A line longer than the encoder's block goes out in pieces, which must never
// split a surrogate pair: the bytes are those of the whole line.
TEST(TextEncoder, LongLinesInPiecesEncodeAsAWhole) {
    for (int shift = 0; shift < 3; ++shift) {
        QString line(shift, u'a');
        while (line.size() < 3 * TextEncoder::kBlockBytes)
            line += QString::fromUtf16(u"\U0001F4FB\u00E4x") + QChar(0xD800) + u'y';
        QStringEncoder plain(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        EXPECT_EQ(TextFileWriter::encode(testsupport::lines({line})),
                  "\xEF\xBB\xBF" + QByteArray(plain.encode(line)) + "\r\n")
            << "shifted by " << shift;
    }
}
#endif

TEST(TextFileWriter, FailureLeavesTheOldFileAndNoTemporary) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath("plain-file");
    testsupport::writeBytes(blocker, "x");
    const QString impossible = blocker + "/out.adi"; // a file is no folder, even for root
    try {
        TextFileWriter::writeFile(impossible, testsupport::lines({"a"}));
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().startsWith("Cannot create file \"" +
                                           QDir::toNativeSeparators(impossible) + "\". "))
            << f.what();
    }

    const QString good = dir.filePath("good.adi");
    testsupport::writeBytes(good, "old contents");
    {
        TextFileWriter writer(good);
        writer.addLine(u"half a file");
        // destroyed without commit, as when a conversion fails midway
    }
    EXPECT_EQ(testsupport::readBytes(good), BA("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

#ifdef Q_OS_UNIX
// A write the system refuses (here beyond the largest file this process may
// write, the same road as a full disk) is reported with the system's reason,
// as the window's save shows it; the old file stays, no temporary is left.
TEST(TextFileWriter, RefusedWriteNamesTheSystemsReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath("full.adi");
    testsupport::writeBytes(path, "old contents");
    LineList lines;
    for (int i = 0; i < 4000; ++i)
        lines.addLine(u"<OPERATOR:6>N0CALL<CALL:6>XX9ZZZ<QSO_DATE:8>20201104<EOR>");
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 << 10;
    setrlimit(RLIMIT_FSIZE, &small);
    QString message;
    try {
        TextFileWriter::writeFile(path, lines);
    } catch (const Failure& f) {
        message = f.message();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message,
              "Cannot create file \"" + QDir::toNativeSeparators(path) + "\". File too large");
    EXPECT_EQ(testsupport::readBytes(path), BA("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full.adi"});
}
#endif

TEST(TextFileRoundTrip, WhatIsWrittenReadsBackLineForLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.txt");
#if defined(Q_OS_WIN)
    const QString letter = QStringLiteral("\u00E4"); // the test session's ANSI page is 1252
#else
    const QString letter = QString::fromUtf8("\xF0\x9F\x93\xBB");
#endif
    const LineList text = testsupport::lines({"QSO: 14025", "", letter});
    TextFileWriter::writeFile(path, text);
    EXPECT_EQ(TextFileReader::readFile(path), text);
}

} // namespace
