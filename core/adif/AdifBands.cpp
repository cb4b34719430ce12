// AdifBands: ADIF's band edges and the Cabrillo designators, and the lookups between them.
#include "AdifBands.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ravenquay {

namespace {

struct Designator {
    QStringView column;
    QStringView band;
};

constexpr std::array<Designator, 18> kDesignators{{
    {u"50", u"6m"},
    {u"70", u"4m"},
    {u"144", u"2m"},
    {u"222", u"1.25m"},
    {u"432", u"70cm"},
    {u"902", u"33cm"},
    {u"1.2G", u"23cm"},
    {u"2.3G", u"13cm"},
    {u"3.4G", u"9cm"},
    {u"5.7G", u"6cm"},
    {u"10G", u"3cm"},
    {u"24G", u"1.25cm"},
    {u"47G", u"6mm"},
    {u"75G", u"4mm"},
    {u"122G", u"2.5mm"},
    {u"134G", u"2mm"},
    {u"241G", u"1mm"},
    {u"LIGHT", u"submm"},
}};

// Edges in units of 100 Hz, both included. ADIF starts 5m just above 54 MHz,
// where 6m ends: with three decimals that is 54.001.
struct Band {
    std::int64_t lower;
    std::int64_t upper;
    QStringView name;
};

constexpr std::array<Band, 33> kBands{{
    {1357, 1378, u"2190m"},
    {4720, 4790, u"630m"},
    {5010, 5040, u"560m"},
    {18000, 20000, u"160m"},
    {35000, 40000, u"80m"},
    {50600, 54500, u"60m"},
    {70000, 73000, u"40m"},
    {101000, 101500, u"30m"},
    {140000, 143500, u"20m"},
    {180680, 181680, u"17m"},
    {210000, 214500, u"15m"},
    {248900, 249900, u"12m"},
    {280000, 297000, u"10m"},
    {400000, 450000, u"8m"},
    {500000, 540000, u"6m"},
    {540001, 699000, u"5m"},
    {700000, 710000, u"4m"},
    {1440000, 1480000, u"2m"},
    {2220000, 2250000, u"1.25m"},
    {4200000, 4500000, u"70cm"},
    {9020000, 9280000, u"33cm"},
    {12400000, 13000000, u"23cm"},
    {23000000, 24500000, u"13cm"},
    {33000000, 35000000, u"9cm"},
    {56500000, 59250000, u"6cm"},
    {100000000, 105000000, u"3cm"},
    {240000000, 242500000, u"1.25cm"},
    {470000000, 472000000, u"6mm"},
    {755000000, 810000000, u"4mm"},
    {1199800000, 1230000000, u"2.5mm"},
    {1340000000, 1490000000, u"2mm"},
    {2410000000, 2500000000, u"1mm"},
    {3000000000, 75000000000, u"submm"},
}};

bool sameIgnoringCase(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - u'a' + u'A');
        if (x != b[i].unicode())
            return false;
    }
    return true;
}

} // namespace

QStringView AdifBands::designatorBand(QStringView column) {
    // A frequency in kHz is what nearly every line has: all digits, mostly
    // longer than the numeric designators.
    if (column.isEmpty() || column.size() > 5 ||
        (column.size() > 3 && column.back().unicode() >= u'0' && column.back().unicode() <= u'9'))
        return {};
    for (const Designator& d : kDesignators)
        if (sameIgnoringCase(column, d.column))
            return d.band;
    return {};
}

QStringView AdifBands::designatorOf(QStringView band) {
    for (const Designator& d : kDesignators)
        if (band.compare(d.band, Qt::CaseInsensitive) == 0)
            return d.column;
    return {};
}

qint64 AdifBands::lowerEdge(QStringView band) {
    for (const Band& b : kBands)
        if (band.compare(b.name, Qt::CaseInsensitive) == 0)
            return b.lower;
    return -1;
}

QStringView AdifBands::bandAt(qint64 hundredHertz) {
    const auto after = std::upper_bound(kBands.begin(), kBands.end(), hundredHertz,
                                        [](std::int64_t u, const Band& b) { return u < b.lower; });
    if (after == kBands.begin() || hundredHertz > std::prev(after)->upper)
        return {};
    return std::prev(after)->name;
}

QStringView AdifBands::bandOf(QStringView megahertz) {
    // Digits, a point, at most three decimals: the value in units of 100 Hz.
    constexpr int kMaxWholeDigits = 9;
    std::int64_t units = 0;
    int wholeDigits = 0;
    int decimals = -1;
    for (const QChar c : megahertz) {
        const char16_t u = c.unicode();
        if (u == u'.' && decimals < 0) {
            decimals = 0;
        } else if (u >= u'0' && u <= u'9') {
            if (decimals < 0 && ++wholeDigits > kMaxWholeDigits)
                return {};
            if (decimals >= 0 && ++decimals > 3)
                return {};
            units = units * 10 + (u - u'0');
        } else {
            return {};
        }
    }
    if (wholeDigits == 0)
        return {};
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d)
        units *= 10;
    // The bands are in order and apart: only the last one starting at or below
    // the frequency can hold it.
    const auto after = std::upper_bound(kBands.begin(), kBands.end(), units,
                                        [](std::int64_t u, const Band& b) { return u < b.lower; });
    if (after == kBands.begin() || units > std::prev(after)->upper)
        return {};
    return std::prev(after)->name;
}

} // namespace ravenquay
