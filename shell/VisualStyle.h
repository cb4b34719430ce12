// VisualStyle: a look for every window, a style sheet found by its name.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QApplication;
class QWidget;

namespace ravenquay {

class DialogSeam;

// A look for every window of the program, carried in the program's resources
// as a style sheet "<name>.qss" and looked up by its name (letter case aside).
// It is drawn over the Fusion style, which looks the same on every platform.
class VisualStyle {
  public:
    static constexpr QStringView kCyanNight = u"Cyan Night";

    static std::optional<VisualStyle> find(QStringView name);
    static QStringList names();

    const QString& name() const { return name_; }
    const QString& styleSheet() const { return styleSheet_; }

    // Fusion, the style sheet, and the links' colour into the application's
    // palette: rich text takes the colour of its links from there alone, and
    // style sheets cannot give it. The sheet gives it as the colour of
    // `QLabel#VisualStyleLinks`; without that rule links keep the palette's.
    void applyTo(QApplication& app) const;

    // Applies the named style; when there is none, says so in a box with a
    // Close button and leaves the application's look as it was. Returns whether
    // the style was applied.
    static bool apply(QApplication& app, QStringView name, DialogSeam& dialogs,
                      const QString& caption);
    static QString notFoundMessage(QStringView name);

  private:
    VisualStyle(QString name, QString styleSheet)
        : name_(std::move(name)), styleSheet_(std::move(styleSheet)) {}

    QString name_;
    QString styleSheet_;
};

} // namespace ravenquay
