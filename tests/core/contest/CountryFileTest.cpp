// The country file: where calls are by a small cty.dat of the tests and by the one Debian
// installs, malformed files, and the contest table's places by it.
#include "CountryFile.h"

#include "CallPlace.h"
#include "ContestTable.h"
#include "Failure.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <memory>
#include <vector>

using ravenquay::CountryFile;
using ravenquay::CountryList;
using ravenquay::Failure;
using ravenquay::StationPlace;

namespace {

// Read once and shared by the tests. A constant reference keeps one test from changing it for the
// next.
const CountryFile& small() {
    static const CountryFile file = CountryFile::read(testsupport::fixture("cty-small.dat"));
    return file;
}

// An unplaced call is written with "" for prefix and continent and 0 for both zones, which is what
// locate has to return then.
struct Where {
    const char* call;
    const char* prefix; // "" not placed
    int cqZone;
    int ituZone;
    const char* continent;
};

// Compares all the figures of each call under one country list. It expects no call to be maritime,
// so those calls need a test of their own.
void expectPlaces(const std::vector<Where>& cases, CountryList list) {
    for (const Where& w : cases) {
        // Adds the call to each failure below, since the checks themselves do not name it.
        SCOPED_TRACE(w.call);
        const StationPlace p = small().locate(QString::fromLatin1(w.call), list);
        EXPECT_EQ(p.prefix, QLatin1StringView(w.prefix));
        EXPECT_EQ(p.cqZone, w.cqZone);
        EXPECT_EQ(p.ituZone, w.ituZone);
        EXPECT_EQ(p.continent, QLatin1StringView(w.continent));
        EXPECT_FALSE(p.maritime);
    }
}

TEST(CountryFile, LongestPrefixOrExactCallWithItsOwnFigures) {
    // The prefix is the entity's primary one, not the one that matched: W6XYZ matches a longer
    // prefix with zones 3 and 6 but is still K. A call listed whole goes before any prefix: AA7DI
    // is in Hawaii, while its neighbour AA7DJ falls back to K. Case and outer blanks do not
    // matter, and text that cannot be a call is left unplaced without an error.
    expectPlaces(
        {
            {"DL1ABC", "DL", 14, 28, "EU"},
            {"dj2xx", "DL", 14, 28, "EU"},
            {" K1ABC ", "K", 5, 8, "NA"},
            {"W6XYZ", "K", 3, 6, "NA"},       // a longer prefix with its zones
            {"KH6ABC", "KH6", 31, 61, "OC"},  // longer than K
            {"KH7KAA", "KH7K", 31, 61, "OC"}, // four characters
            {"AA7DI", "KH6", 31, 61, "OC"},   // the call listed alone beats AA
            {"AA7DJ", "K", 5, 8, "NA"},
            {"VE2ABC", "VE", 2, 9, "NA"},
            {"VE3ABC", "VE", 5, 9, "NA"},
            {"UA0ABC", "UA9", 19, 33, "AS"},
            {"KC4AAA", "K", 13, 73, "AN"},     // every override
            {"DA0BHV/LH", "DL", 14, 28, "EU"}, // listed with its '/'
            {"VE2EM/M", "VE", 5, 9, "NA"},     // listed with its /M: whole call first
            {"R0CAF/1", "UA", 16, 29, "EU"},   // listed with its area
            {"ZS6ABC", "", 0, 0, ""},          // no entity of the file
            {"", "", 0, 0, ""},
            {"/", "", 0, 0, ""},
            {"K1ABC<", "", 0, 0, ""},
            {"K1ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOP", "", 0, 0, ""},
        },
        CountryList::Dxcc);
    // This call has its own position and UTC offset in the file, and these replace those of its
    // entity.
    const StationPlace kc4 = small().locate(u"KC4AAA");
    EXPECT_NEAR(kc4.latitude, -77.85, 1e-4);
    EXPECT_NEAR(kc4.longitude, 166.67, 1e-4);
    EXPECT_NEAR(kc4.utcOffset, 12.0, 1e-4);
    const StationPlace dl = small().locate(u"DL1ABC");
    EXPECT_EQ(dl.name, u"Fed. Rep. of Germany");
    // The country file counts longitude positive to the west and reverses the sign of the offset:
    // the Germany lines further down have -10.00 and -1.0. locate turns both round, so east of
    // Greenwich and ahead of UTC are positive.
    EXPECT_NEAR(dl.longitude, 10.0, 1e-4);
    EXPECT_NEAR(dl.utcOffset, 1.0, 1e-4);
    EXPECT_TRUE(dl.placed());
}

TEST(CountryFile, PortableFormsPlaceTheStationWhereItSigns) {
    // A digit after the slash replaces the digit in the call: K1ABC/6 is looked up like K6ABC and
    // gets zones 3 and 6, and UA9ABC/3 like UA3ABC, which moves it from Asia to Europe. Endings
    // such as /P, /M, /QRP and /A leave the place as it is. AA7DI/6 no longer is the call listed
    // alone, so it returns to K. Where a part gives no place, as ZZZ, the rest of the call
    // decides.
    expectPlaces(
        {
            {"DL/K1ABC", "DL", 14, 28, "EU"},
            {"K1ABC/DL", "DL", 14, 28, "EU"},
            {"DL/K1ABC/P", "DL", 14, 28, "EU"},
            {"K1ABC/P", "K", 5, 8, "NA"},
            {"K1ABC/M", "K", 5, 8, "NA"},
            {"K1ABC/QRP", "K", 5, 8, "NA"},
            {"K1ABC/A", "K", 5, 8, "NA"},
            {"KH6/K1ABC", "KH6", 31, 61, "OC"},
            {"K1ABC/KH6", "KH6", 31, 61, "OC"},
            {"VP2E/K1ABC", "VP2E", 8, 11, "NA"},
            {"PA/DL1ABC", "PA", 14, 27, "EU"}, // of two prefixes the shorter
            {"DL1ABC/PA", "PA", 14, 27, "EU"},
            {"VE2/K1ABC", "VE", 2, 9, "NA"}, // a prefix the file lists only longer
            {"K1ABC/6", "K", 3, 6, "NA"},    // call area 6, the country stays
            {"K1ABC/0/P", "K", 4, 7, "NA"},
            {"VE3ABC/2", "VE", 2, 9, "NA"},
            {"UA9ABC/3", "UA", 16, 29, "EU"}, // the area is in another entity
            {"AA7DI/6", "K", 5, 8, "NA"},     // a call listed alone, away from home
            {"XEFTJW/4", "XE", 6, 10, "NA"},  // no digit to replace
            {"K1ABC/ZZZ", "K", 5, 8, "NA"},   // a prefix that places nothing
            {"K1ABC//P", "K", 5, 8, "NA"},
        },
        CountryList::Dxcc);
}

TEST(CountryFile, WaeOnlyEntitiesCountInTheirListAlone) {
    // The zones and the continent are the same under both lists, so the prefix alone shows which
    // list was used.
    expectPlaces({{"IT9ABC", "I", 15, 28, "EU"},
                  {"IQ1QQ/9", "I", 15, 28, "EU"},
                  {"4U1VIC", "OE", 15, 28, "EU"},
                  {"I1ABC", "I", 15, 28, "EU"}},
                 CountryList::Dxcc);
    // The same calls again with the wider list. I1ABC is the control: it has to stay I, so that
    // the list does not move the whole of Italy.
    expectPlaces({{"IT9ABC", "IT9", 15, 28, "EU"},
                  {"IQ1QQ/9", "IT9", 15, 28, "EU"},
                  {"4U1VIC", "4U1V", 15, 28, "EU"},
                  {"I1ABC", "I", 15, 28, "EU"},
                  {"IT9/DL1ABC", "IT9", 15, 28, "EU"}},
                 CountryList::DxccAndWae);
}

TEST(CountryFile, MaritimeMobileIsInNoCountry) {
    // The last call has a country prefix in front, and /MM still wins over it. /AM is treated in
    // the same way.
    for (const char* call : {"K1ABC/MM", "N2NL/MM", "II0PN/MM", "DL1ABC/AM", "DL/K1ABC/MM"}) {
        SCOPED_TRACE(call);
        const StationPlace p = small().locate(QString::fromLatin1(call));
        EXPECT_TRUE(p.maritime);
        // Maritime and placed exclude each other here, so code that needs a country can ask
        // placed() alone.
        EXPECT_FALSE(p.placed());
        EXPECT_EQ(p.cqZone, 0);
    }
}

TEST(CountryFile, VersionNameAndSize) {
    EXPECT_EQ(small().version(), u"20240101");
    // An exact count of the fixture's entities: adding one to cty-small.dat means changing this
    // number.
    EXPECT_EQ(small().entities(), 14);
    EXPECT_TRUE(small().path().endsWith(u"cty-small.dat"));
    // A default-constructed file is a valid empty one: it places no call and does not fail, so it
    // can stand in when no file is loaded.
    EXPECT_TRUE(CountryFile().isEmpty());
    EXPECT_FALSE(CountryFile().locate(u"DL1ABC").placed());
}

TEST(CountryFile, MalformedEntriesNameTheirLine) {
    const QString entity = QStringLiteral("Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n");
    const struct {
        QString text;
        const char* message;
    } cases[] = {
        {QStringLiteral("Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL\n    DL;\n"),
         "t.dat:1: an entity needs eight fields"},
        {QStringLiteral("Germany: 41: 28: EU: 51: -10: -1: DL:\n    DL;\n"),
         "t.dat:1: '41' is no CQ zone (1 to 40)"},
        {QStringLiteral("Germany: 14: 28: XX: 51: -10: -1: DL:\n    DL;\n"),
         "t.dat:1: 'XX' is no continent"},
        {QStringLiteral("Germany: 14: 28: EU: 5a: -10: -1: DL:\n    DL;\n"),
         "t.dat:1: '5a' is no latitude"},
        {QStringLiteral("Germany: 14: 28: EU: 51: -10: -1: :\n    DL;\n"),
         "t.dat:1: the entity 'Germany' has no primary prefix"},
        {entity + QStringLiteral("    DA,\n    DL(14;\n"),
         "t.dat:3: 'DL(14' lacks its closing ')'"},
        {entity + QStringLiteral("    DL[99];\n"), "t.dat:2: '99' is no ITU zone (1 to 90)"},
        {entity + QStringLiteral("    DL<51>;\n"), "t.dat:2: '<51>' is no latitude/longitude"},
        {entity + QStringLiteral("    DL#;\n"), "t.dat:2: 'DL#' holds '#'"},
        {entity + QStringLiteral("    =;\n"), "t.dat:2: '=' is no prefix or call"},
        {entity + QStringLiteral("    DL; DA\n"), "t.dat:2: text after the ';'"},
        {entity + QStringLiteral("    DA,\n") + entity,
         "t.dat:3: the prefixes of 'Germany' (line 1) do not end in ';' before this line"},
        {entity + QStringLiteral("    DA,\n    DL,\n"),
         "t.dat:1: the prefixes of 'Germany' do not end in ';'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        try {
            // Reaching the next line means that the text was accepted, so it fails the test by
            // hand.
            CountryFile::parse(c.text, QStringLiteral("t.dat"));
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            // The message may go on after the expected start; the line number and the fault have
            // to match.
            EXPECT_TRUE(failure.message().startsWith(QLatin1StringView(c.message)))
                << failure.message().toStdString();
        }
    }
}

TEST(CountryFile, CrLfLinesAndBlankLinesRead) {
    // Blank lines stand before the entity and in the middle of its prefix list. The second must
    // not end the list, or the closing DL; would be left without an entity.
    const CountryFile file = CountryFile::parse(
        u"\r\nGermany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\r\n    DA,\r\n\r\n    DL;\r\n",
        QStringLiteral("t.dat"));
    EXPECT_EQ(file.locate(u"DA1AA").prefix, u"DL");
    // The text holds no version entry, and that is no error: the version is empty.
    EXPECT_EQ(file.version(), QString());
}

TEST(CountryFile, ReadsTheFileThePackageInstalls) {
    const QString path = QStringLiteral("/usr/share/hamradio-files/cty.dat");
    // The package need not be installed, so its absence skips the test instead of failing it.
    if (!QFileInfo(path).isFile())
        GTEST_SKIP() << "no " << path.toStdString();
    const CountryFile file = CountryFile::read(path);
    // The installed file changes with its package, so the test asks for a minimum and for the
    // length of a date-like version, and places calls whose entity is stable.
    EXPECT_GT(file.entities(), 340);
    EXPECT_EQ(file.version().size(), 8);
    EXPECT_EQ(file.locate(u"DL1ABC").prefix, u"DL");
    EXPECT_EQ(file.locate(u"K1ABC/KH6").prefix, u"KH6");
    EXPECT_EQ(file.locate(u"IT9ABC").prefix, u"I");
    EXPECT_EQ(file.locate(u"IT9ABC", CountryList::DxccAndWae).prefix, u"IT9");
    EXPECT_EQ(file.locate(u"W1AW").cqZone, 5);
}

TEST(CountryFile, UnreadableFileFails) {
    // A missing file throws; it does not pass for the empty file that places nothing.
    EXPECT_THROW(CountryFile::read(testsupport::fixture("no-such-cty.dat")), Failure);
}

// The contest table's places: the country file's entity where it places a
// call, the ITU series where it does not.
TEST(CallPlace, ByTheCountryFileWhereItPlacesACall) {
    // CallPlace takes shared ownership, so it gets a copy on the heap rather than the address of
    // the static.
    const auto countries = std::make_shared<const CountryFile>(small());
    const ravenquay::CallPlace byFile(countries);
    // The two columns differ where the file knows more than the call series does. Places are the
    // contest table's own marks, not the file's prefixes: the entity KH6 becomes KH. Where the
    // file places nothing, as for ZS6ABC or a maritime call, both columns agree.
    const struct {
        const char* call;
        const char* bySeries;
        const char* byFile;
    } cases[] = {
        {"AA7DI", "W", "KH"},     // listed alone in Hawaii
        {"K1ABC/VE3", "W", "VE"}, // the shorter part is where it is
        {"VP2E/K1ABC", "NA", "NA"}, {"4U1VIC", "DX", "DX"},
        {"KH7KAA", "KH", "KH"},     {"K1ABC/MM", "W", "W"}, // maritime: by the series
        {"ZS6ABC", "DX", "DX"},     {"", "", ""},
    };
    for (const auto& c : cases) {
        const QString call = QString::fromLatin1(c.call);
        EXPECT_EQ(ravenquay::CallPlace::of(call), QLatin1StringView(c.bySeries)) << c.call;
        EXPECT_EQ(byFile.place(call), QLatin1StringView(c.byFile)) << c.call;
        // Without a country file, place() has to answer just as the static of() does.
        EXPECT_EQ(ravenquay::CallPlace().place(call), QLatin1StringView(c.bySeries)) << c.call;
    }
    ravenquay::ContestTable table;
    // Places in brackets choose the alternative: one for W and VE, another for DX.
    table.read(testsupport::lines({QStringLiteral("X : - : [W/VE] rst state | [DX] rst serial : "
                                                  "rst : CW")}),
               QStringLiteral("t.txt"));
    const ravenquay::Contest* x = table.find(u"X");
    ASSERT_NE(x, nullptr);
    // No country file is set yet, so the call series decides and gives W.
    EXPECT_EQ(x->placeOf(u"AA7DI"), u"W");
    table.setCountryFile(countries);
    // The same pointer now answers by the country file: setting it reaches rows that were read
    // before and leaves them where they are.
    EXPECT_EQ(x->placeOf(u"AA7DI"), u"KH");
    // Compares the pointers, so the table has to hand back the very object it was given, not a
    // copy.
    EXPECT_EQ(table.countryFile(), countries);
}

} // namespace
