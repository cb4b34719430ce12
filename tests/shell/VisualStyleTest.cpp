/*
 * Drives the program's looks through the real application object and checks what reaches the
 * widgets, then start-up and the icon. The fixture's tests all work on the same application, so a
 * style sheet set in one would carry into the next if the fixture did not clear it. Message boxes
 * go to a recorder, whose list shows whether a call complained. Scroll bars, a text pane and a
 * button are polished by hand, since they are never shown and a style sheet takes effect on a
 * widget only then.
 */
#include "VisualStyle.h"
#include "DialogSeam.h"
#include "NumberFormat.h"
#include "ShellResources.h"
#include "StartUp.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

using namespace ravenquay;

namespace {

// Records the boxes asked for; no other dialog is expected here.
class BoxRecorder final : public DialogSeam {
public:
    QString openFileName(QWidget*, FileRequest&) override { return {}; }
    QString saveFileName(QWidget*, FileRequest&) override { return {}; }
    void errorBox(QWidget*, const QString& caption, const QString& text) override {
        // One string holds kind, caption and text, so a single list comparison checks wording,
        // number and order of boxes.
        boxes.append(QStringLiteral("error|") + caption + u'|' + text);
    }
    void closeBox(QWidget*, const QString& caption, const QString& text) override {
        boxes.append(QStringLiteral("close|") + caption + u'|' + text);
    }
    void execModal(QDialog*) override {}
    QStringList boxes;
};

// At file scope because a Qt message handler is a plain function pointer and cannot carry an
// object.
QStringList parseWarnings;

void collectWarnings(QtMsgType, const QMessageLogContext&, const QString& message) {
    parseWarnings.append(message);
}

class Style : public testing::Test {
protected:
    Style() : app(*qobject_cast<QApplication*>(QCoreApplication::instance())) {}
    ~Style() override { app.setStyleSheet(QString()); }
    QApplication& app;
    BoxRecorder dialogs;
};

class ScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    // Needs a subclass, as initStyleOption is protected in QScrollBar. The result is in the bar's
    // own coordinates, so it can be compared with rect().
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
        bar.setPageStep(20);
        // In strict proportion the handle would get 248 * 20 / 1000020, about 0.005 pixels, so
        // only a minimum length can meet the check for 20.
        bar.resize(orientation == Qt::Vertical ? QSize(16, 248) : QSize(426, 16));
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
    // The name is in lower case here and capitalised above, so this also needs the lookup to
    // ignore case.
    EXPECT_EQ(app.styleSheet(), VisualStyle::find(u"cyan night")->styleSheet());

    // Qt only warns about a style sheet it cannot parse, when a widget is polished.
    parseWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    QPlainTextEdit pane;
    QPushButton button;
    pane.ensurePolished();
    button.ensurePolished();
    // Put back before the checks, so that later messages reach the usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(parseWarnings.isEmpty()) << parseWarnings.join(u'\n').toStdString();
    // A sheet can parse and still match nothing; a changed base colour shows that a rule reached
    // the pane.
    EXPECT_NE(pane.palette().color(QPalette::Base),
              QApplication::style()->standardPalette().color(QPalette::Base));
}

TEST_F(Style, UnknownNameShowsACloseBoxAndKeepsTheDefaultLook) {
    const QStyle* styleBefore = app.style();
    EXPECT_FALSE(VisualStyle::apply(app, u"Amber Dawn", dialogs, QStringLiteral("Ravenquay")));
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
    // QIcon may return a smaller pixmap than asked for but does not enlarge one, so this needs an
    // image of at least 64 pixels.
    EXPECT_EQ(icon.pixmap(64, 64).size(), QSize(64, 64));
}

} // namespace
