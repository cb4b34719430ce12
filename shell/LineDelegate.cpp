// LineDelegate: the visible characters of a row laid out on the font's grid and painted.
#include "LineDelegate.h"

#include "LineListModel.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ravenquay {

LineDelegate::LineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void LineDelegate::setFont(const QFont& font) {
    const QFontMetricsF metrics(font);
    charWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    lineHeight_ = static_cast<int>(std::ceil(metrics.height()));
    ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
}

void LineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const auto* model = qobject_cast<const LineListModel*>(index.model());
    if (!model || index.row() >= model->lines().size())
        return;
    const QStringView line = model->lines().at(index.row());

    // A text pane shows its selection whether or not it has the focus.
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Active, QPalette::Highlight));

    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int visibleRight = view ? view->viewport()->width() : option.rect.right();
    const qreal left = option.rect.x() + kMargin;
    // One column more on each side, so glyphs cut by the edges are still drawn.
    const qsizetype first = std::clamp<qsizetype>(
        static_cast<qsizetype>(std::floor(-left / charWidth_)) - 1, 0, line.size());
    const qsizetype last = std::clamp<qsizetype>(
        static_cast<qsizetype>(std::ceil((visibleRight - left) / charWidth_)) + 1, first,
        line.size());
    if (last > first) {
        painter->setFont(option.font);
        painter->setPen(selected ? option.palette.color(QPalette::Active, QPalette::HighlightedText)
                                 : option.palette.color(QPalette::Text));
        painter->drawText(
            QPointF(left + static_cast<qreal>(first) * charWidth_, option.rect.y() + ascent_),
            line.sliced(first, last - first).toString());
    }

    if (option.state & QStyle::State_HasFocus && view && view->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(view);
        focus.rect = option.rect;
        focus.rect.setLeft(std::max(focus.rect.left(), 0));
        focus.rect.setRight(std::min(focus.rect.right(), visibleRight - 1));
        focus.backgroundColor =
            option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
    }
}

QSize LineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* model = qobject_cast<const LineListModel*>(index.model());
    const qsizetype longest = model ? model->lines().maxLineLength() : 0;
    // Every row is as wide as the longest line, so the horizontal scroll bar
    // reaches its end from any row.
    const qreal width = 2 * kMargin + static_cast<qreal>(longest) * charWidth_;
    const qreal limit = std::numeric_limits<int>::max() / 2;
    return QSize(static_cast<int>(std::ceil(std::min(width, limit))), lineHeight_);
}

} // namespace ravenquay
