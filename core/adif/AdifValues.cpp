// AdifValues: ADIF's lists of ARRL sections and subdivisions, and the checks against them.
#include "AdifValues.h"

#include <QString>

#include <algorithm>
#include <array>
#include <string_view>

namespace ravenquay {

namespace {

// A code list as one string, each code between spaces.
bool listed(std::string_view list, QStringView code) noexcept {
    if (code.isEmpty() || code.size() > 4)
        return false;
    char key[7] = {' '};
    qsizetype n = 1;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            return false;
        key[n++] = static_cast<char>(u >= u'a' ? u - u'a' + u'A' : u);
    }
    key[n++] = ' ';
    return list.find(std::string_view(key, static_cast<size_t>(n))) != std::string_view::npos;
}

constexpr std::string_view kArrlSections =
    " AL AK AB AR AZ BC CO CT DE EB EMA ENY EPA EWA GA GH GTA ID IL IN IA KS KY LAX LA ME MB MAR"
    " MDC MI MN MS MO MT NE NV NB NH NM NLI NL NC ND NTX NFL NNJ NNY NT NWT NS OH OK ON ONE ONN"
    " ONS ORG OR PAC PE PR QC RI SV SDG SF SJV SB SCV SK SC SD STX SFL SNJ TN TER VI UT VT VA WCF"
    " WTX WV WMA WNY WPA WWA WI WY ";

constexpr std::string_view kUsStates =
    " AL AK AZ AR CA CO CT DE DC FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT NE NV NH"
    " NJ NM NY NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY ";

constexpr std::string_view kCanadianProvinces = " AB BC MB NB NL NS NT NU ON PE QC SK YT ";

struct Subdivisions {
    int dxcc;
    std::string_view codes;
};

// France's departments 01 to 95 (Corsica as 2A and 2B) and Japan's
// prefectures 01 to 47 are numbers.
constexpr std::string_view kFrance =
    " 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 2A 2B 21 22 23 24 25 26 27 28 29"
    " 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 56 57 58 59"
    " 60 61 62 63 64 65 66 67 68 69 70 71 72 73 74 75 76 77 78 79 80 81 82 83 84 85 86 87 88 89"
    " 90 91 92 93 94 95 ";
constexpr std::string_view kJapan =
    " 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30"
    " 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 ";

constexpr std::array kSubdivisions = {
    Subdivisions{1, kCanadianProvinces},
    Subdivisions{6, " AK "},
    Subdivisions{110, " HI "},
    Subdivisions{291, kUsStates},
    Subdivisions{209, " AN BR BW HT LB LG LU NM OV VB WV "},
    Subdivisions{227, kFrance},
    Subdivisions{263, " DR FL FR GD GR LB NB NH OV UT ZH ZL "},
    Subdivisions{287, " AG AI AR BE BL BS FR GE GL GR JU LU NE NW OW SG SH SO SZ TG TI UR VD VS"
                      " ZG ZH "},
    Subdivisions{339, kJapan},
};

} // namespace

bool AdifValues::isArrlSection(QStringView code) noexcept {
    return listed(kArrlSections, code);
}

bool AdifValues::isUsStateOrCanadianProvince(QStringView code) noexcept {
    return listed(kUsStates, code) || listed(kCanadianProvinces, code);
}

bool AdifValues::knowsSubdivisions(int dxcc) noexcept {
    return std::any_of(kSubdivisions.begin(), kSubdivisions.end(),
                       [dxcc](const Subdivisions& s) { return s.dxcc == dxcc; });
}

bool AdifValues::isSubdivision(int dxcc, QStringView code) noexcept {
    for (const Subdivisions& s : kSubdivisions)
        if (s.dxcc == dxcc)
            return listed(s.codes, code);
    return false;
}

} // namespace ravenquay
