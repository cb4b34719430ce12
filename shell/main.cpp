#include "QtDialogSeam.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ravenquay::QtDialogSeam dialogs;
    ravenquay::TForm1 Form1(QCoreApplication::applicationDirPath(), dialogs);
    Form1.show();
    return QApplication::exec();
}
