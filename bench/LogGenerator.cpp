/*
 * Builds a whole contest log in memory: a fixed header, one line per QSO, and an end line. A
 * single random generator, started from the seed, supplies every varying value, so repeated calls
 * in one program with the same options return the same bytes. A minute counter that never runs
 * backwards supplies the dates and times.
 */
#include "LogGenerator.h"

#include <array>
#include <cstdio>

namespace ravenquay {

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be positive, as zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

constexpr std::array kPrefixes = {"K", "W", "N", "AA", "DL", "G", "F", "I", "JA", "VK", "ZL",
                                  "PY", "LU", "UA", "SP", "OK", "HB9", "EA", "ON", "PA", "SM",
                                  "OH", "LA", "OZ", "VE", "XE", "ZS", "9A", "S5", "YU", "4X"};
constexpr std::array kBands = {1830, 3525, 7025, 14025, 21025, 28025};
constexpr std::array kVhf = {50, 70, 144, 222, 432, 902};
// Repeats act as weights: three of seven entries make CW three times as likely as RY.
constexpr std::array kModes = {"CW", "CW", "CW", "PH", "PH", "RY", "DG"};

void randomCall(Random& r, char* out, size_t size) {
    // Zero-filled, so one to three letters always leave a terminator.
    char suffix[4] = {};
    const int letters = 1 + r.below(3);
    for (int i = 0; i < letters; ++i)
        suffix[i] = static_cast<char>('A' + r.below(26));
    std::snprintf(out, size, "%s%d%s", kPrefixes[static_cast<size_t>(r.below(kPrefixes.size()))],
                  r.below(10), suffix);
}

} // namespace

QByteArray LogGenerator::generate(const Options& options) {
    Random r(options.seed);
    QByteArray out;
    // Enough to avoid regrowth: a QSO line takes 79 characters, 2 more with a transmitter number
    // and 2 for CR LF, so 83 at most.
    out.reserve(400 + options.qsos * 84);
    out.append("START-OF-LOG: 3.0\r\n"
               "CONTEST: CQ-WW-CW\r\n"
               "CALLSIGN: N0CALL\r\n"
               "CATEGORY-OPERATOR: SINGLE-OP\r\n"
               "CATEGORY-BAND: ALL\r\n"
               "CATEGORY-MODE: MIXED\r\n"
               "CATEGORY-POWER: HIGH\r\n"
               "CLAIMED-SCORE: 123456\r\n"
               "CLUB: YANKEE CLIPPER CONTEST CLUB\r\n"
               "CREATED-BY: ravenquay-genlog\r\n"
               "NAME: A. Operator\r\n"
               "SOAPBOX: Thank you for many QSO.\r\n"
               "SOAPBOX: Good conditions on 20 m.\r\n");
    char line[160];
    char mine[16];
    char theirs[16];
    int minute = 0;
    for (std::int64_t i = 0; i < options.qsos; ++i) {
        const char* mode = kModes[static_cast<size_t>(r.below(kModes.size()))];
        const bool phone = mode[0] == 'P';
        // Outside VHF the base is spread by 0 to 69: 14025 becomes 14025 to 14094, and phone moves
        // that up to 14175 to 14244.
        int freq = options.vhf ? kVhf[static_cast<size_t>(r.below(kVhf.size()))]
                               : kBands[static_cast<size_t>(r.below(kBands.size()))] + r.below(70);
        if (phone && !options.vhf)
            freq += 150;
        minute += r.below(3);
        // Days run from 4 to 27 and then start again, so the date stays valid in November however
        // long the log. Minute 1505 gives day 5 and hhmm 105, printed as 0105.
        const int day = 4 + (minute / 1440) % 24;
        const int hhmm = ((minute / 60) % 24) * 100 + minute % 60;
        std::snprintf(mine, sizeof mine, "N0CALL");
        randomCall(r, theirs, sizeof theirs);
        // The trailing space keeps the columns aligned with the three-digit report.
        const char* rst = phone ? "59 " : "599";
        int n = std::snprintf(line, sizeof line,
                              "QSO: %5d %s 2020-11-%02d %04d %-13s %s %-6d %-13s %s %-6d", freq,
                              mode, day, hhmm, mine, rst, 5, theirs, rst, 1 + r.below(40));
        // With the column off no number is drawn here, so turning it on also changes the lines
        // that follow.
        if (options.transmitterColumn && r.below(8) == 0)
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %d", r.below(2));
        out.append(line, n);
        out.append("\r\n");
    }
    out.append("END-OF-LOG:\r\n");
    return out;
}

} // namespace ravenquay
