// A block of a log's lines as the check passes it from the rules of one line
// to the rules across lines: the lines, their findings, and what the rules
// across lines need of each.
#pragma once

#include "CheckReport.h"
#include "ScoreCount.h"
#include "TokenKind.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace ravenquay {

// The Cabrillo mode codes; a QSO's mode is its index here.
struct CheckModes {
    static constexpr std::array<QStringView, 5> kCodes{u"CW", u"PH", u"FM", u"RY", u"DG"};

    // The index of a mode code (letters in either case), -1 for none.
    static int indexOf(QStringView mode) {
        for (size_t i = 0; i < kCodes.size(); ++i)
            if (mode.size() == 2 && (mode[0].unicode() & ~0x20) == kCodes[i][0].unicode() &&
                (mode[1].unicode() & ~0x20) == kCodes[i][1].unicode())
                return static_cast<int>(i);
        return -1;
    }
};

// What the checks across lines need of a line, found beside the other lines.
struct QsoFacts {
    qint64 line = 0;
    bool qso = false;       // false: a line after the header's end that is no QSO line
    qint32 at = 0;          // where it is in its block
    qint64 minute = -1;     // of its real date and time; -1 for none
    bool inPeriod = false;  // the minute in the contest's period, when it has days
    QStringView call{};     // the received call; empty for none
    quint64 packedCall = 0; // ValuePacker::packed(call)
    std::optional<QStringView> band{};
    int mode = -1; // in CheckModes::kCodes
    QStringView transmitter{};
    size_t firstValue = 0; // its values in the block's
    size_t values = 0;
};

// A value of an exchange that fits, of a kind followed across lines.
struct ValueFact {
    TokenKind kind;
    bool sent;
    QStringView text;
    quint64 packed = 0; // ValuePacker::packed(text), for a received value
};

// A block of the log's lines, and what they say on their own. The views in
// facts and values are of text, or of the tables' own texts.
struct CheckBlock {
    QString text;                  // the lines, one after the other
    std::vector<qsizetype> ends;   // where each ends in text
    qint64 firstLine = 0;          // the number of the first
    CheckReport report;            // the findings of each line on its own
    std::vector<QsoFacts> facts;   // what the checks across lines need
    std::vector<ValueFact> values; // the exchange values they follow
    ScoreLines score;              // the lines as the score counts them, when it does

    QStringView line(size_t i) const {
        const qsizetype start = i == 0 ? 0 : ends[i - 1];
        return QStringView(text).sliced(start, ends[i] - start);
    }
    // The values of fact, in the order of its line.
    std::span<const ValueFact> valuesOf(const QsoFacts& fact) const {
        return std::span(values).subspan(fact.firstValue, fact.values);
    }
};

} // namespace ravenquay
