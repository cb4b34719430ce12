#include "GradientPanel.h"
#include "Info.h"
#include "IniFile.h"
#include "RaisedLabel.h"
#include "VisualStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ravenquay;

namespace {

class InfoWindow : public testing::Test {
  protected:
    InfoWindow() : info(dir.path()) {
        info.FormStorage1.setScreenMetrics(ScreenMetrics{QSize(1920, 1080), 96});
    }
    QString ini() const { return QDir(dir.path()).filePath(QStringLiteral("Ravenquay.ini")); }

    QTemporaryDir dir;
    TfrmInfo info;
};

TEST_F(InfoWindow, LayoutAndLook) {
    EXPECT_EQ(info.windowTitle(), "Info");
    EXPECT_EQ(info.size(), QSize(416, 159));
    EXPECT_EQ(info.minimumSize(), info.maximumSize());
    const Qt::WindowFlags flags = info.windowFlags();
    EXPECT_TRUE(flags.testFlags(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(info.font().pixelSize(), 11);

    EXPECT_EQ(info.RzPanel1->geometry(), QRect(0, 0, 416, 159));
    EXPECT_EQ(info.RzLabel1->geometry(), QRect(72, 24, 263, 100));
    EXPECT_TRUE(info.RzLabel1->font().bold());
    EXPECT_EQ(info.RzLabel1->font().pixelSize(), 21);
    EXPECT_EQ(info.RzLabel1->textColor(), QColor(0, 0, 0x80));
    EXPECT_TRUE(info.RzLabel1->wordWrap());
    EXPECT_TRUE(info.RzLabel1->alignment() & Qt::AlignHCenter);

    const QStringList lines = TfrmInfo::infoText().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(u"@example.org"));
    // Both lines fit the label's box once wrapped.
    const QRect needed =
        QFontMetrics(info.RzLabel1->font())
            .boundingRect(QRect(0, 0, 263, 1000), Qt::TextWordWrap | Qt::AlignHCenter,
                          TfrmInfo::infoText());
    EXPECT_LE(needed.width(), 263);
    EXPECT_LE(needed.height(), 100);
}

TEST_F(InfoWindow, PaintsItsGradientAndRaisedTextUnderTheProgramStyle) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    const QString before = app->styleSheet();
    VisualStyle::find(VisualStyle::kCyanNight)->applyTo(*app);
    const QImage image = info.grab().toImage();
    app->setStyleSheet(before);

    // Silver at the top, gray at the bottom, outside the label.
    EXPECT_LE(std::abs(image.pixelColor(2, 0).red() - 0xC0), 2);
    EXPECT_LE(std::abs(image.pixelColor(2, 158).red() - 0x80), 2);
    EXPECT_EQ(image.pixelColor(2, 80).red(), image.pixelColor(2, 80).blue()); // gray, not cyan
    bool navy = false, light = false;
    for (int y = 24; y < 124; ++y)
        for (int x = 72; x < 335; ++x) {
            const QColor c = image.pixelColor(x, y);
            navy = navy || c == QColor(0, 0, 0x80);
            light = light || c == QColor(Qt::white);
        }
    EXPECT_TRUE(navy);
    EXPECT_TRUE(light); // the raised edge
}

TEST_F(InfoWindow, SharesTheSettingsFileAndKeepsItsOwnSection) {
    EXPECT_EQ(info.FormStorage1.iniFileName(), ini());
    EXPECT_EQ(info.FormStorage1.section(), "TfrmInfo");
    EXPECT_FALSE(QFile::exists(ini())); // created hidden: nothing written

    // Closed with Escape (reject), then opened again: back at its place.
    info.show();
    info.move(120, 80);
    const QRect frame = info.frameGeometry();
    info.reject();
    EXPECT_EQ(IniFile::load(ini()).value(u"TfrmInfo", u"NormPos"),
              QStringLiteral("120,80,%1,%2").arg(120 + frame.width()).arg(80 + frame.height()));
    info.move(0, 0);
    info.show();
    EXPECT_EQ(info.pos(), QPoint(120, 80));
    info.close(); // the close button
    EXPECT_EQ(IniFile::load(ini()).value(u"TfrmInfo", u"Visible"), "0");
    EXPECT_FALSE(IniFile::load(ini()).hasSection(u"TForm1"));
}

} // namespace
