// ConvertOptions: the converter's command line as read, and its help text.
#pragma once

#include "TextEncoding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravenquay {

// The converter's command line, read through QCommandLineParser: `--opt value`
// and `--opt=value`, `--` ends the options, `-` is a LOG (standard input).
class ConvertOptions {
public:
    enum class Request { Convert, Help, Version };

    // What a command line asks for, or why it is wrong usage (error is then
    // set: one line, without the program's name).
    struct Parsed;
    static Parsed parse(const QStringList& arguments);

    // The --help text: the synopsis and every option the parser knows.
    static QString helpText();

    bool listener = false;
    bool reference = false;
    bool adif3 = false;
    bool quiet = false;           // no warnings; with check, the summary lines alone
    bool cabrillo = false;        // ADIF logs to Cabrillo
    bool check = false;           // Cabrillo logs checked, nothing written
    bool score = false;           // Cabrillo logs scored, nothing written
    std::optional<QString> merge; // the logbook the logs are merged into
    std::optional<QString> contest;
    std::optional<QString> header;
    QString sent;
    // The UTC window of --from and --to, both included; invalid when not given.
    QDateTime from;
    QDateTime to;
    std::optional<QString> modes;
    std::optional<QString> cty; // the country file
    std::optional<TextEncoding> encoding;
    QString output;
    std::optional<QString> folder;
    QStringList logs;

    // The output file of a LOG with -d: DIR/<LOG's name without its last
    // extension>.adi (.log with --cabrillo), standard input being "stdin".
    QString batchOutput(const QString& log) const;
    // Whether the output goes to standard output (no -o, or -o -).
    bool toStandardOutput() const { return output.isEmpty() || output == u"-"; }
};

struct ConvertOptions::Parsed {
    Request request = Request::Convert;
    ConvertOptions options;
    QString error;
};

} // namespace ravenquay
