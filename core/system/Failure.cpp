// Failure: the message kept, with the UTF-8 copy what() hands out.
#include "Failure.h"

#include <utility>

namespace ravenquay {

Failure::Failure(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

const char* Failure::what() const noexcept { return utf8_.constData(); }

} // namespace ravenquay
