// LogArgument: the argument found and handed to the main window once it is shown.
#include "LogArgument.h"

#include "Unit1.h"

#include <QFileInfo>
#include <QTimer>

namespace ravenquay {

QString LogArgument::fromArguments(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return {};
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

void LogArgument::openWhenShown(TForm1& form, const QString& path) {
    if (path.isEmpty())
        return;
    QTimer::singleShot(0, &form, [&form, path] { form.runCommand([&] { form.OpenLog(path); }); });
}

} // namespace ravenquay
