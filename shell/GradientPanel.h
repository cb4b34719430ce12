// GradientPanel: a borderless panel painted as a vertical gradient.
#pragma once

#include <QColor>
#include <QWidget>

namespace ravenquay {

// A borderless panel painted as a vertical gradient, top colour to bottom colour.
// It paints itself whatever the application's style sheet says.
class GradientPanel : public QWidget {
    Q_OBJECT
  public:
    explicit GradientPanel(QWidget* parent = nullptr);

    void setColors(const QColor& top, const QColor& bottom);
    QColor topColor() const { return top_; }
    QColor bottomColor() const { return bottom_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor top_{0xC0, 0xC0, 0xC0};    // silver
    QColor bottom_{0x80, 0x80, 0x80}; // gray
};

} // namespace ravenquay
