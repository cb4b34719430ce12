// IcuDecoder: a text in a code page that ICU converts, decoded a piece at a time.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct UConverter;

namespace ravenquay {

// Decodes a text in a code page that ICU converts, a piece at a time: a
// character cut between two pieces is put together, whatever the code page. A
// byte or sequence the code page does not define becomes U+FFFD, as a broken
// UTF-8 character does.
class IcuDecoder {
public:
    // name must be one ICU knows (TextEncoding::fromName checked it).
    explicit IcuDecoder(const QByteArray& name);
    ~IcuDecoder();

    IcuDecoder(const IcuDecoder&) = delete;
    IcuDecoder& operator=(const IcuDecoder&) = delete;

    // Decodes bytes, which follow those of earlier calls, to out, which has
    // room for requiredSpace(bytes.size()) units; last says that no bytes
    // follow, so that an unfinished character is shown as broken. Returns the
    // end of what was written.
    char16_t* decode(QByteArrayView bytes, char16_t* out, bool last);

    static qsizetype requiredSpace(qsizetype bytes) noexcept { return 2 * bytes + 16; }

private:
    UConverter* converter_ = nullptr;
};

} // namespace ravenquay
