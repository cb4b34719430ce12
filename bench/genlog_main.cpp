// ravenquay-genlog QSOS SEED [--tx] [--vhf] > log.cbr
#include "LogGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
    // argc counts the program name too, so 3 is the least that holds both QSOS and SEED.
    if (argc < 3) {
        std::fprintf(stderr, "Usage: ravenquay-genlog QSOS SEED [--tx] [--vhf]\n");
        return 2;
    }
    ravenquay::LogGenerator::Options options;
    options.qsos = std::strtoll(argv[1], nullptr, 10);
    options.seed = std::strtoull(argv[2], nullptr, 10);
    for (int i = 3; i < argc; ++i) {
        // The |= keeps a switch on once seen: in "--tx --vhf" the second argument compares false
        // with "--tx" and must not clear it.
        options.transmitterColumn |= std::strcmp(argv[i], "--tx") == 0;
        options.vhf |= std::strcmp(argv[i], "--vhf") == 0;
    }
    const QByteArray log = ravenquay::LogGenerator::generate(options);
    return std::fwrite(log.constData(), 1, static_cast<size_t>(log.size()), stdout) ==
                   static_cast<size_t>(log.size())
               ? 0
               : 1;
}
