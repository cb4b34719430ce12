// LogArgument: a log named on the command line, opened in the main window.
#pragma once

#include <QString>
#include <QStringList>

namespace ravenquay {

class TForm1;

// A log named on the command line, as a file manager's "Open with" or a
// script passes it: Ravenquay LOG.
class LogArgument {
public:
    // The first argument after the program's name, as an absolute path (the
    // error box names it as the open dialog would); empty when there is none.
    // Qt's own options are gone by then, taken by the application object.
    static QString fromArguments(const QStringList& arguments);

    // Loads path into form as Load Cabrillo would, once the event loop runs:
    // the window is shown first, so a failure's error box stands over it.
    static void openWhenShown(TForm1& form, const QString& path);
};

} // namespace ravenquay
