// Adif3Record: the fields made once for every record, and values made ASCII.
#include "Adif3Record.h"

namespace ravenquay {

QString
Adif3Record::fixedFields(std::initializer_list<std::pair<QStringView, QStringView>> fields) {
    used_ = 0;
    for (const auto& [tag, value] : fields)
        putPlain(tag, value);
    return text().toString();
}

QString Adif3Record::ascii(QStringView value) {
    return AsciiTransliterator::isPrintableAscii(value) ? value.toString() : ascii_.toAscii(value);
}

void Adif3Record::putAscii(QStringView tag, QStringView value) {
    const QString ascii = ascii_.toAscii(value);
    if (!text::trim(ascii).isEmpty())
        put(tag, ascii);
}

} // namespace ravenquay
