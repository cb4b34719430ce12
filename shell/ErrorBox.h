// ErrorBox: how a failed command is shown.
#pragma once

#include <QString>

class QWidget;

namespace ravenquay {

class DialogSeam;

// How a failed command is shown: the plain error box, titled with the
// application's title, holding the failure's message as one sentence.
class ErrorBox {
  public:
    // The message, with a "." added when its last character's code is above
    // that of "." (a letter or digit gets one; ".", " ", "'" or ")" none).
    static QString text(const QString& message);

    // The executable's file name after its last path separator, cut at its
    // first ".", every letter after the first in lower case: "Ravenquay" for
    // ...\Ravenquay.exe.
    static QString applicationTitle(const QString& executablePath);

    // Shows message through seam, titled after the running executable.
    static void show(DialogSeam& seam, QWidget* parent, const QString& message);
};

} // namespace ravenquay
