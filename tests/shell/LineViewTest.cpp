#include "LineView.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using ravenquay::LineList;
using ravenquay::LineView;

namespace {

// A pane with a few lines beside a line edit that can take the focus away.
class LineViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        view = new LineView(&window);
        other = new QLineEdit(&window);
        layout->addWidget(view);
        layout->addWidget(other);
        view->setLines(testsupport::lines({"alpha", "bravo", "charlie", "delta", "echo"}));
        window.resize(300, 240);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
    }

    QPoint rowCentre(int row) const {
        return view->visualRect(view->model()->index(row, 0)).center();
    }
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rowCentre(row));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view, k, modifiers);
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }

    QWidget window;
    LineView* view = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(LineViewTest, ShiftClickSelectsTheLinesBetweenAndCtrlCCopiesThem) {
    click(1);
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedText(), QStringLiteral("bravo\ncharlie\ndelta"));
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QStringLiteral("bravo\ncharlie\ndelta"));
}

TEST_F(LineViewTest, MouseDragSelectsTheLinesItPasses) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    QMouseEvent move(QEvent::MouseMove, rowCentre(2), view->viewport()->mapToGlobal(rowCentre(2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    EXPECT_EQ(view->selectedText(), QStringLiteral("alpha\nbravo\ncharlie"));
}

TEST_F(LineViewTest, KeyboardMovesAndShiftExtends) {
    click(1);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedText(), QStringLiteral("bravo\ncharlie\ndelta"));
    key(Qt::Key_Up);
    EXPECT_EQ(view->selectedText(), QStringLiteral("charlie"));
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->selectedText(), QStringLiteral("echo"));
    key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->selectedText(), QStringLiteral("alpha\nbravo\ncharlie\ndelta\necho"));
    key(Qt::Key_PageDown);
    EXPECT_EQ(view->selectedText(), QStringLiteral("echo"));
}

TEST_F(LineViewTest, CtrlASelectsEverythingAndTheContextMenuCopies) {
    EXPECT_EQ(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction*> menu = view->actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_TRUE(menu[0]->text().startsWith(QStringLiteral("Copy")));
    EXPECT_TRUE(menu[1]->text().startsWith(QStringLiteral("Select All")));
    EXPECT_FALSE(view->copyAction()->isEnabled());

    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(view->copyAction()->isEnabled());
    QGuiApplication::clipboard()->clear();
    view->copyAction()->trigger();
    EXPECT_EQ(clipboard(), QStringLiteral("alpha\nbravo\ncharlie\ndelta\necho"));

    view->clearSelection();
    view->selectAllAction()->trigger();
    EXPECT_EQ(view->selectedText(), clipboard());
}

TEST_F(LineViewTest, SelectionStaysVisibleWhenTheFocusMovesAway) {
    click(2);
    other->setFocus();
    ASSERT_FALSE(view->hasFocus());
    const QImage image = view->viewport()->grab().toImage();
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint inSelection(view->viewport()->width() - 4, rowCentre(2).y());
    EXPECT_EQ(image.pixelColor(inSelection), highlight);
    const QPoint outside(view->viewport()->width() - 4, rowCentre(4).y());
    EXPECT_NE(image.pixelColor(outside), highlight);
}

TEST_F(LineViewTest, LongestLineIsReachedWithTheScrollBarAndTheEndKey) {
    const QString longLine = QString(5000, u'x') + QStringLiteral("END");
    view->setLines(testsupport::lines({"short", longLine, "short"}));
    QCoreApplication::processEvents();
    QScrollBar* bar = view->horizontalScrollBar();
    const QFontMetricsF metrics(view->font());
    const qreal lineWidth =
        metrics.horizontalAdvance(QLatin1Char('M')) * static_cast<qreal>(longLine.size());
    EXPECT_GE(bar->maximum() + view->viewport()->width(), lineWidth);

    click(1);
    key(Qt::Key_End);
    EXPECT_GE(bar->value() + view->viewport()->width(), lineWidth);
    EXPECT_EQ(view->selectedText(), longLine); // End moves along the line, not to the last one
    key(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    // Lines are never wrapped: every line is one row.
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(),
              view->visualRect(view->model()->index(0, 0)).height());

    key(Qt::Key_End);
    view->setLines(testsupport::lines({longLine}));
    EXPECT_EQ(bar->value(), 0); // a new text starts at its first column
}

TEST_F(LineViewTest, ScreenReadersReadTheLines) {
    QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(pane, nullptr);
    EXPECT_GE(pane->childCount(), 5);
    bool found = false;
    for (int i = 0; i < pane->childCount() && !found; ++i)
        found =
            pane->child(i) && pane->child(i)->text(QAccessible::Name) == QStringLiteral("charlie");
    EXPECT_TRUE(found);
}

TEST_F(LineViewTest, ReplacingTheLinesDropsTheSelection) {
    key(Qt::Key_A, Qt::ControlModifier);
    view->setLines(testsupport::lines({"one"}));
    EXPECT_EQ(view->selectedText(), QString());
    view->clear();
    EXPECT_TRUE(view->lines().isEmpty());
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->selectedText(), QString());
}

} // namespace
