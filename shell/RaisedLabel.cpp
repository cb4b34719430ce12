// RaisedLabel: the light, dark and plain copies of the text painted in turn.
#include "RaisedLabel.h"

#include <QPainter>

namespace ravenquay {

RaisedLabel::RaisedLabel(QWidget* parent) : QWidget(parent) {}

void RaisedLabel::setText(const QString& text) {
    text_ = text;
    update();
}

void RaisedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void RaisedLabel::setWordWrap(bool on) {
    wordWrap_ = on;
    update();
}

void RaisedLabel::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

void RaisedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const int flags = static_cast<int>(alignment_) | (wordWrap_ ? Qt::TextWordWrap : 0);
    const QRect area = contentsRect();
    painter.setPen(highlight_);
    painter.drawText(area.translated(-1, -1), flags, text_);
    painter.setPen(shadow_);
    painter.drawText(area.translated(1, 1), flags, text_);
    painter.setPen(textColor_);
    painter.drawText(area, flags, text_);
}

} // namespace ravenquay
