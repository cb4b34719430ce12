// VisualStyle: the style sheets of the resources listed, found and applied over Fusion.
#include "VisualStyle.h"

#include "DialogSeam.h"
#include "ShellResources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QStyleFactory>

namespace ravenquay {

namespace {

constexpr QStringView kSuffix = u".qss";

// The colour the application's style sheet gives QLabel#VisualStyleLinks;
// none when that label is coloured as any other.
std::optional<QColor> linkColor() {
    QLabel probe;
    probe.setObjectName(QStringLiteral("VisualStyleLinks"));
    QLabel other;
    probe.ensurePolished();
    other.ensurePolished();
    const QColor given = probe.palette().color(QPalette::WindowText);
    if (given == other.palette().color(QPalette::WindowText))
        return std::nullopt;
    return given;
}

} // namespace

QStringList VisualStyle::names() {
    QStringList out;
    const QDir folder(ShellResources::styleFolder());
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.qss")}, QDir::Files))
        out.append(file.completeBaseName());
    return out;
}

std::optional<VisualStyle> VisualStyle::find(QStringView name) {
    for (const QString& candidate : names()) {
        if (candidate.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(ShellResources::styleFolder() + QLatin1Char('/') + candidate +
                   kSuffix.toString());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return VisualStyle(candidate, QString::fromUtf8(file.readAll()));
    }
    return std::nullopt;
}

void VisualStyle::applyTo(QApplication& app) const {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    app.setStyleSheet(styleSheet_);
    if (const std::optional<QColor> link = linkColor()) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Link, *link);
        palette.setColor(QPalette::LinkVisited, *link);
        QApplication::setPalette(palette);
    }
}

bool VisualStyle::apply(QApplication& app, QStringView name, DialogSeam& dialogs,
                        const QString& caption) {
    const std::optional<VisualStyle> style = find(name);
    if (!style) {
        dialogs.closeBox(nullptr, caption, notFoundMessage(name));
        return false;
    }
    style->applyTo(app);
    return true;
}

QString VisualStyle::notFoundMessage(QStringView name) {
    return QStringLiteral("Style '%1' not found").arg(name);
}

} // namespace ravenquay
