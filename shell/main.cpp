// main: the window program's entry point, the start-up and the main window.
#include "ErrorBox.h"
#include "Failure.h"
#include "Info.h"
#include "LogArgument.h"
#include "QtDialogSeam.h"
#include "StartUp.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ravenquay::QtDialogSeam dialogs;
    // Decimal point, program icon and the visual style, before any window exists.
    ravenquay::StartUp::prepare(application, dialogs,
                                ravenquay::ErrorBox::applicationTitle(
                                    QCoreApplication::applicationFilePath()));
    const QString folder = QCoreApplication::applicationDirPath();

    ravenquay::TForm1 Form1(folder, dialogs);
    ravenquay::TfrmInfo frmInfo(folder, &Form1);
    frmInfo.FormStorage1.setFailureHandler([&](const ravenquay::Failure& failure) {
        ravenquay::ErrorBox::show(dialogs, &frmInfo, failure.message());
    });
    Form1.setInfoWindow(&frmInfo);

    Form1.show();
    ravenquay::LogArgument::openWhenShown(
        Form1, ravenquay::LogArgument::fromArguments(QCoreApplication::arguments()));
    return QApplication::exec();
}
