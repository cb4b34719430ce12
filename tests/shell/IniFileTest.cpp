#include "IniFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ravenquay::IniFile;
using testsupport::fixture;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

IniFile parse(const char* text) {
    return IniFile::fromBytes(QByteArray(text));
}

TEST(IniFile, WindowsWrittenFileIsReadAndUpdatedInPlace) {
    const QByteArray original = readBytes(fixture("windows-written.ini"));
    IniFile ini = IniFile::fromBytes(original);

    EXPECT_EQ(ini.value(u"tform1", u"normpos"), "412,237,1304,608");
    EXPECT_EQ(ini.value(u"TfrmInfo", u"NormPos(1920x1080)"), "750,400,1172,588");
    EXPECT_EQ(ini.value(u"Recent", u"LastLog"), QStringLiteral("C:\\Logs\\Z\u00fcrich.cbr"));

    ini.setValue(u"TForm1", u"NORMPOS", u"10,20,30,40");
    ini.setValue(u"TForm1", u"Extra", u"x");
    ini.setValue(u"Other", u"Key", u"(1)");

    QByteArray expected = original;
    expected.replace("NormPos=412,237,1304,608\r\nVisible=0\r\n",
                     "NormPos=10,20,30,40\r\nVisible=0\r\nExtra=x\r\n");
    expected += "\r\n[Other]\r\nKey=(1)\r\n";
    EXPECT_EQ(ini.toBytes(), expected);
}

struct Lookup {
    const char* name;
    const char* text;
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected; // nullptr: not found
};

class IniFileLookup : public testing::TestWithParam<Lookup> {};

