// StartUp: the number format and the visual style set before the first window.
#include "StartUp.h"

#include "NumberFormat.h"
#include "ShellResources.h"

#include <QApplication>

namespace ravenquay {

void StartUp::prepare(QApplication& app, DialogSeam& dialogs, const QString& caption,
                      QStringView styleName) {
    NumberFormat::apply();
    QApplication::setWindowIcon(ShellResources::programIcon());
    VisualStyle::apply(app, styleName, dialogs, caption);
}

} // namespace ravenquay
