// StartUp: the program's start, between the application object and the first window.
#pragma once

#include "VisualStyle.h"

#include <QString>
#include <QStringView>

class QApplication;

namespace ravenquay {

class DialogSeam;

// The program's start, between the application object and the first window:
//
//   QApplication app(argc, argv);
//   StartUp::prepare(app, dialogs, applicationTitle);
//   const QString folder = QCoreApplication::applicationDirPath(); // once, passed on
//   ... create Form1 and frmInfo with folder, show Form1, app.exec()
//
// prepare() fixes "." as decimal separator (it must follow the application
// object, see NumberFormat), gives every window the program icon and applies
// the visual style; a missing style is reported in a box with a Close button
// (caption: the application title) and the default look stays.
class StartUp {
  public:
    static void prepare(QApplication& app, DialogSeam& dialogs, const QString& caption,
                        QStringView styleName = VisualStyle::kCyanNight);
};

} // namespace ravenquay
