// Bytes -> ADIF log -> Cabrillo log. The input holds a byte choosing the
// contest (0: the one the records name, else a contest of the shipped table),
// a byte of settings (bit 0: a sent exchange given, bit 1: a call given), and
// the ADIF log. Whatever the bytes, the export gives either problems and no
// log, or a log of printable ASCII lines ending in CR LF, one QSO line a
// converted record; the log handed over in pieces is the log made whole.
#include "CabrilloExport.h"
#include "ContestTable.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ravenquay;

namespace {

[[noreturn]] void mismatch(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ContestTable contests = [] {
        ContestTable table;
        table.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
        return table;
    }();
    static const std::vector<const Contest*> shipped = contests.contests();

    FuzzInput input(data, size);
    const std::uint8_t pick = input.byte();
    const std::uint8_t flags = input.byte();
    const QByteArrayView bytes = input.rest();

    CabrilloExport::Settings settings;
    if (pick > 0 && !shipped.empty())
        settings.contest = shipped[(pick - 1) % shipped.size()]->names.front();
    if (flags & 1)
        settings.sent = QStringLiteral("599 14");
    if (flags & 2)
        settings.callsign = QStringLiteral("DL1ABC");
    const CabrilloExport::Result r = CabrilloExport(contests, settings).fromBytes(bytes);
    const QByteArray text = r.text();
    if (r.problems.empty() == text.isEmpty())
        mismatch("a Cabrillo log with problems, or none without");
    if (!text.isEmpty() && !text.endsWith("\r\n"))
        mismatch("a Cabrillo log whose last line does not end in CR LF");
    qsizetype qsos = 0;
    for (const QByteArray& line : text.split('\n')) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if ((c < ' ' || c > '~') && !(c == '\r' && i == line.size() - 1))
                mismatch("a Cabrillo line outside printable ASCII");
        }
        qsos += line.startsWith("QSO: ") || line.startsWith("X-QSO: ");
    }
    if (r.problems.empty() && qsos != r.qsos)
        mismatch("a QSO line for other than each converted record");
    QByteArray pieces;
    r.write([&pieces](QByteArrayView piece) {
        pieces.append(piece);
        return true;
    });
    if (pieces != text)
        mismatch("the Cabrillo log in pieces differs from the whole");
    return 0;
}
