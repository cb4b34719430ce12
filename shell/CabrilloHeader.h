// CabrilloHeader: what a Cabrillo log's header says and ADIF records do not.
#pragma once

#include "CabrilloExport.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <span>

namespace ravenquay {

class IniFile;

// What a Cabrillo log's header says and ADIF records do not: the contest, the
// categories, the station's call, the operator's name, address and e-mail, the
// exchange sent in every QSO and the soapbox. The Cabrillo Header window edits
// it; the settings file keeps it in a section of its own, every value under its
// key whether empty or not:
//
//   [CabrilloHeader]
//   Contest=CQ-WW-CW                a Cabrillo name; empty: the records'
//   CategoryOperator=SINGLE-OP      one key a category (see Category); empty: no line
//   Callsign=DL1ABC                 empty: the records'
//   Name=, Address=, Email=, Sent=, Soapbox=
//
// The INI format has no escapes and takes blanks and a pair of quotes off a
// value's ends, so a value is written with "\\" for a backslash and "\n" for a
// line break (Address and Soapbox hold several lines), inside double quotes when
// it starts or ends with a blank or a quote.
class CabrilloHeader {
public:
    // The CATEGORY- lines, in the order a log has them.
    enum class Category { Operator, Assisted, Band, Power, Mode, Transmitter, Station };
    static constexpr size_t kCategoryCount = 7;
    static std::span<const Category> categories();
    // "CATEGORY-OPERATOR", its key "CategoryOperator", and the values Cabrillo 3 gives it.
    static QString tag(Category category);
    static QString key(Category category);
    static QStringList choices(Category category);

    QString contest;
    std::array<QString, kCategoryCount> category; // by Category
    QString callsign;
    QString name;
    QString address; // lines separated by '\n'
    QString email;
    QString sent;
    QString soapbox; // lines separated by '\n'

    QString& operator[](Category c) { return category[static_cast<size_t>(c)]; }
    const QString& operator[](Category c) const { return category[static_cast<size_t>(c)]; }
    bool operator==(const CabrilloHeader&) const = default;

    static constexpr QStringView kSection = u"CabrilloHeader";
    // The section of ini; missing keys read as empty.
    static CabrilloHeader read(const IniFile& ini);
    // Sets every key of the section, leaving the rest of ini as it is.
    void write(IniFile& ini) const;
    // The same on the settings file at path: a file that is missing or cannot
    // be read gives empty values; save makes the file's folder when it is
    // missing and throws Failure "Unable to write to <path>".
    static CabrilloHeader load(const QString& path);
    void save(const QString& path) const;

    // Why these values cannot head a log (a call with characters no call has),
    // or an empty string.
    QString problem() const;
    // The settings a CabrilloExport takes: contest, call and sent exchange as
    // given; then as header lines the categories given, NAME, an ADDRESS line
    // for each line of the address, EMAIL and a SOAPBOX line for each line of
    // the soapbox, blank ones left out, values transliterated to printable
    // ASCII. Throws Failure with problem() when there is one.
    CabrilloExport::Settings settings() const;

    // A value as the settings file holds it, and back.
    static QString escape(QStringView value);
    static QString unescape(QStringView stored);
};

} // namespace ravenquay
