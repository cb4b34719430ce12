/*
 * Checks the application-wide look: that a style found by name reaches the widgets, stays usable
 * and readable, and that an unknown name changes nothing. Tests pass the QApplication and a
 * recording dialog seam to the code under test, then examine the style sheet, palettes, geometry
 * or painted pixels. Style sheet and palette belong to the whole process, so the fixture puts both
 * back after each test. A QApplication must exist before the fixture is built.
 */
#include "VisualStyle.h"
#include "DialogSeam.h"
#include "NumberFormat.h"
#include "ShellResources.h"
#include "StartUp.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ravenquay;

namespace {

// Records the boxes asked for; no other dialog is expected here.
class BoxRecorder final : public DialogSeam {
public:
    QString openFileName(QWidget*, FileRequest&) override { return {}; }
    QString saveFileName(QWidget*, FileRequest&) override { return {}; }
    // The prefix keeps the kind of box in the recorded string, so one comparison checks kind,
    // caption and text together.
    void errorBox(QWidget*, const QString& caption, const QString& text) override {
        boxes.append(QStringLiteral("error|") + caption + u'|' + text);
    }
    void closeBox(QWidget*, const QString& caption, const QString& text) override {
        boxes.append(QStringLiteral("close|") + caption + u'|' + text);
    }
    void execModal(QDialog*) override {}
    QStringList boxes;
};

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList parseWarnings;

void collectWarnings(QtMsgType, const QMessageLogContext&, const QString& message) {
    parseWarnings.append(message);
}

class Style : public testing::Test {
protected:
    Style() : app(*qobject_cast<QApplication*>(QCoreApplication::instance())) {}
    ~Style() override {
        // Without this reset the sheet would carry over into the next test, and the one that
        // expects an empty sheet would depend on the order of the run.
        app.setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }
    QApplication& app;
    BoxRecorder dialogs;
};

// Subclassed because initStyleOption is protected; the style needs that option to work out where
// the handle lies.
class ScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QRect handle() {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       this);
    }
};

// A million lines in a pane of twenty: the handle keeps a length that can be
// seen and dragged.
TEST_F(Style, ScrollBarHandleKeepsItsLengthOverHugeRanges) {
    ASSERT_TRUE(VisualStyle::apply(app, u"Cyan Night", dialogs, QStringLiteral("Ravenquay")));
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        ScrollBar bar(orientation);
        bar.setRange(0, 1000000);
        // In proportion, the handle would get 20 / 1000020 of the groove, far less than one pixel
        // of 248, so only a minimum length can satisfy the check below.
        bar.setPageStep(20);
        bar.resize(orientation == Qt::Vertical ? QSize(16, 248) : QSize(426, 16));
        // The bar is never shown, so it must be polished by hand for the style sheet to take
        // effect before measuring.
        bar.ensurePolished();
        const QRect handle = bar.handle();
        EXPECT_GE(orientation == Qt::Vertical ? handle.height() : handle.width(), 20)
            << "orientation " << orientation;
        bar.setValue(bar.maximum()); // still inside the bar at the end
        EXPECT_TRUE(bar.rect().contains(bar.handle())) << "orientation " << orientation;
    }
}

TEST_F(Style, CyanNightIsFoundAndAppliedToAllWindows) {
    EXPECT_TRUE(VisualStyle::apply(app, u"Cyan Night", dialogs, QStringLiteral("Ravenquay")));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    // Looked up in lower case on purpose: the name must match whatever its case.
    EXPECT_EQ(app.styleSheet(), VisualStyle::find(u"cyan night")->styleSheet());

    // Qt only warns about a style sheet it cannot parse, when a widget is polished.
    parseWarnings.clear();
    // The handler is process-wide and takes messages of every type, so it is installed just around
    // the polishing and the previous one is put back before the checks.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    QPlainTextEdit pane;
    QPushButton button;
    pane.ensurePolished();
    button.ensurePolished();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(parseWarnings.isEmpty()) << parseWarnings.join(u'\n').toStdString();
    EXPECT_NE(pane.palette().color(QPalette::Base),
              QApplication::style()->standardPalette().color(QPalette::Base));
}

// The contrast ratio of two colours, from 1 to 21, as WCAG works it out.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            // Turns an sRGB channel from 0 to 1 into linear light: 0.5 becomes about 0.21.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Larger over smaller, so the order of the arguments does not matter: black and white give
    // 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The counts beside Converting are links: on the dark window they must be
// drawn in a colour that can be read (WCAG AA: 4.5:1), not the palette's blue.
TEST_F(Style, LinksAreReadableOnTheWindow) {
    ASSERT_TRUE(VisualStyle::apply(app, u"Cyan Night", dialogs, QStringLiteral("Ravenquay")));
    QMainWindow window;
    auto* label = new QLabel(&window);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"findings\">MMMMMMMM</a>"));
    window.setCentralWidget(label);
    window.resize(200, 40);
    window.ensurePolished();
    label->ensurePolished();
    const QColor background = window.palette().color(QPalette::Window);
    const QColor link = label->palette().color(QPalette::Link);
    EXPECT_GE(contrast(link, background), 4.5)
        << link.name().toStdString() << " on " << background.name().toStdString();

    // And so it is painted: the text's own pixels are the link colour.
    const QImage image = window.grab().toImage();
    // Counts exact matches only; edge pixels blended with the background by antialiasing do not
    // count.
    qint64 linkPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            linkPixels += QColor(image.pixel(x, y)) == link;
    EXPECT_GT(linkPixels, 10) << "no pixel of " << link.name().toStdString();
}

TEST_F(Style, UnknownNameShowsACloseBoxAndKeepsTheDefaultLook) {
    // Taken before the call, so that a replaced style object shows up as a different pointer.
    const QStyle* styleBefore = app.style();
    EXPECT_FALSE(VisualStyle::apply(app, u"Amber Dawn", dialogs, QStringLiteral("Ravenquay")));
    // Comparing the whole list also proves that exactly one box was shown.
    EXPECT_EQ(dialogs.boxes, QStringList{"close|Ravenquay|Style 'Amber Dawn' not found"});
    EXPECT_TRUE(app.styleSheet().isEmpty());
    EXPECT_EQ(app.style(), styleBefore);
}

TEST_F(Style, StartUpPreparesNumbersIconAndLook) {
    StartUp::prepare(app, dialogs, QStringLiteral("Ravenquay"));
    EXPECT_TRUE(NumberFormat::usesDecimalPoint());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(app.styleSheet().isEmpty());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST(ProgramResources, CarryTheIcon) {
    const QIcon icon = ShellResources::programIcon();
    ASSERT_FALSE(icon.isNull());
    // QIcon may return a smaller pixmap than asked for but does not scale up, so the full size
    // shows that a large enough image is there.
    EXPECT_EQ(icon.pixmap(64, 64).size(), QSize(64, 64));
}

} // namespace
