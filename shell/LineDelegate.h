// LineDelegate: paints the rows of a LineView, only what the viewport shows.
#pragma once

#include <QStyledItemDelegate>

namespace ravenquay {

// Paints the rows of a LineView: only the characters that fall inside the
// viewport are laid out, so a line of any length costs one screen width.
// Columns are placed on a fixed-pitch grid of the view's font.
class LineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit LineDelegate(QObject* parent = nullptr);

    // Takes the metrics of the font the rows are painted in.
    void setFont(const QFont& font);

    qreal charWidth() const noexcept { return charWidth_; }
    int lineHeight() const noexcept { return lineHeight_; }
    // Space between the pane's edge and the first character.
    static constexpr int kMargin = 2;

    // The x of column, counted from the row's left edge.
    qreal columnX(qsizetype column) const {
        return kMargin + static_cast<qreal>(column) * charWidth_;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    qreal charWidth_ = 8;
    int lineHeight_ = 14;
    int ascent_ = 11;
};

} // namespace ravenquay
