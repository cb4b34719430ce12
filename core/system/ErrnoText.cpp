// errnoText: strerror's text on Windows, where Qt's would misread errno; Qt's elsewhere.
#include "ErrnoText.h"

#include <cstring>

namespace ravenquay {

QString errnoText(int error) {
#if defined(Q_OS_WIN)
    return QString::fromLocal8Bit(std::strerror(error)).trimmed();
#else
    return qt_error_string(error);
#endif
}

} // namespace ravenquay
