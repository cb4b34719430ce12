// PortableCall: the parts that change nothing, the maritime ones, the call area.
#include "PortableCall.h"

namespace ravenquay {

namespace {

// Parts that say how a station works, not where: portable, mobile, the
// alternative of a second station, low power, a lighthouse, and the marks of a
// US licence upgrade not yet on record.
bool onlyHow(QStringView part) noexcept {
    return part == u"P" || part == u"M" || part == u"A" || part == u"QRP" || part == u"QRPP" ||
           part == u"LH" || part == u"AE" || part == u"AG";
}

} // namespace

PortableCall::PortableCall(QStringView call) noexcept {
    qsizetype at = 0;
    while (at <= call.size()) {
        qsizetype end = call.indexOf(u'/', at);
        if (end < 0)
            end = call.size();
        const QStringView part = call.sliced(at, end - at);
        at = end + 1;
        if (part.isEmpty() || onlyHow(part))
            continue;
        if (part == u"MM" || part == u"AM") {
            maritime_ = true;
        } else if (part.size() == 1 && part[0].isDigit() && part[0].unicode() < 0x80) {
            if (parts_ > 0 && area_.isNull())
                area_ = part[0];
            else if (parts_ < 2)
                part_[parts_++] = part;
        } else if (parts_ < 2) {
            part_[parts_++] = part;
        }
    }
}

PortableCall::Sides PortableCall::sides() const noexcept {
    if (parts_ < 2)
        return {part_[0], {}};
    if (part_[1].size() < part_[0].size())
        return {part_[0], part_[1]};
    return {part_[1], part_[0]};
}

} // namespace ravenquay
