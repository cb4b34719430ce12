// CallsignCodePage: the ITU call sign series by country, and the code page of each.
#include "CallsignCodePage.h"

#include <QList>

#include <algorithm>
#include <string_view>

namespace ravenquay {

namespace {

// Each page, then the ITU series of the countries whose computers use it. "UA-UI"
// stands for every call from UA to UI, "R" for every call starting with R; the
// longest series that holds a call decides (BV is Taiwan within China's B).
// Armenia and Georgia have no Windows code page of their own: their logs are
// written in Russian. Countries not listed use Windows-1252.
constexpr struct {
    const char* page;
    std::string_view series;
} kPages[] = {
    // Russia, Uzbekistan, Kazakhstan, Ukraine, Belarus, Kyrgyzstan, Tajikistan,
    // Turkmenistan, Armenia, Georgia, Bulgaria, Serbia, North Macedonia, Mongolia.
    {"windows-1251",
     "R UA-UI UJ-UM UN-UQ UR-UZ EM-EO EU-EW EX EY EZ EK 4L LZ YT-YU YZ 4N Z3 JT-JV"},
    // Poland, Czechia, Slovakia, Hungary, Slovenia, Croatia, Bosnia and Herzegovina,
    // Romania, Moldova, Albania, Montenegro, Kosovo.
    {"windows-1250", "SN-SR HF 3Z OK-OL OM HA HG S5 9A E7 YO-YR ER ZA 4O Z6"},
    // Greece, Cyprus.
    {"windows-1253", "SV-SZ J4 5B C4 H2 P3"},
    // Turkey, Azerbaijan.
    {"windows-1254", "TA-TC YM 4J-4K"},
    // Lithuania, Latvia, Estonia.
    {"windows-1257", "LY YL ES"},
    // Israel.
    {"windows-1255", "4X 4Z"},
    // Japan.
    {"windows-932", "JA-JS 7J-7N 8J-8N"},
    // China.
    {"windows-936", "B 3H-3U XS"},
    // Taiwan, Hong Kong, Macao.
    {"windows-950", "BM-BQ BU-BX VR XX9"},
    // Korea, both republics.
    {"windows-949", "HL HM DS-DT D7-D9 6K-6N P5-P9"},
};

bool isAlnum(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// The operator's own call of a CALLSIGN value, in capitals: the longest of its
// parts between slashes (a portable prefix or suffix is shorter).
QByteArray homeCall(QByteArrayView callsign) {
    QByteArray home;
    for (const QByteArrayView part : callsign.toByteArray().trimmed().toUpper().split('/'))
        if (part.size() > home.size())
            home = part.toByteArray();
    return home;
}

} // namespace

QByteArray CallsignCodePage::pageOf(QByteArrayView callsign) {
    const QByteArray call = homeCall(callsign);
    // A call holds letters and digits, a few of them, and no other signs.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (call.size() < 3 || !std::all_of(call.begin(), call.end(), isAlnum) ||
        std::all_of(call.begin(), call.end(), isDigit) ||
        std::none_of(call.begin(), call.end(), isDigit))
        return {};
    const std::string_view head(call.constData(), static_cast<size_t>(call.size()));
    const char* best = "windows-1252";
    size_t bestLength = 0;
    for (const auto& [page, series] : kPages) {
        size_t at = 0;
        while (at < series.size()) {
            size_t end = series.find(' ', at);
            if (end == std::string_view::npos)
                end = series.size();
            const std::string_view range = series.substr(at, end - at);
            at = end + 1;
            const size_t dash = range.find('-');
            const std::string_view first = range.substr(0, dash);
            const std::string_view last =
                dash == std::string_view::npos ? first : range.substr(dash + 1);
            if (first.size() <= bestLength || first.size() > head.size())
                continue;
            const std::string_view prefix = head.substr(0, first.size());
            if (prefix >= first && prefix <= last) {
                best = page;
                bestLength = first.size();
            }
        }
    }
    return QByteArray(best);
}

} // namespace ravenquay
