// Bytes -> the log check. The input holds a byte that picks a contest of the
// shipped table, then the log. The log is checked against its own CONTEST
// line and against that contest; besides finding crashes the target holds the
// findings to the log's lines and to their counts, and the check of the log's
// bytes, read a piece at a time in two passes, to the check of its lines.
#include "CabrilloCheck.h"
#include "FuzzInput.h"
#include "HeaderValues.h"
#include "LineList.h"
#include "TextFileReader.h"
#include "TextLineReader.h"

#include <cstdlib>

using namespace ravenquay;

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

// The lines of bytes read as UTF-8, as the check of bytes reads them; none
// when they are not UTF-8.
std::optional<LineList> utf8Lines(QByteArrayView bytes) {
    TextLineReader reader(bytes);
    LineList lines;
    QStringView line;
    while (reader.next(line))
        lines.addLine(line);
    if (reader.malformed())
        return std::nullopt;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t pick = input.byte();
    const QByteArrayView logBytes = input.rest();
    const LineList log = TextFileReader::decodeLines(logBytes);

    static const ContestTable contests = [] {
        ContestTable table;
        table.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
        return table;
    }();
    static const std::vector<const Contest*> shipped = contests.contests();
    static const HeaderValues header = [] {
        HeaderValues values;
        values.readFile(QStringLiteral(RAVENQUAY_HEADER_TABLE));
        return values;
    }();
    const QString picked =
        shipped.empty() ? QString() : shipped[pick % shipped.size()]->names.front();
    const std::optional<LineList> asRead = utf8Lines(logBytes);
    const bool sameLines = asRead && *asRead == log;

    const CabrilloCheck check(contests, header);
    for (const QString& contest : {QString(), picked}) {
        const CheckReport found = check.check(log, contest);
        const std::vector<CheckFinding> listed = found.findings();
        qint64 errors = 0;
        for (const CheckFinding& f : listed) {
            require(f.line >= 1 && f.line <= std::max<qsizetype>(log.size(), 1), "finding's line");
            errors += f.error ? 1 : 0;
        }
        require(static_cast<qint64>(listed.size()) <= found.errors() + found.warnings(),
                "findings counted");
        require((errors > 0) == (found.errors() > 0), "errors listed");
        if (!sameLines)
            continue;
        const CheckReport fromBytes = check.check(logBytes, contest);
        require(fromBytes.errors() == found.errors() && fromBytes.warnings() == found.warnings() &&
                    fromBytes.qsos == found.qsos,
                "the bytes' counts are the lines'");
        const std::vector<CheckFinding> bytesListed = fromBytes.findings();
        require(bytesListed.size() == listed.size(), "the bytes' findings are the lines'");
        for (size_t i = 0; i < listed.size(); ++i)
            require(bytesListed[i].line == listed[i].line && bytesListed[i].text == listed[i].text,
                    "the bytes' findings are the lines'");
    }
    return 0;
}
