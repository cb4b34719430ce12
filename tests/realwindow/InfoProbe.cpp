// A small program for the real-window test: the Info window alone, with its
// placement store on the settings file beside this executable, shown modally
// the way the main window shows it. The program ends when the window is closed.
#include "Failure.h"
#include "Info.h"
#include "NumberFormat.h"
#include "ShellResources.h"
#include "VisualStyle.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ravenquay::NumberFormat::apply();
    if (const auto style = ravenquay::VisualStyle::find(ravenquay::VisualStyle::kCyanNight))
        style->applyTo(app);
    QApplication::setWindowIcon(ravenquay::ShellResources::programIcon());

    ravenquay::TfrmInfo frmInfo(QCoreApplication::applicationDirPath());
    frmInfo.FormStorage1.setFailureHandler([&frmInfo](const ravenquay::Failure& failure) {
        QMessageBox::critical(&frmInfo, QStringLiteral("Info_probe"), failure.message());
    });
    frmInfo.exec();
    return 0;
}
