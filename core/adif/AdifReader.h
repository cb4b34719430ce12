// AdifReader: an ADIF log read from bytes or a file, ADI or ADX, in its encoding.
#pragma once

#include "AdifLog.h"
#include "AdifRecordStream.h"
#include "TextEncoding.h"

#include <QByteArrayView>
#include <QString>

namespace ravenquay {

// Reads an ADIF log, ADI or ADX, whichever the bytes are (an ADX file starts
// with "<?xml" or "<ADX", blanks and a byte-order mark aside).
//
// ADI values are UTF-8 when the file has a UTF-8 mark or is valid UTF-8
// throughout (plain ASCII is); otherwise they are in the legacy code page that
// CharsetGuesser finds, the same on every system. A UTF-16 mark makes the file
// UTF-16, read as its UTF-8 equivalent. markless, unless the system's code
// page, is taken for a file without a mark, no questions asked.
//
// Anything that is no ADIF or would lose data throws a Failure whose message
// names the record (counted from 1) or the header and the line.
class AdifReader {
public:
    static AdifLog read(QByteArrayView bytes, const TextEncoding& markless = {});
    // Throws Failure "Cannot open file ..." as the other readers do.
    static AdifLog readFile(const QString& path, const TextEncoding& markless = {});

    // The same, a record at a time into stream: the memory of one record
    // whatever the log's size (an ADX file is read whole, then handed over).
    static void stream(QByteArrayView bytes, AdifRecordStream& stream,
                       const TextEncoding& markless = {});

    // The same for the bytes of a file the caller has mapped: pages behind
    // the reading are let go as they are for streamFile.
    static void streamMapped(QByteArrayView mapped, AdifRecordStream& stream,
                             const TextEncoding& markless = {});

    // The same from the file at path, mapped where it can be.
    static void streamFile(const QString& path, AdifRecordStream& stream,
                           const TextEncoding& markless = {});

    static bool isAdx(QByteArrayView bytes) noexcept;
};

} // namespace ravenquay
