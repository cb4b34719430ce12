#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace ravenquay {

// The command-line converter: ravenquay-convert [--swl] [--reference]
// [--modes FILE] [-o FILE] LOG. Exit status 0 on success, 1 when the log, the
// mode table or the output fails (one line on err, nothing written), 2 on
// wrong usage.
class ConvertCommand {
public:
    enum class ExitStatus { Success = 0, Failure = 1, Usage = 2 };

    // arguments exclude the program name; programDir is where the default
    // MODE.txt is looked for (FileLocations::modeTableFolder()).
    static ExitStatus run(const QStringList& arguments, const QString& programDir, std::FILE* out,
                          std::FILE* err);

    static QString usage();
};

} // namespace ravenquay
