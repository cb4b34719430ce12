// LineView: scrolling, the selection of whole lines and the copy of them.
#include "LineView.h"

#include "LineDelegate.h"
#include "LineListModel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ravenquay {

namespace {

// The shortcut shown beside a context-menu entry; the keys themselves are
// handled by the view, so the two panes never compete for one shortcut.
QString withShortcut(const QString& text, QKeySequence::StandardKey key) {
    const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
    return keys.isEmpty() ? text : text + u'\t' + keys;
}

} // namespace

LineView::LineView(QWidget* parent)
    : QListView(parent), model_(new LineListModel(this)), delegate_(new LineDelegate(this)),
      copyAction_(new QAction(withShortcut(QStringLiteral("Copy"), QKeySequence::Copy), this)),
      selectAllAction_(
          new QAction(withShortcut(QStringLiteral("Select All"), QKeySequence::SelectAll), this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setTabKeyNavigation(false);
    setDragEnabled(false);

    // The selection keeps its colour when the pane loses the focus.
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setBrush(QPalette::Inactive, role, colours.brush(QPalette::Active, role));
    setPalette(colours);

    copyAction_->setObjectName(QStringLiteral("copyAction"));
    selectAllAction_->setObjectName(QStringLiteral("selectAllAction"));
    connect(copyAction_, &QAction::triggered, this, &LineView::copy);
    connect(selectAllAction_, &QAction::triggered, this, &LineView::selectAll);
    addAction(copyAction_);
    addAction(selectAllAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { copyAction_->setEnabled(selectionModel()->hasSelection()); });
    copyAction_->setEnabled(false);

    updateMetrics();
}

const LineList& LineView::lines() const noexcept {
    return model_->lines();
}

void LineView::setLines(LineList lines) {
    model_->setLines(std::move(lines));
    showFromTheStart();
}

void LineView::clear() {
    model_->clear();
    showFromTheStart();
}

void LineView::showFromTheStart() {
    // A new text is shown from its first column, wherever the old one was left.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    copyAction_->setEnabled(false);
}

QString LineView::selectedText() const {
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.isValid())
            ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());

    // Rows in order, each once, though ranges may overlap.
    std::vector<std::pair<int, int>> rows;
    for (const auto& [top, bottom] : ranges) {
        if (!rows.empty() && top <= rows.back().second + 1)
            rows.back().second = std::max(rows.back().second, bottom);
        else
            rows.emplace_back(top, bottom);
    }

    const LineList& text = lines();
    qsizetype size = 0;
    for (const auto& [top, bottom] : rows)
        for (int row = top; row <= bottom; ++row)
            size += text.at(row).size() + 1;
    QString out;
    out.reserve(size);
    for (const auto& [top, bottom] : rows) {
        for (int row = top; row <= bottom; ++row) {
            out.append(text.at(row));
            out.append(u'\n');
        }
    }
    out.chop(1);
    return out;
}

void LineView::selectLine(qsizetype row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(static_cast<int>(row), 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    horizontalScrollBar()->setValue(0);
}

void LineView::copy() {
    if (!selectionModel()->hasSelection())
        return;
    QGuiApplication::clipboard()->setText(selectedText());
}

void LineView::keyboardSearch(const QString&) {}

void LineView::scrollToColumn(qsizetype column) {
    QScrollBar* bar = horizontalScrollBar();
    const qreal x = delegate_->columnX(column);
    if (x < bar->value())
        bar->setValue(static_cast<int>(std::floor(x - LineDelegate::kMargin)));
    else if (x + delegate_->charWidth() > bar->value() + viewport()->width())
        bar->setValue(static_cast<int>(std::ceil(x + delegate_->charWidth())) -
                      viewport()->width() + LineDelegate::kMargin);
}

void LineView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return event->accept();
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return event->accept();
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier);
    const bool ctrl = mods & Qt::ControlModifier;
    QScrollBar* bar = horizontalScrollBar();
    const int step = std::max(1, static_cast<int>(std::lround(delegate_->charWidth())));
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (ctrl)
            bar->setValue(event->key() == Qt::Key_Left ? bar->minimum() : bar->maximum());
        else
            bar->setValue(bar->value() + (event->key() == Qt::Key_Left ? -step : step));
        return event->accept();
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!ctrl) {
            // Along the current line, as in a text pane.
            const QModelIndex current = currentIndex();
            if (event->key() == Qt::Key_Home)
                bar->setValue(bar->minimum());
            else
                scrollToColumn(current.isValid() ? lines().at(current.row()).size() : 0);
            return event->accept();
        }
        {
            // Ctrl+Home/End go to the first or last line; without Ctrl the view
            // would take the key as a plain Home/End, which is what it needs.
            QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier,
                            event->text(), event->isAutoRepeat(),
                            static_cast<quint16>(event->count()));
            QListView::keyPressEvent(&plain);
            event->setAccepted(plain.isAccepted());
        }
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void LineView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMetrics();
}

void LineView::updateMetrics() {
    delegate_->setFont(font());
    horizontalScrollBar()->setSingleStep(
        std::max(1, static_cast<int>(std::lround(delegate_->charWidth()))));
    // The rows are measured again with the new font.
    scheduleDelayedItemsLayout();
}

} // namespace ravenquay
