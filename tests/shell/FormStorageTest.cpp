#include "FormStorage.h"
#include "Failure.h"
#include "IniFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using ravenquay::Failure;
using ravenquay::FormStorage;
using ravenquay::IniFile;
using ravenquay::ScreenMetrics;
using testsupport::fixture;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

const ScreenMetrics kScreen{QSize(1920, 1080), 96};

// A window with its store as a member, the way the program's windows hold theirs.
class Form : public QWidget {
public:
    explicit Form(const QString& iniPath) {
        setFixedSize(300, 200);
        move(333, 222); // where "the system" puts it when nothing is restored
        store.setIniFileName(iniPath);
        store.setScreenMetrics(kScreen);
        store.setFailureHandler([list = failures](const Failure& f) { list->append(f.message()); });
    }
    FormStorage store{*this, QStringLiteral("TForm1")};
    // Outlives the window, to see what its destruction reports.
    std::shared_ptr<QStringList> failures = std::make_shared<QStringList>();
};

class Placement : public testing::Test {
protected:
    QString ini() const { return QDir(dir.path()).filePath(QStringLiteral("Ravenquay.ini")); }
    QTemporaryDir dir;
};

TEST_F(Placement, SettingsFileLivesInTheProgramFolder) {
    EXPECT_EQ(FormStorage::settingsPath(QStringLiteral("/opt/rq")), "/opt/rq/Ravenquay.ini");
    EXPECT_EQ(FormStorage::settingsPath(QStringLiteral("/opt/rq/")), "/opt/rq/Ravenquay.ini");
}

// NormPos as Windows writes it: the frame, right and bottom one past its edge.
QByteArray normPos(const QWidget& w) {
    const QRect f = w.frameGeometry();
    return QStringLiteral("%1,%2,%3,%4")
        .arg(f.left())
        .arg(f.top())
        .arg(f.left() + f.width())
        .arg(f.top() + f.height())
        .toLatin1();
}

TEST_F(Placement, CloseWritesEveryKeyInOrderAndTheNextShowComesBackThere) {
    QByteArray frame;
    {
        Form form(ini());
        form.show();
        EXPECT_EQ(form.pos(), QPoint(333, 222)); // no file yet: left where it was
        form.move(100, 50);
        frame = normPos(form);
        form.close();
        EXPECT_TRUE(form.failures->isEmpty());
    }
    EXPECT_TRUE(frame.startsWith("100,50,")) << frame.toStdString();
    EXPECT_EQ(readBytes(ini()), "[TForm1]\r\n"
                                "FormVersion=0\r\n"
                                "Flags=0\r\n"
                                "ShowCmd=1\r\n"
                                "PixelsPerInch=96\r\n"
                                "MinMaxPos(1920x1080)=-1,-1,-1,-1\r\n"
                                "MinMaxPos=-1,-1,-1,-1\r\n"
                                "NormPos(1920x1080)=" +
                                    frame +
                                    "\r\n"
                                    "NormPos=" +
                                    frame +
                                    "\r\n"
                                    "Visible=0\r\n");
    Form again(ini());
    again.show();
    EXPECT_EQ(again.pos(), QPoint(100, 50));
    EXPECT_EQ(again.size(), QSize(300, 200));
}

struct Stored {
    const char* name;
    const char* section; // the file's TForm1 section, without its header
    QPoint expected;     // (333, 222): nothing restored
};

class PlacementRead : public Placement, public testing::WithParamInterface<Stored> {};

TEST_P(PlacementRead, RestoresOnlyWhatApplies) {
    writeBytes(ini(),
               QByteArray("[Other]\r\nNormPos=9,9,9,9\r\n[tform1]\r\n") + GetParam().section);
    Form form(ini());
    form.show();
    EXPECT_EQ(form.pos(), GetParam().expected);
    EXPECT_EQ(form.size(), QSize(300, 200));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlacementRead,
    testing::Values(
        Stored{"SuffixForThisScreenWins",
               "NormPos(1920x1080)=10,20,310,220\r\nNormPos=30,40,330,240\r\n",
               {10, 20}},
        Stored{"OtherScreenFallsBackToPlain",
               "NormPos(1024x768)=5,5,305,205\r\nNormPos=30,40,330,240\r\n",
               {30, 40}},
        Stored{"OtherScreenOnly", "NormPos(1024x768)=5,5,305,205\r\n", {333, 222}},
        Stored{"OtherDotsPerInch", "PixelsPerInch=120\r\nNormPos=30,40,330,240\r\n", {333, 222}},
        Stored{"SameDotsPerInch", "PixelsPerInch=96\r\nNormPos=30,40,330,240\r\n", {30, 40}},
        Stored{"NegativeFormVersion", "FormVersion=-1\r\nNormPos=30,40,330,240\r\n", {333, 222}},
        Stored{"NotANumberReadsAsZero", "NormPos=abc,40,x,y\r\n", {0, 40}},
        Stored{"BlanksAndRepeatedSeparators", "NormPos= 7 ,, 8 \r\n", {7, 8}},
        Stored{"HugeNumberReadsAsZero", "NormPos=99999999999,8\r\n", {0, 8}},
        Stored{"NegativePlace", "NormPos=-20,-5,280,195\r\n", {-20, -5}},
        Stored{"MinMaxPosAloneCountsAsFound", "MinMaxPos=-1,-1,-1,-1\r\n", {0, 0}},
        Stored{"EmptyPositionIsNotFound", "NormPos=\r\n", {333, 222}}),
    [](const testing::TestParamInfo<Stored>& p) { return p.param.name; });

