#pragma once

#include <QString>
#include <QStringView>

// Text rules shared by the whole program: lengths in UTF-16 units, trimming of
// every character with code 32 or less, and the "TAG: value" shape of log lines.
namespace ravenquay::text {

constexpr bool isTrimmed(QChar c) noexcept { return c.unicode() <= 32; }

// Drops every leading and trailing character of code 32 or less.
QStringView trim(QStringView s) noexcept;

// The tag of a "TAG: value" line: the trimmed text before the first ':'.
// A line without ':' has no tag (the result is null).
QStringView tagOf(QStringView line) noexcept;

// The trimmed text after the first ':' (empty when there is none).
QStringView valueOf(QStringView line) noexcept;

// Replaces dst's contents with src, keeping dst's buffer when it is large enough.
void assign(QString& dst, QStringView src);

// Appends n in decimal without leading zeros.
void appendDecimal(QString& dst, qsizetype n);

} // namespace ravenquay::text
