// LineView: a read-only text pane over a LineList that costs only the visible lines.
#pragma once

#include "LineList.h"

#include <QListView>

class QAction;

namespace ravenquay {

class LineDelegate;
class LineListModel;

// A read-only text pane over a LineList, one row a line, that costs only the
// visible lines to show: a million-line log scrolls like a short one. Lines are
// not wrapped; both scroll bars are always there. Whole lines are selected with
// the mouse (drag, Shift+click) or the keyboard (arrows, Page Up/Down,
// Ctrl+Home/End, Shift to extend); Left/Right and Home/End move along the line.
// Ctrl+C and the context menu copy the selected lines, Ctrl+A selects them all.
class LineView final : public QListView {
    Q_OBJECT
public:
    explicit LineView(QWidget* parent = nullptr);

    const LineList& lines() const noexcept;
    void setLines(LineList lines);
    void clear();

    // The selected lines in order, joined by line feeds.
    QString selectedText() const;

    // Selects line row (from 0) alone, makes it the current line and scrolls
    // it into the middle of the pane, shown from its first column. A row that
    // is not there changes nothing.
    void selectLine(qsizetype row);

    QAction* copyAction() const noexcept { return copyAction_; }
    QAction* selectAllAction() const noexcept { return selectAllAction_; }

    // Typing does not jump to matching lines: this is a text, not a list.
    void keyboardSearch(const QString& search) override;

public Q_SLOTS:
    void copy();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scrollToColumn(qsizetype column);
    void showFromTheStart();
    void updateMetrics();

    LineListModel* model_;
    LineDelegate* delegate_;
    QAction* copyAction_;
    QAction* selectAllAction_;
};

} // namespace ravenquay
