// ConvertCommand: ravenquay-convert, the command-line converter, and its exit status.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace ravenquay {

// The command-line converter: ravenquay-convert [--swl] [--reference]
// [--adif3] [--modes FILE] [--encoding NAME] [-o FILE] LOG, or with -d DIR LOG... many
// logs at once. Exit status 0 on success, 1 when a log, the mode table or an
// output fails (one line on err for each, nothing written for it), 2 on wrong
// usage. With --check LOG... it converts nothing: each Cabrillo log is checked
// (CabrilloCheck), its findings and a summary line go to out, and the exit
// status is 1 when some log has an error or cannot be read.
class ConvertCommand {
public:
    enum class ExitStatus { Success = 0, Failure = 1, Usage = 2 };

    // arguments exclude the program name; programDir is where the default
    // MODE.txt is looked for (FileLocations::modeTableFolder()); in is read for
    // the LOG "-".
    static ExitStatus run(const QStringList& arguments, const QString& programDir, std::FILE* out,
                          std::FILE* err, std::FILE* in = stdin);

    static QString usage();
};

} // namespace ravenquay
