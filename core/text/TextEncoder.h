// TextEncoder: lines turned into the bytes of a saved text in the system's code page.
#pragma once

#include "LineSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringEncoder>

#include <functional>

namespace ravenquay {

// Turns lines into the bytes of a saved text: the system's 8-bit code page, a
// UTF-8 mark before the first line when that code page is UTF-8, CR LF after
// every line, U+FFFD (or the system's own replacement) for a character the code
// page cannot hold. The bytes go to output in blocks of about kBlockBytes, so a
// text of any length needs one small buffer.
class TextEncoder final : public LineSink {
public:
    // output must take the whole block or throw.
    using Output = std::function<void(QByteArrayView bytes)>;
    // A text that continues one begun by another encoder takes no mark.
    enum class Start { Text, Continuation };
    explicit TextEncoder(Output output, Start start = Start::Text);

    void addLine(QStringView line) override;
    // Hands what is buffered to output.
    void flush();

    static bool systemCodePageIsUtf8();

    static constexpr qsizetype kBlockBytes = qsizetype{32} << 10;

private:
    char* encode(QStringView line, char* out);
    void append(QStringView text);

    Output output_;
    QStringEncoder encoder_;
    QByteArray buffer_;
    qsizetype used_ = 0;
    bool markPending_;
    const bool utf8_;
};

} // namespace ravenquay
