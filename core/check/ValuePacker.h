// ValuePacker: calls and exchange values as numbers, for the checks across
// lines.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

namespace ravenquay {

// Calls and exchange values as numbers, so that a million QSOs are compared
// without a string each: a text of up to 12 characters of 0-9, A-Z (either
// case), '/' and '-' packs into 64 bits, 39 symbols a character; any other
// text gets a number above those, kept with its text.
class ValuePacker {
public:
    // The number of a text that packs, 0 for one that does not: a function
    // of the text alone, so it may be taken on any thread. Inline: it is
    // taken for every call and value of the log.
    static quint64 packed(QStringView text) {
        if (text.isEmpty() || text.size() > kMaxPacked)
            return 0;
        quint64 value = 0;
        for (const QChar c : text) {
            const int digit = symbolOf(c.unicode());
            if (digit == 0)
                return 0;
            value = value * kBase + static_cast<quint64>(digit);
        }
        return value;
    }

    // The number of text; its packed number when known.
    quint64 code(QStringView text, quint64 packedCode) {
        return packedCode != 0 ? packedCode : code(text);
    }

    // The number of text, upper case and lower case alike.
    quint64 code(QStringView text);

    // The text of a number code() gave, upper case.
    QString text(quint64 code) const;

private:
    static constexpr qsizetype kMaxPacked = 12;
    static constexpr quint64 kBase = 39;
    // 39^12: every packed text lies below.
    static constexpr quint64 kLimit = 12381557655576425121ULL;
    static constexpr char16_t kSymbols[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/-";

    static int symbolOf(char16_t u) {
        if (u >= u'0' && u <= u'9')
            return u - u'0' + 1;
        if (u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - u'a' + u'A');
        if (u >= u'A' && u <= u'Z')
            return u - u'A' + 11;
        if (u == u'/')
            return 37;
        if (u == u'-')
            return 38;
        return 0;
    }

    QHash<QString, quint64> others_;
    std::vector<QString> texts_;
};

} // namespace ravenquay
