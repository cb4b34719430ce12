// ShellResources: the resources registered, and the program icon and styles looked up.
#include "ShellResources.h"

#include <mutex>

// Outside any namespace: the generated registration function is global.
static void registerShellResources() {
    Q_INIT_RESOURCE(ravenquay);
}

namespace ravenquay {

void ShellResources::load() {
    static std::once_flag once;
    std::call_once(once, registerShellResources);
}

QIcon ShellResources::programIcon() {
    load();
    return QIcon(QStringLiteral(":/ravenquay/ravenquay.png"));
}

QString ShellResources::styleFolder() {
    load();
    return QStringLiteral(":/ravenquay/styles");
}

} // namespace ravenquay
