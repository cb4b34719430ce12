#pragma once

#include <QByteArray>

#include <cstdint>

namespace ravenquay {

// Deterministic realistic Cabrillo logs for benchmarks and tests: a header with
// CALLSIGN, CONTEST, CATEGORY, CLUB and SOAPBOX lines (one mentions QSOs), then
// CQ-WW-like column-aligned QSO lines in mixed CW/PH/RY/DG, CR LF line ends.
class LogGenerator {
public:
    struct Options {
        std::int64_t qsos = 1000;
        std::uint64_t seed = 1;
        bool transmitterColumn = false; // an occasional transmitter number after the exchange
        bool vhf = false;               // VHF band designators (50, 144, 432 ...) in place of kHz
    };

    static QByteArray generate(const Options& options);
};

} // namespace ravenquay
