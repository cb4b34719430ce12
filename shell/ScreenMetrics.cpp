// ScreenMetrics: the primary screen asked for its size and dots per inch.
#include "ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ravenquay {

ScreenMetrics ScreenMetrics::primary() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->geometry().size(), static_cast<int>(std::lround(screen->logicalDotsPerInch()))};
}

} // namespace ravenquay
