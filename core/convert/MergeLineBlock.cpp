// MergeLineBlock: each line converted, its fields taken, its entry made, and where each
// line starts found from the LFs of the block.
#include "MergeLineBlock.h"

#include "Adif3Conversion.h"
#include "Failure.h"
#include "MergeLineFields.h"
#include "MergeValues.h"
#include "ModeTable.h"
#include "RecordLine.h"
#include "TextLineReader.h"

#include <QDateTime>

namespace ravenquay {

namespace {

// Calls f(line, number) for the lines [from, to) of lines, numbered from
// from + 1, or, when lines is null, for the lines of bytes in encoding,
// numbered from 1; f returns false to stop. Returns whether a NUL ended the
// text of bytes.
template <typename F>
bool forEachLine(const LineList* lines, qsizetype from, qsizetype to, const TextEncoding& encoding,
                 QByteArrayView bytes, F&& f) {
    if (lines) {
        for (qsizetype i = from; i < to; ++i)
            if (!f(lines->at(i), i + 1))
                break;
        return false;
    }
    TextLineReader reader(encoding, bytes);
    QStringView line;
    for (qsizetype number = 1; reader.next(line); ++number)
        if (!f(line, number))
            break;
    return reader.endedAtNul();
}

// Where each line of a block starts, when every line ends at an LF (a CR
// only before one, or at the very end) and no NUL ends the text early; then
// a line is found again from its first byte to its LF. Empty otherwise.
std::vector<quint32> lineStarts(QByteArrayView bytes) {
    std::vector<quint32> starts;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] != '\n'))
            return {};
        if (starts.empty() || bytes[i - 1] == '\n')
            starts.push_back(static_cast<quint32>(i));
    }
    return starts;
}

} // namespace

void MergeLineBlock::convert(const Source& source) {
    convertLines(source, !source.lines && !source.foundAgain);
}

void MergeLineBlock::convertLines(const Source& source, bool keep) {
    const std::vector<quint32> starts =
        source.lines || keep ? std::vector<quint32>() : lineStarts(bytes);
    if (!source.lines && !keep && starts.empty() && !bytes.isEmpty())
        return convertLines(source, true);
    const ModeTable modes(source.modes.modelist());
    Adif3Conversion conversion(source.state, modes, source.contests, {}, QDateTime());
    RecordLine record;
    QByteArray lineFields;
    const auto convert = [&](QStringView line, qsizetype number) {
        const auto index = static_cast<size_t>(lines++);
        record.clear();
        try {
            conversion.convertLine(line, record);
        } catch (const Failure& f) {
            failure = f.message();
            failureLine = number;
            return false;
        }
        if (record.isEmpty())
            return true;
        lineFields.truncate(0);
        const MergeLineFields::Matched m =
            MergeLineFields::take(record, keep          ? &fields
                                          : sets.full() ? nullptr
                                                        : &lineFields);
        Where where{static_cast<quint32>(number), 0, m.fields};
        if (!keep && !sets.full())
            where.set = sets.add(lineFields);
        if (keep) {
            where.at = static_cast<quint32>(fieldEnds.size());
            fieldEnds.push_back(fields.size());
        } else if (!source.lines) {
            where.at = index < starts.size() ? starts[index] : 0;
        }
        wheres.push_back(where);
        entries.push_back(MergeEntry::make(m.call, m.band, MergeValues::modeGroup(m.mode),
                                           MergeValues::secondsOf(m.date, m.time), texts,
                                           QStringLiteral("the log's calls are")));
        return true;
    };
    endedText = forEachLine(source.lines, from, to, source.encoding, bytes, convert);
    if (!keep && !source.lines && failureLine == 0 && static_cast<size_t>(lines) != starts.size()) {
        // Cannot happen with lines that end as lineStarts found them; if it
        // does, the block keeps its fields rather than find wrong lines.
        lines = 0;
        entries.clear();
        wheres.clear();
        texts.clear();
        sets = MergeFieldSets(kSetBytes);
        convertLines(source, true);
    }
}

} // namespace ravenquay
