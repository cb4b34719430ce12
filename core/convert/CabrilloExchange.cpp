// CabrilloExchange: a side's exchange fitted to the contest's template from the record's
// strings and typed fields, or taken as logged.
#include "CabrilloExchange.h"

#include <algorithm>
#include <utility>

namespace ravenquay {

namespace {

using Field = CabrilloFields::Field;

// The fields in which loggers keep the received exchange as copied, for a
// contest ADIF (or the logger) has no field of: read where SRX_STRING is
// empty, in this order. Only a received exchange's field belongs here.
constexpr Field kLoggerReceivedFields[] = {
    Field::N1mmExchange1, // N1MM Logger+: "Exchange 1" of its entry window
};

} // namespace

// Turns one side of a record's exchange, sent or received, into tokens and the column kind of
// each. fill() is the strict way: it matches candidate strings and typed fields against the
// contest's alternatives, and asLogged() is the lenient one, which takes what the record holds
// whether it fits or not. Both read typed fields through typedValue() and clean text through
// ascii(), and both leave views in the Side they are given. The Side's strings, and for a received
// side the record too, must therefore stay unchanged for as long as its tokens are read.
CabrilloExchange::CabrilloExchange(const Contest& contest, QString sent) : contest_(contest) {
    sent_ = ascii(sent, sent_, Keep::ForLaterRecords).toString().simplified();
}

// The sent side has no field for precedence, check, class, DOK or age.
QStringView CabrilloExchange::typedValue(TokenKind kind, Record record, bool mine, QString& out) {
    // The sent side's values stand for later records too.
    const Keep keep = mine ? Keep::ForLaterRecords : Keep::ForThisRecord;
    // Picks from a pair of fields by side, so that each case below names the sent field first and
    // the received one second.
    const auto field = [record, mine](Field myField, Field theirField) {
        return record[static_cast<size_t>(mine ? myField : theirField)];
    };
    // On the sent side this gives an empty view, so such a token can come only from the string's
    // tokens. The record's field describes the other station and must not be sent as one's own.
    const auto theirs = [record, mine](Field f) {
        return mine ? QStringView() : record[static_cast<size_t>(f)];
    };
    // A kind without a value here yields an empty view, which fill() takes as a gap for the
    // string's tokens and asLogged() leaves out.
    switch (kind) {
    case TokenKind::Report:
        return ascii(field(Field::RstSent, Field::RstRcvd), out, keep);
    case TokenKind::Serial:
        return ascii(field(Field::Stx, Field::Srx), out, keep);
    case TokenKind::CqZone:
        return ascii(field(Field::MyCqZone, Field::Cqz), out, keep);
    case TokenKind::ItuZone:
        return ascii(field(Field::MyItuZone, Field::Ituz), out, keep);
    case TokenKind::State:
    case TokenKind::District:
        return ascii(field(Field::MyState, Field::State), out, keep);
    case TokenKind::Section:
        return ascii(field(Field::MyArrlSect, Field::ArrlSect), out, keep);
    case TokenKind::Name: {
        // A logbook keeps the whole name; the exchange is one word of it.
        const QStringView name = ascii(field(Field::MyName, Field::Name), out, keep);
        // ascii() has trimmed the name, so a blank can't be its first character and the word is
        // empty only when the name is: "JOHN SMITH" gives "JOHN".
        const qsizetype blank = name.indexOf(u' ');
        return blank >= 0 ? name.first(blank) : name;
    }
    case TokenKind::Power:
        return ascii(field(Field::TxPwr, Field::RxPwr), out, keep);
    case TokenKind::Locator: {
        // Contests exchange the four-character square.
        const QStringView grid =
            CabrilloColumns::trim(field(Field::MyGridsquare, Field::Gridsquare));
        // The value is trimmed before the cut, or leading blanks would count among the four
        // characters. The minimum is needed because first() must not be asked for more than the
        // view holds: "JO62QM" gives "JO62", "JO" stays "JO".
        return ascii(grid.first(std::min<qsizetype>(4, grid.size())), out, keep);
    }
    case TokenKind::Iota:
        return ascii(field(Field::MyIota, Field::Iota), out, keep);
    case TokenKind::Precedence:
        return ascii(theirs(Field::Precedence), out, keep);
    case TokenKind::Check:
        return ascii(theirs(Field::Check), out, keep);
    case TokenKind::Class:
        return ascii(theirs(Field::Class), out, keep);
    case TokenKind::Dok:
        return ascii(theirs(Field::DarcDok), out, keep);
    case TokenKind::Age:
        return ascii(theirs(Field::Age), out, keep);
    // Free text has no typed field, so a token of this kind must come from the string.
    case TokenKind::Text:
        break;
    }
    return {};
}

// Goes through the candidates in order, trying each as a whole before the typed fields with its
// tokens in the gaps. The typed fields are tried only inside that loop, so at least one candidate
// is needed, even an empty one. On failure out may hold parts of the attempts and must not be
// read.
bool CabrilloExchange::fill(const std::vector<ExchangeTemplate>& side,
                            const std::vector<QStringList>& places, QStringView place,
                            Record record, bool mine, std::span<const QStringView> candidates,
                            Side& out, QString& problem) {
    // Alternatives are skipped by place only when this is true. Otherwise each of them is tried.
    const bool byPlace = ExchangeFit::someFor(places, place);
    // Copies the kinds of the alternative that fitted, after its tokens are in place. Kinds from
    // an earlier use of out are cleared first, since they would otherwise stand before the new
    // ones.
    const auto take = [&out](const ExchangeTemplate& kinds) {
        out.kinds.clear();
        for (const ExchangeToken& k : kinds)
            out.kinds.push_back(k.kind);
        return true;
    };
    // Later attempts don't overwrite this, so the message speaks of the first thing that failed,
    // which for a candidate with tokens is usually the string as written.
    QString firstProblem;
    bool firstMissing = false; // the first problem is a token the record lacks
    Tokens given;
    for (const QStringView candidate : candidates) {
        CabrilloColumns::split(
            ascii(candidate, out.given, mine ? Keep::ForLaterRecords : Keep::ForThisRecord), given);
        // out.tokens has room for kMaxTokens, so a longer string is not copied whole. Its leading
        // tokens can still fill gaps below.
        if (!given.isEmpty() && given.size() <= kMaxTokens) {
            const ExchangeFit::Fit whole =
                ExchangeFit::fit(side, given, places, place, contest_.codes.get());
            if (whole.alternative >= 0) {
                std::copy(given.begin(), given.end(), out.tokens.begin());
                return take(side[static_cast<size_t>(whole.alternative)]);
            }
            if (firstProblem.isEmpty())
                firstProblem = whole.problem;
        }
        // The typed fields, the given tokens filling what they leave open.
        for (size_t a = 0; a < side.size(); ++a) {
            const ExchangeTemplate& kinds = side[a];
            if (kinds.size() > static_cast<size_t>(kMaxTokens) ||
                (byPlace && !ExchangeFit::isFor(places, a, place)))
                continue;
            // Counts the given tokens used up, and moves only where a typed field is empty. For
            // report, serial and section with RST_RCVD 599, no SRX, ARRL_SECT EMA and the string
            // "12 X", the tokens become 599, 12, EMA, and X is left over without spoiling the fit.
            qsizetype next = 0;
            bool fits = true;
            for (size_t i = 0; i < kinds.size() && fits; ++i) {
                // Each position has a string of its own in out.typed, as a shared one would change
                // the text under the views already stored.
                QStringView t = typedValue(kinds[i].kind, record, mine, out.typed[i]);
                if (t.isEmpty() && next < given.size())
                    t = given[next++];
                out.tokens[i] = t;
                fits = !t.isEmpty() && ExchangeFit::fits(kinds[i], t, contest_.codes.get());
                // firstMissing is set together with firstProblem, so it stays false when the first
                // problem came from matching the whole string.
                if (!fits && firstProblem.isEmpty()) {
                    const QStringView kind = TokenKinds::name(kinds[i].kind);
                    firstMissing = t.isEmpty();
                    firstProblem = t.isEmpty() ? QStringLiteral("no %1").arg(kind)
                                               : QStringLiteral("'%1' is no %2").arg(t, kind);
                }
            }
            if (fits)
                return take(kinds);
        }
    }
    // The three values go in by one arg() call, which replaces all places at once, so a "%1"
    // inside a logged value is not taken for a place to fill.
    problem = QStringLiteral("the %1 exchange does not fit %2: %3")
                  .arg(mine ? u"sent" : u"received", contest_.names.front(), firstProblem);
    // The station's own exchange is settled by giving it; one the other
    // station sent only by the log that holds it. A value logged wrong is
    // as the operator logged it.
    if (mine)
        problem += QStringLiteral(" (%1)").arg(kSentSettles);
    else if (firstMissing)
        problem += QStringLiteral(" (%1)").arg(kReceivedSettles);
    return false;
}

bool CabrilloExchange::asLogged(const std::vector<ExchangeTemplate>& side,
                                const std::vector<QStringList>& places, QStringView place,
                                Record record, bool mine, Side& out, QString& problem) {
    const bool byPlace = ExchangeFit::someFor(places, place);
    // A sent side is copied into out even when its text needs no change, so that its tokens
    // outlast the record. A received side may keep views into the record.
    const Keep keep = mine ? Keep::ForLaterRecords : Keep::ForThisRecord;
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    Tokens tokens;
    CabrilloColumns::split(
        ascii(mine ? value(Field::StxString) : receivedString(record), out.given, keep), tokens);
    if (!tokens.isEmpty()) {
        const QStringView report =
            ascii(value(mine ? Field::RstSent : Field::RstRcvd), out.typed[0], keep);
        // Puts the report in front unless the string starts with it: with RST_RCVD 599, "12 MA"
        // becomes 599 12 MA, while "599 12 MA" stays as it is.
        if (!report.isEmpty() && tokens.front() != report)
            tokens.insert(tokens.cbegin(), report);
    } else if (side.empty()) {
        // Without alternatives there is no template to follow, so the report and then the serial
        // are taken, each in its own string of out.typed.
        for (const auto& [i, f] : {std::pair{0, mine ? Field::RstSent : Field::RstRcvd},
                                   std::pair{1, mine ? Field::Stx : Field::Srx}}) {
            const QStringView t = ascii(value(f), out.typed[static_cast<size_t>(i)], keep);
            if (!t.isEmpty())
                tokens.push_back(t);
        }
    } else {
        // The alternative whose typed fields hold the most.
        const ExchangeTemplate* most = nullptr;
        // Starting from 0 with a strict comparison, an alternative without a value is not chosen
        // and the earlier one wins a tie: counts of 2, 3 and 3 pick the second.
        qsizetype held = 0;
        for (size_t a = 0; a < side.size(); ++a) {
            const ExchangeTemplate& kinds = side[a];
            if (byPlace && !ExchangeFit::isFor(places, a, place))
                continue;
            qsizetype n = 0;
            QString scratch;
            // One scratch string will do for this pass, as only whether a value is empty matters
            // and no view of it is kept.
            for (const ExchangeToken& k : kinds)
                n += typedValue(k.kind, record, mine, scratch).isEmpty() ? 0 : 1;
            if (n > held) {
                held = n;
                most = &kinds;
            }
        }
        // most is null when no typed field had a value, and tokens then stay empty for the steps
        // below. The size check keeps i within out.typed.
        if (most && most->size() <= static_cast<size_t>(kMaxTokens)) {
            for (size_t i = 0; i < most->size(); ++i) {
                const QStringView t = typedValue((*most)[i].kind, record, mine, out.typed[i]);
                if (!t.isEmpty())
                    tokens.push_back(t);
            }
        }
    }
    // The last resort of the sent side. out.given can be overwritten here because no token is a
    // view of it any more.
    if (tokens.isEmpty() && mine && !sent_.isEmpty())
        CabrilloColumns::split(ascii(sent_, out.given, keep), tokens);
    if (tokens.isEmpty()) {
        problem = mine ? QStringLiteral("no sent exchange: give it with --sent (the Cabrillo "
                                        "Header window's Sent)")
                       : QStringLiteral("no received exchange (%1)").arg(kReceivedSettles);
        return false;
    }
    // Checked after the report is added: a string of 16 tokens with a report put in front makes 17
    // and is refused before the copy into out.tokens.
    if (tokens.size() > kMaxTokens) {
        problem = QStringLiteral("the %1 exchange has more than %2 tokens")
                      .arg(mine ? u"sent" : u"received")
                      .arg(kMaxTokens);
        return false;
    }
    std::copy(tokens.begin(), tokens.end(), out.tokens.begin());
    // The columns of an alternative of that length, else a report's and text's.
    out.kinds.clear();
    // The first alternative of the same length lends its kinds. Only the count is compared, since
    // the values are taken as logged.
    for (const ExchangeTemplate& kinds : side) {
        if (kinds.size() == static_cast<size_t>(tokens.size())) {
            for (const ExchangeToken& k : kinds)
                out.kinds.push_back(k.kind);
            return true;
        }
    }
    for (qsizetype i = 0; i < tokens.size(); ++i)
        out.kinds.push_back(i == 0 && TokenKinds::hasShape(TokenKind::Report, tokens[i])
                                ? TokenKind::Report
                                : TokenKind::Text);
    return true;
}

// The value comes back as the record has it, untrimmed, and blanks alone count as empty. Callers
// clean it with ascii(), as asLogged() does.
QStringView CabrilloExchange::receivedString(Record record) {
    const QStringView srx = record[static_cast<size_t>(Field::SrxString)];
    if (!CabrilloColumns::trim(srx).isEmpty())
        return srx;
    for (const Field f : kLoggerReceivedFields)
        if (const QStringView v = record[static_cast<size_t>(f)];
            !CabrilloColumns::trim(v).isEmpty())
            return v;
    return srx;
}

} // namespace ravenquay
