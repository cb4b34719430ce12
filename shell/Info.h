// Info: the Info window, who made the program and where to ask for help.
#pragma once

#include "FormStorage.h"

#include <QDialog>
#include <QString>

namespace ravenquay {

class GradientPanel;
class RaisedLabel;

// The Info window: who made the program and where to ask for help. Created once,
// hidden, at start-up and shown modally from the main window's Info menu entry.
class TfrmInfo : public QDialog {
    Q_OBJECT
  public:
    // programFolder is the executable's folder; the settings file, shared with
    // the main window, is where FileLocations puts it.
    explicit TfrmInfo(QString programFolder, QWidget* parent = nullptr);

    static constexpr int kClientWidth = 416;
    static constexpr int kClientHeight = 159;

    // The two lines the window shows.
    static QString infoText();

    GradientPanel* RzPanel1;
    RaisedLabel* RzLabel1;
    FormStorage FormStorage1;

    void FormCreate(QObject* sender);

  private:
    QString programFolder_;
};

} // namespace ravenquay