TEST_P(IniFileLookup, FollowsTheProfileRules) {
    const Lookup& c = GetParam();
    const IniFile ini = parse(c.text);
    EXPECT_EQ(ini.contains(c.section, c.key), c.expected != nullptr);
    EXPECT_EQ(ini.value(c.section, c.key, QStringLiteral("<none>")),
              c.expected ? QString::fromUtf16(c.expected) : QStringLiteral("<none>"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniFileLookup,
    testing::Values(Lookup{"LetterCaseAside", "[TForm1]\nNormPos=1,2,3,4\n", u"tform1", u"NORMPOS",
                           u"1,2,3,4"},
                    Lookup{"BlanksAroundNamesAndValues", "  [ TForm1 ]  \n  NormPos  =  1, 2 \t\n",
                           u"TForm1", u"NormPos", u"1, 2"},
                    Lookup{"FirstOfRepeatedKeysAndSections",
                           "[A]\nk=first\nk=second\n[A]\nk=third\n", u"A", u"k", u"first"},
                    Lookup{"DoubleQuotesRemoved", "[A]\nk=\"quoted\"\n", u"A", u"k", u"quoted"},
                    Lookup{"SingleQuotesRemoved", "[A]\nk='x'\n", u"A", u"k", u"x"},
                    Lookup{"HalfQuoteKept", "[A]\nk=\"half\n", u"A", u"k", u"\"half"},
                    Lookup{"EqualsInTheValue", "[A]\nk=a=b\n", u"A", u"k", u"a=b"},
                    Lookup{"EmptyValue", "[A]\nk=\n", u"A", u"k", u""},
                    Lookup{"CommentAndLineWithoutEquals", "[A]\n;k=1\nk\n", u"A", u"k", nullptr},
                    Lookup{"KeyBeforeAnySection", "k=1\n[A]\n", u"A", u"k", nullptr},
                    Lookup{"KeyOfAnotherSection", "[A]\n[B]\nk=1\n", u"A", u"k", nullptr},
                    Lookup{"LoneCarriageReturns", "[A]\rk=cr\r", u"A", u"k", u"cr"},
                    Lookup{"EmptyFile", "", u"A", u"k", nullptr}),
    [](const testing::TestParamInfo<Lookup>& p) { return p.param.name; });

TEST(IniFile, NewFileUsesCrLfAndSeparatesSections) {
    IniFile ini;
    ini.setValue(u"TForm1", u"NormPos(1920x1080)", u"1,2,3,4");
    ini.setValue(u"TfrmInfo", u"Visible", u"0");
    ini.setValue(u"TForm1", u"Visible", u"1");
    EXPECT_EQ(ini.toBytes(), QByteArray("[TForm1]\r\nNormPos(1920x1080)=1,2,3,4\r\nVisible=1\r\n"
                                        "\r\n[TfrmInfo]\r\nVisible=0\r\n"));
}

TEST(IniFile, KeepsLineBreaksCommentsAndKeySpellingOfTheFile) {
    IniFile ini = parse("# top\n[a]\n; note\nKey = old \n\n[b]\nx=1");
    ini.setValue(u"A", u"key", u"new");
    ini.setValue(u"A", u"added", u"2");
    ini.setValue(u"B", u"y", u"3");
    EXPECT_EQ(ini.toBytes(), QByteArray("# top\n[a]\n; note\nKey=new\nadded=2\n\n[b]\nx=1\ny=3\n"));
}

QByteArray utf16le(const char16_t* text) {
    return QByteArray("\xFF\xFE", 2) +
           QStringEncoder(QStringConverter::Utf16LE).encode(QString::fromUtf16(text));
}

TEST(IniFile, KeepsTheEncodingOfTheFile) {
    IniFile wide = IniFile::fromBytes(utf16le(u"[A]\r\nk=\u00e9\r\n"));
    EXPECT_EQ(wide.value(u"a", u"K"), QStringLiteral("\u00e9"));
    wide.setValue(u"A", u"k", u"2");
    EXPECT_EQ(wide.toBytes(), utf16le(u"[A]\r\nk=2\r\n"));

    IniFile marked = parse("\xEF\xBB\xBF[A]\nk=\xC3\xA9\n");
    EXPECT_EQ(marked.value(u"A", u"k"), QStringLiteral("\u00e9"));
    marked.setValue(u"A", u"j", u"1");
    EXPECT_EQ(marked.toBytes(), QByteArray("\xEF\xBB\xBF[A]\nk=\xC3\xA9\nj=1\n"));
}

class IniFileOnDisk : public testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

TEST_F(IniFileOnDisk, SavesAndLoadsBack) {
    IniFile ini;
    ini.setValue(u"TForm1", u"NormPos", u"1,2,3,4");
    QString error;
    ASSERT_TRUE(ini.save(path("Ravenquay.ini"), &error)) << error.toStdString();
    EXPECT_EQ(IniFile::load(path("Ravenquay.ini")).value(u"TForm1", u"NormPos"), "1,2,3,4");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Ravenquay.ini"});
}

TEST_F(IniFileOnDisk, MissingFileLoadsEmpty) {
    const IniFile ini = IniFile::load(path("absent.ini"));
    EXPECT_FALSE(ini.readFailed());
    EXPECT_TRUE(ini.toBytes().isEmpty());
}

TEST_F(IniFileOnDisk, WriteFailuresAreReportedAndLeaveTheFileAlone) {
    IniFile ini;
    ini.setValue(u"A", u"k", u"1");
    QString error;
    EXPECT_FALSE(ini.save(path("no-such-folder/Ravenquay.ini"), &error));
    EXPECT_FALSE(error.isEmpty());

    // Read-only by its permission bits, which even root's writes respect here.
    writeBytes(path("ro.ini"), "[A]\r\nk=0\r\n");
    QFile::setPermissions(path("ro.ini"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_FALSE(ini.save(path("ro.ini")));
    EXPECT_EQ(readBytes(path("ro.ini")), "[A]\r\nk=0\r\n");

    // A file that cannot be read must not be replaced by what little we know.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    IniFile unreadable = IniFile::load(path("folder.ini"));
    EXPECT_TRUE(unreadable.readFailed());
    unreadable.setValue(u"A", u"k", u"1");
    EXPECT_FALSE(unreadable.save(path("folder.ini")));
}

} // namespace
