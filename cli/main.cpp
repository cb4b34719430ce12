// main: ravenquay-convert's entry point, handing the command line to ConvertCommand.
#include "ConvertCommand.h"
#include "FileLocations.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char* argv[]) {
#ifdef _WIN32
    // The ADIF bytes go out exactly as written, CR LF included.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Must exist before arguments() and applicationDirPath() are called, as both depend on it.
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return static_cast<int>(ravenquay::ConvertCommand::run(
        arguments,
        ravenquay::FileLocations::forProgram(QCoreApplication::applicationDirPath())
            .modeTableFolder(),
        stdout, stderr));
}
