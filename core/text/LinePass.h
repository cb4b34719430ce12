// LinePass: a log's lines handed out one at a time, afresh for each pass over them.
#pragma once

#include "LineList.h"
#include "TextEncoding.h"

#include <QByteArrayView>
#include <QStringView>

#include <functional>

namespace ravenquay {

class LogSource;

// What a reader that goes over a log more than once (the check, the scorer)
// takes: a Pass starts a pass over the log's lines, and the Lines it gives
// hand them out in order.
class LinePass {
public:
    // Puts the next line into line; false once the log has ended.
    using Lines = std::function<bool(QStringView& line)>;
    using Pass = std::function<Lines()>;

    // Each pass goes over lines from the first; lines must outlive the pass.
    static Pass over(const LineList& lines);
    // Each pass reads the lines of bytes afresh (TextLineReader); bytes must
    // outlive the pass.
    static Pass over(QByteArrayView bytes);
    // Each pass reads log afresh in encoding as it is when the pass starts;
    // at a pass's end malformed says whether the text was not the encoding.
    // log, encoding and malformed must outlive the pass.
    static Pass over(const LogSource& log, const TextEncoding& encoding, bool& malformed);
};

} // namespace ravenquay
