// MergeFields: the fields' names, their numbers found by name, a value kept in bytes.
#include "MergeFields.h"

#include "Text.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ravenquay {

namespace {

// A name's place here is its field number: keep() stores it as a byte and index() uses it as a
// bit, so reordering renumbers the fields. Each name must begin with A to Z and have at most
// kLongest letters, or the table in index() is written out of bounds.
constexpr std::array<QStringView, MergeFields::kCount> kNames = {
    u"RST_SENT",   u"RST_RCVD",     u"STX",       u"SRX",         u"STX_STRING",    u"SRX_STRING",
    u"CONTEST_ID", u"MY_CQ_ZONE",   u"CQZ",       u"MY_ITU_ZONE", u"ITUZ",          u"MY_STATE",
    u"STATE",      u"MY_ARRL_SECT", u"ARRL_SECT", u"PRECEDENCE",  u"CHECK",         u"CLASS",
    u"MY_NAME",    u"NAME",         u"TX_PWR",    u"RX_PWR",      u"MY_GRIDSQUARE", u"GRIDSQUARE",
    u"MY_IOTA",    u"IOTA",         u"DARC_DOK",  u"AGE",
};

} // namespace

const std::array<QStringView, MergeFields::kCount>& MergeFields::names() {
    return kNames;
}

const std::array<QByteArray, MergeFields::kCount>& MergeFields::namesLatin1() {
    // Made once, on the first call, and shared by later ones.
    static const std::array<QByteArray, kCount> latin1 = [] {
        std::array<QByteArray, kCount> n;
        for (size_t k = 0; k < n.size(); ++k)
            n[k] = kNames[k].toLatin1();
        return n;
    }();
    return latin1;
}

int MergeFields::index(QStringView tag) noexcept {
    // Every tag of every line comes here: the names of its length and first
    // letter are the only ones compared.
    constexpr qsizetype kLongest = 15;
    // By length and first letter, a mask with bit k set for name k. Length 3 and S gives bits 2
    // and 3, for STX and SRX.
    static const std::array<std::array<quint32, 26>, kLongest + 1> candidates = [] {
        std::array<std::array<quint32, 26>, kLongest + 1> c{};
        for (size_t k = 0; k < kNames.size(); ++k)
            c[static_cast<size_t>(kNames[k].size())][kNames[k][0].unicode() - u'A'] |= 1u << k;
        return c;
    }();
    // Keeps both table indexes in range; a tag starting with a lower case letter is turned away
    // here too.
    if (tag.isEmpty() || tag.size() > kLongest || tag[0] < u'A' || tag[0] > u'Z')
        return -1;
    // Each step clears the lowest set bit: for SRX, STX is compared first, then SRX is found as 3.
    for (quint32 c = candidates[static_cast<size_t>(tag.size())][tag[0].unicode() - u'A']; c != 0;
         c &= c - 1) {
        const int k = std::countr_zero(c);
        if (text::equals(kNames[static_cast<size_t>(k)], tag))
            return k;
    }
    return -1;
}

void MergeFields::keep(QByteArray& out, int field, QStringView value) {
    const bool ascii =
        std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray utf8 = ascii ? QByteArray() : value.toUtf8();
    const qsizetype size = ascii ? value.size() : utf8.size();
    // The length has two bytes, high one first, so 65535 is the most it can hold; a value of 300
    // bytes is stored with 1 and 44, as forEach() reads it.
    const auto n = std::min<qsizetype>(size, 0xFFFF);
    char* o = MergeFields::grow(out, 3 + n);
    o[0] = static_cast<char>(field);
    o[1] = static_cast<char>(n >> 8);
    o[2] = static_cast<char>(n & 0xFF);
    o += 3;
    if (!ascii) {
        MergeFields::put(o, QByteArrayView(utf8).first(n));
        return;
    }
    for (qsizetype i = 0; i < n; ++i)
        o[i] = static_cast<char>(value[i].unicode());
}

} // namespace ravenquay
