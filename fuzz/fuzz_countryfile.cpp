// Bytes -> country file -> lookups. The bytes are read as a cty.dat; one that
// does not parse must throw Failure. One that does must place the calls made of
// its own words (each word, two joined by '/', with /P, /4 and /MM after them)
// the same way by locate() and entityOf(): a placed call in an entity of the
// file with its zones in range, a maritime one nowhere.
#include "CountryFile.h"
#include "Failure.h"
#include "FuzzInput.h"
#include "WpxPrefix.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace ravenquay;

namespace {

[[noreturn]] void broken(const char* what, const QString& call) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(call));
    std::abort();
}

void check(const CountryFile& file, const QString& call) {
    for (const CountryList list : {CountryList::Dxcc, CountryList::DxccAndWae}) {
        const StationPlace place = file.locate(call, list);
        const qsizetype entity = file.entityOf(call, list);
        if (place.placed() != (entity >= 0))
            broken("locate and entityOf disagree", call);
        if (place.maritime && place.placed())
            broken("maritime and placed", call);
        if (place.placed()) {
            if (entity >= file.entities() || file.entityPlace(entity).prefix != place.prefix)
                broken("placed in no entity of the file", call);
            if (place.cqZone < 1 || place.cqZone > 40 || place.ituZone < 1 || place.ituZone > 90)
                broken("zone out of range", call);
        }
    }
    const QString prefix = WpxPrefix::of(call);
    if (prefix.size() > call.size() + 1)
        broken("WPX prefix longer than the call", call);
    (void)WpxPrefix::callArea(call);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const QString text = QString::fromUtf8(input.rest());
    CountryFile file;
    try {
        file = CountryFile::parse(text, QStringLiteral("fuzz.dat"));
    } catch (const Failure&) {
        return 0;
    }
    // The file's own words, so that lookups hit its keys.
    QStringList words =
        text.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9/]+")), Qt::SkipEmptyParts);
    if (words.size() > 200)
        words.resize(200);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        const QString& next = words[(i + 1) % words.size()];
        const QString calls[] = {w,
                                 w + QStringLiteral("/P"),
                                 w + QStringLiteral("/4"),
                                 w + QStringLiteral("/MM"),
                                 w + QLatin1Char('/') + next,
                                 next + QLatin1Char('/') + w + QStringLiteral("/QRP"),
                                 w.toLower(),
                                 w + w};
        for (const QString& call : calls)
            check(file, call);
    }
    return 0;
}