TEST_F(Placement, WindowsWrittenFileIsUsedAndUpdatedInPlace) {
    const QByteArray original = readBytes(fixture("windows-written.ini"));
    writeBytes(ini(), original);
    QByteArray frame;
    {
        Form form(ini());
        form.show();
        EXPECT_EQ(form.pos(), QPoint(412, 237));
        form.move(500, 300);
        frame = normPos(form);
        form.close();
    }
    QByteArray expected = original;
    expected.replace("NormPos(1920x1080)=412,237,1304,608\r\nNormPos=412,237,1304,608\r\n",
                     "NormPos(1920x1080)=" + frame + "\r\nNormPos=" + frame + "\r\n");
    EXPECT_EQ(readBytes(ini()), expected);
}

TEST_F(Placement, NeverShownWritesNothing) {
    { Form form(ini()); }
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(Placement, DestroyedOpenWindowSavesVisible) {
    auto form = std::make_unique<Form>(ini());
    form->show();
    form.reset();
    EXPECT_EQ(IniFile::load(ini()).value(u"TForm1", u"Visible"), "1");
}

TEST_F(Placement, ClosedWindowIsNotSavedAgainWhenDestroyed) {
    auto form = std::make_unique<Form>(ini());
    form->show();
    form->close();
    writeBytes(ini(), "[TForm1]\r\nVisible=0\r\n"); // tells a second save apart
    form.reset();
    EXPECT_EQ(readBytes(ini()), "[TForm1]\r\nVisible=0\r\n");
}

TEST_F(Placement, EveryShowRestoresAndEveryCloseSaves) {
    Form form(ini());
    form.show();
    form.move(40, 60);
    form.close();
    form.move(0, 0);
    form.show();
    EXPECT_EQ(form.pos(), QPoint(40, 60));
    form.move(70, 80);
    form.close();
    EXPECT_EQ(IniFile::load(ini()).value(u"TForm1", u"NormPos").toLatin1(), normPos(form));
}

TEST_F(Placement, UnwritableFileIsReportedAndTheWindowStillCloses) {
    const QString path = QDir(dir.path()).filePath(QStringLiteral("gone/Ravenquay.ini"));
    auto form = std::make_unique<Form>(path);
    form->show();
    form->close();
    EXPECT_FALSE(form->isVisible());
    const auto reported = form->failures;
    EXPECT_EQ(*reported,
              QStringList{QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path)});
    form.reset(); // no second report while it is destroyed
    EXPECT_EQ(reported->size(), 1);
}

TEST_F(Placement, PerUserFolderIsMadeAtTheFirstWrite) {
    // A per-user settings folder does not exist before the first run; a folder
    // that cannot be made (a file stands in the way) is reported as before.
    writeBytes(QDir(dir.path()).filePath(QStringLiteral("file")), "");
    const struct {
        const char* relative;
        bool written;
    } cases[] = {{"config/Ravenquay/Ravenquay.ini", true}, {"file/Ravenquay/Ravenquay.ini", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.relative));
        Form form(path);
        form.store.setIniFileName(path, FormStorage::Folder::MadeAtFirstWrite);
        form.show();
        form.close();
        EXPECT_EQ(QFile::exists(path), c.written);
        EXPECT_EQ(form.failures->isEmpty(), c.written);
    }
}

TEST_F(Placement, WithoutAPathNothingIsReadOrWritten) {
    writeBytes(ini(), "[TForm1]\r\nNormPos=1,2,3,4\r\n");
    Form form(ini());
    form.store.setIniFileName(QString());
    form.show();
    EXPECT_EQ(form.pos(), QPoint(333, 222));
    form.close();
    EXPECT_EQ(readBytes(ini()), "[TForm1]\r\nNormPos=1,2,3,4\r\n");
}

} // namespace
