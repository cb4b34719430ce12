// CommandStreams: what the converter's commands share of their streams: the lines they
// print, a subject's failure, the log a name opens, a check's findings.
#pragma once

#include "LogSource.h"

#include <QString>

#include <cstdio>

namespace ravenquay {

class CheckReport;

namespace cli {

inline constexpr char kProgram[] = "ravenquay-convert";

// text to stream in the system's 8-bit code page, flushed.
void print(std::FILE* stream, const QString& text);
// "PROGRAM: SUBJECT: MESSAGE" on err.
void fail(std::FILE* err, const QString& subject, const QString& message);
// "Cannot write to standard output. <reason>"
QString standardOutputFailure(int error);
// The log a command line names: standard input for "-", else the file.
LogSource openLog(const QString& name, std::FILE* in);
// The findings of a check as the converter prints them, "PROGRAM: NAME:LINE:
// error: TEXT", a line each.
QString findingLines(const QString& name, const CheckReport& report);

} // namespace cli

} // namespace ravenquay
