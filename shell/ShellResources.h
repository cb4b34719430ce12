// ShellResources: the files the program carries inside itself.
#pragma once

#include <QIcon>
#include <QString>

namespace ravenquay {

// The files the program carries inside itself: the program icon and the visual
// styles. They live in the shell library, whose resources must be registered
// before the first lookup (a static library's own initialisers are not run).
class ShellResources {
  public:
    static void load();
    static QIcon programIcon();
    static QString styleFolder();
};

} // namespace ravenquay
