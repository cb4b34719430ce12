// errnoText: the C library's text for an errno value.
#pragma once

#include <QString>

namespace ravenquay {

// The C library's text for an errno value ("No space left on device"). Qt's
// qt_error_string reads its argument as a Windows error code on Windows, where
// errno 28 would come out as "Out of paper.".
QString errnoText(int error);

} // namespace ravenquay
