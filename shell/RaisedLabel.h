// RaisedLabel: text that stands out of its background.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace ravenquay {

// Text that stands out of its background: a light copy up and left, a dark copy
// down and right, the text itself on top. The background shows through; colours
// are the label's own, so a style sheet does not repaint it.
class RaisedLabel : public QWidget {
    Q_OBJECT
  public:
    explicit RaisedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }
    void setWordWrap(bool on);
    bool wordWrap() const { return wordWrap_; }

    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    QColor highlightColor() const { return highlight_; }
    QColor shadowColor() const { return shadow_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap_ = false;
    QColor textColor_{Qt::black};
    QColor highlight_{Qt::white};
    QColor shadow_{0x80, 0x80, 0x80};
};

} // namespace ravenquay
