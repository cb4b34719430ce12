// NumberFormat: the C locale for numbers set at start-up, and the test that it holds.
#include "NumberFormat.h"

#include <QLocale>

#include <clocale>
#include <cstring>

namespace ravenquay {

void NumberFormat::apply() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

bool NumberFormat::usesDecimalPoint() {
    const std::lconv* c = std::localeconv();
    return std::strcmp(c->decimal_point, ".") == 0 && QLocale().decimalPoint() == u'.';
}

} // namespace ravenquay
