// ErrorBox: the message made one sentence, the title, the box shown through the seam.
#include "ErrorBox.h"

#include "DialogSeam.h"

#include <QCoreApplication>

#include <algorithm>

namespace ravenquay {

QString ErrorBox::text(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString ErrorBox::applicationTitle(const QString& executablePath) {
    // Both separators count: the path may come from either platform.
    const qsizetype slash =
        std::max(executablePath.lastIndexOf(u'/'), executablePath.lastIndexOf(u'\\'));
    QString title = executablePath.sliced(slash + 1);
    const qsizetype dot = title.indexOf(u'.');
    if (dot >= 0)
        title.truncate(dot);
    if (title.size() > 1)
        title = title.front() + title.sliced(1).toLower();
    return title;
}

void ErrorBox::show(DialogSeam& seam, QWidget* parent, const QString& message) {
    seam.errorBox(parent, applicationTitle(QCoreApplication::applicationFilePath()), text(message));
}

} // namespace ravenquay
