// ScreenMetrics: the primary screen's size and dots per inch.
#pragma once

#include <QSize>

namespace ravenquay {

// What a stored window placement is tied to: the primary screen's size in
// pixels and its dots per inch.
struct ScreenMetrics {
    QSize size;
    int dotsPerInch = 96;

    // The primary screen as the platform reports it now.
    static ScreenMetrics primary();
};

} // namespace ravenquay
