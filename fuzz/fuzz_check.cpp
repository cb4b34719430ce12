// Bytes -> the log check. The input holds a byte choosing the contest the log
// is checked against (0: the one its CONTEST line names, else a contest of the
// shipped table) and the log. Besides finding crashes it holds the findings to
// the log and to the report's counts: every finding names a line of the log
// (its last for what concerns the whole log), the findings listed are no more
// than those counted, and errors are listed when there are any. A log read as
// lines and the same log's UTF-8 bytes read a piece at a time give the same
// findings.
#include "CabrilloCheck.h"
#include "CheckReport.h"
#include "ContestTable.h"
#include "FuzzInput.h"
#include "HeaderValues.h"
#include "LineList.h"
#include "TextFileReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ravenquay;

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

bool sameFindings(const std::vector<CheckFinding>& a, const std::vector<CheckFinding>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const CheckFinding& x, const CheckFinding& y) {
            return x.line == y.line && x.error == y.error && x.rule == y.rule && x.text == y.text;
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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

    FuzzInput input(data, size);
    const std::uint8_t pick = input.byte();
    const QByteArrayView logBytes = input.rest();
    QString contest;
    if (pick > 0 && !shipped.empty())
        contest = shipped[(pick - 1) % shipped.size()]->names.front();

    const LineList log = TextFileReader::decodeLines(logBytes);
    const CabrilloCheck check(contests, header);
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

    // The lines in UTF-8, when they read back as the same lines, checked
    // from the bytes a piece at a time.
    QString joined;
    for (qsizetype i = 0; i < log.size(); ++i) {
        joined.append(log.at(i));
        joined.append(u'\n');
    }
    const QByteArray written = joined.toUtf8();
    if (TextFileReader::decodeLines(written) == log) {
        const CheckReport again = check.check(QByteArrayView(written), contest);
        require(sameFindings(again.findings(), listed) && again.qsos == found.qsos,
                "the check of the log's bytes and of its lines");
    }
    return 0;
}
