// LineSink: receives the lines of a text one at a time, in order.
#pragma once

#include <QStringView>

namespace ravenquay {

// Receives the lines of a text one at a time, in order. The view is only valid
// during the call: a sink that keeps the line copies it.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void addLine(QStringView line) = 0;
};

} // namespace ravenquay
