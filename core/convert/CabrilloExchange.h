// CabrilloExchange: a record's sent or received exchange fitted to a contest's template, or
// taken as logged.
#pragma once

#include "AsciiTransliterator.h"
#include "CabrilloColumns.h"
#include "CabrilloFields.h"
#include "ContestTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <span>
#include <vector>

namespace ravenquay {

// One side's exchange of a record as the contest's template has it: the first
// candidate string (STX_STRING or SRX_STRING, the --sent text) that fits one
// of the side's alternatives, else the template's tokens from the typed fields
// (RST_SENT, STX, MY_CQ_ZONE ..., RST_RCVD, SRX, CQZ ...) with the string's
// tokens filling the gaps; a side that fits none is taken as logged. The
// tokens are views into the Side filled or into the record, made printable
// ASCII in upper case.
class CabrilloExchange {
public:
    using Field = CabrilloFields::Field;
    using Record = CabrilloFields::Record;
    static constexpr qsizetype kMaxTokens = 16;
    using Tokens = QVarLengthArray<QStringView, kMaxTokens>;
    // A side's tokens and the columns they fill, with the text they are views of.
    struct Side {
        QString given;                         // a candidate made ASCII
        std::array<QString, kMaxTokens> typed; // values of typed fields made ASCII
        // Into given, typed or, for the received side, the record's values.
        std::array<QStringView, kMaxTokens> tokens;
        std::vector<TokenKind> kinds;
    };
    // How long a value made of a record's must last.
    enum class Keep { ForThisRecord, ForLaterRecords };

    // What settles a side that a record does not hold, for the messages.
    static constexpr QStringView kSentSettles =
        u"--sent or the Cabrillo Header window's Sent settles it";
    static constexpr QStringView kReceivedSettles =
        u"an export from the logger that holds the exchange settles it";

    // sent: the exchange sent in every QSO, or empty. contest must outlive this.
    CabrilloExchange(const Contest& contest, QString sent);

    // The --sent text, printable ASCII in upper case with single blanks.
    const QString& sent() const noexcept { return sent_; }

    // The first of candidates, or the typed fields with its tokens filling the
    // gaps, that fits one of side's alternatives, into out; false with problem
    // set to why none does, and to what settles it. mine: the sent side. For a
    // row whose alternatives depend on where a station is, only those for
    // place (Contest::placeOf the side's call) are made from typed fields.
    bool fill(const std::vector<ExchangeTemplate>& side, const std::vector<QStringList>& places,
              QStringView place, Record record, bool mine, std::span<const QStringView> candidates,
              Side& out, QString& problem);
    // A side as logged: STX_STRING/SRX_STRING's tokens, upper case, after the
    // report when the string does not start with it; else the typed fields of
    // the alternative they fill most (for a contest outside the table, the
    // report and STX/SRX); else, sent, the --sent text. False with problem set
    // when there is nothing.
    bool asLogged(const std::vector<ExchangeTemplate>& side, const std::vector<QStringList>& places,
                  QStringView place, Record record, bool mine, Side& out, QString& problem);
    // The received exchange as a string: SRX_STRING, else the first logger's
    // field that holds one; null when none does.
    static QStringView receivedString(Record record);

    // value trimmed, in printable ASCII, upper case. ForThisRecord: the value
    // itself when it is so already, else in out. Inline: it runs for several
    // values of every record.
    QStringView ascii(QStringView value, QString& out, Keep keep) {
        value = CabrilloColumns::trim(value);
        const qsizetype n = value.size();
        const char16_t* const in = value.utf16();
        // Printable ASCII in upper case, as nearly every value is, stands as it
        // is unless it must outlive the record.
        bool printable = true;
        bool upper = true;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = in[i];
            printable &= static_cast<char16_t>(u - 32) <= 94;
            upper &= !(u >= u'a' && u <= u'z');
        }
        if (!printable) {
            // Anything else goes to the transliteration.
            out = transliterator_.toAscii(value).trimmed().toUpper();
            return out;
        }
        if (upper && keep == Keep::ForThisRecord)
            return value;
        out.resize(n);
        char16_t* const o = reinterpret_cast<char16_t*>(out.data());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = in[i];
            o[i] = (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u;
        }
        return out;
    }
    // The transliteration ascii() uses, for a value kept in its letter case.
    AsciiTransliterator& transliterator() noexcept { return transliterator_; }

private:
    // The value of a template token from the record's typed fields into out;
    // empty when it has none.
    QStringView typedValue(TokenKind kind, Record record, bool mine, QString& out);

    const Contest& contest_;
    QString sent_;
    AsciiTransliterator transliterator_;
};

} // namespace ravenquay
