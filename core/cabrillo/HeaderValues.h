// HeaderTag, HeaderValues: the header tags of a Cabrillo log and the values each takes.
#pragma once

#include "LineList.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace ravenquay {

// A header tag of a Cabrillo log as the header table gives it: the values it
// takes and how many lines of it, how long, a log may hold.
struct HeaderTag {
    // What a value the list does not hold is.
    enum class Unlisted { Any, Warning, Error };

    QString tag;
    Unlisted unlisted = Unlisted::Any;
    // Upper case; empty with Unlisted::Any.
    QStringList values;
    // 0: no limit.
    int maxLines = 0;
    // The longest line, tag included; 0: no limit.
    int maxLength = 0;

    bool lists(QStringView value) const;
};

// The header table (CABRILLO-HEADER.txt), a text file a person can read and
// edit, so that a change of Cabrillo's header rules needs no new program.
// One tag a line, three columns separated by ':' and two more that may be left
// out:
//
//   TAG : UNLISTED : VALUES [: LINES [: LENGTH]]
//   CATEGORY-POWER : error : HIGH LOW QRP
//   ADDRESS : - : * : 6 : 54
//
// UNLISTED says what a value not in VALUES is: error, warning, or "-" for a
// tag of any value (VALUES "*"). Values are compared without regard to case.
// Every tag of the table is a tag Cabrillo knows. Blank lines and lines
// starting with '#' are comments; a later row replaces a tag's earlier one.
class HeaderValues {
public:
    // Adds the rows of lines, read from fileName. Throws Failure naming
    // "fileName:LINE" and the fault; the table is then left as it was.
    void read(const LineList& lines, const QString& fileName);
    // The same for the file at path; throws Failure when it cannot be read.
    void readFile(const QString& path);

    // The tag's row (case-insensitive), or null.
    const HeaderTag* find(QStringView tag) const;
    bool isEmpty() const noexcept { return rows_.empty(); }

    static constexpr QStringView kFileName = u"CABRILLO-HEADER.txt";

private:
    std::vector<HeaderTag> rows_;
    QHash<QString, size_t> byTag_;
};

} // namespace ravenquay
