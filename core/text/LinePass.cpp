// LinePass: the passes over a LineList, a log's bytes and a log source.
#include "LinePass.h"

#include "LogSource.h"
#include "TextLineReader.h"

#include <memory>

namespace ravenquay {

LinePass::Pass LinePass::over(const LineList& lines) {
    return [&lines]() -> Lines {
        return [&lines, i = qsizetype{0}](QStringView& line) mutable {
            if (i >= lines.size())
                return false;
            line = lines.at(i++);
            return true;
        };
    };
}

LinePass::Pass LinePass::over(QByteArrayView bytes) {
    return [bytes]() -> Lines {
        // Shared: Lines is a std::function, which must be copyable.
        auto reader = std::make_shared<TextLineReader>(bytes);
        return [reader](QStringView& line) { return reader->next(line); };
    };
}

LinePass::Pass LinePass::over(const LogSource& log, const TextEncoding& encoding, bool& malformed) {
    return [&log, &encoding, &malformed]() -> Lines {
        std::shared_ptr<TextLineReader> reader = log.lines(encoding);
        return [reader, &malformed](QStringView& line) {
            if (reader->next(line))
                return true;
            malformed = reader->malformed();
            return false;
        };
    };
}

} // namespace ravenquay
