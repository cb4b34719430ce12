// WpxPrefix: the rules' prefix of a call and of a portable prefix.
#include "WpxPrefix.h"

#include "PortableCall.h"

#include <array>

namespace ravenquay {

namespace {

constexpr qsizetype kLongestCall = 32;

// A call in capitals in a buffer of its own, or empty when it holds anything
// but letters, digits and '/', or no letter.
struct Capitals {
    std::array<char16_t, kLongestCall> text{};
    qsizetype size = 0;

    explicit Capitals(QStringView call) noexcept {
        call = call.trimmed();
        if (call.size() > kLongestCall)
            return;
        bool letter = false;
        for (const QChar c : call) {
            char16_t u = c.unicode();
            if (u >= u'a' && u <= u'z')
                u = static_cast<char16_t>(u - 32);
            const bool isLetter = u >= u'A' && u <= u'Z';
            if (!isLetter && !(u >= u'0' && u <= u'9') && u != u'/') {
                size = 0;
                return;
            }
            letter |= isLetter;
            text[static_cast<size_t>(size++)] = u;
        }
        if (!letter)
            size = 0;
    }
    QStringView view() const noexcept { return QStringView(text.data(), size); }
};

// The prefix of one part: to its last digit before the letters, else its
// first two characters and 0.
QString prefixOf(QStringView part) {
    const qsizetype end = WpxPrefix::digitsEnd(part);
    if (end > 0)
        return part.first(end).toString();
    return part.first(std::min<qsizetype>(2, part.size())).toString() + u'0';
}

} // namespace

qsizetype WpxPrefix::digitsEnd(QStringView call) noexcept {
    qsizetype i = 1;
    while (i < call.size() && !call[i].isDigit())
        ++i;
    if (i >= call.size())
        return 0;
    while (i < call.size() && call[i].isDigit())
        ++i;
    return i;
}

QString WpxPrefix::of(QStringView call) {
    const Capitals capitals(call);
    const PortableCall portable(capitals.view());
    if (portable.parts() == 0)
        return {};
    const auto [home, designator] = portable.sides();
    if (!designator.isEmpty())
        return prefixOf(designator);
    QString prefix = prefixOf(home);
    if (!portable.area().isNull() && digitsEnd(home) > 0) {
        // K1TEO/8 is K8: the area replaces the call's digits.
        const qsizetype end = digitsEnd(home);
        qsizetype start = end;
        while (start > 1 && home[start - 1].isDigit())
            --start;
        prefix = home.first(start).toString() + portable.area();
    }
    return prefix;
}

QChar WpxPrefix::callArea(QStringView call) {
    const Capitals capitals(call);
    const PortableCall portable(capitals.view());
    if (portable.parts() == 0)
        return {};
    if (!portable.area().isNull())
        return portable.area();
    const auto [home, designator] = portable.sides();
    const QStringView part = designator.isEmpty() ? home : designator;
    const qsizetype end = digitsEnd(part);
    return end > 0 ? part[end - 1] : QChar();
}

} // namespace ravenquay
