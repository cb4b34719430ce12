// LinePass: the passes over a LineList and over a log's bytes.
#include "LinePass.h"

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

} // namespace ravenquay
