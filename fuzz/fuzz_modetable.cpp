// Bytes -> mode table -> lookups. The input holds a byte giving the length of
// the table's bytes, the table, then the codes to look up, one per line. Every
// answer, fresh or remembered, must be the one a plain scan of the table gives.
#include "FuzzInput.h"
#include "LineList.h"
#include "ModeTable.h"
#include "TextFileReader.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ravenquay;

namespace {

std::u16string plain(QStringView s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                          static_cast<size_t>(s.size()));
}

std::u16string trimmed(const std::u16string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && s[b] <= 32)
        ++b;
    while (e > b && s[e - 1] <= 32)
        --e;
    return s.substr(b, e - b);
}

// Every line holding the code matches, the last match wins: the text after
// the first '=' of the trimmed line, or all of it. No match: the code itself.
std::u16string lookup(const std::vector<std::u16string>& table, const std::u16string& code) {
    std::u16string result = code;
    if (code.empty())
        return result;
    for (const std::u16string& line : table) {
        if (line.find(code) == std::u16string::npos)
            continue;
        const std::u16string t = trimmed(line);
        const size_t eq = t.find(u'=');
        result = eq == std::u16string::npos ? t : t.substr(eq + 1);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const QByteArrayView tableBytes = input.take(input.byte());
    const LineList lines = TextFileReader::decodeLines(tableBytes);
    const LineList codes = TextFileReader::decodeLines(input.rest());

    std::vector<std::u16string> table;
    for (qsizetype i = 0; i < lines.size(); ++i)
        table.push_back(plain(lines.at(i)));

    const ModeTable modes(lines);
    // Forwards, then backwards: the remembered answers get used and replaced.
    for (int round = 0; round < 2; ++round) {
        for (qsizetype k = 0; k < codes.size(); ++k) {
            const QStringView code = codes.at(round == 0 ? k : codes.size() - 1 - k);
            const std::u16string expected = lookup(table, plain(code));
            if (plain(modes.Mode(code)) != expected || plain(modes.modeView(code)) != expected) {
                std::fprintf(stderr, "mismatch for a code of %lld characters\n",
                             static_cast<long long>(code.size()));
                std::abort();
            }
        }
    }
    return 0;
}
