/*
 * Splits one log line into QsoFields by taking blank-separated fields off the front of a shrinking
 * view, in a fixed order. Text up to the first ':' is dropped, the frequency is converted to
 * megahertz and the mode goes through the ModeTable. Each step relies on the one before having
 * left the view trimmed, so the calls cannot be reordered. What remains at the end is shared
 * between the received report and exchange.
 */
#include "QsoLineParser.h"

#include "Frequency.h"
#include "ModeTable.h"
#include "Text.h"

namespace ravenquay {

namespace {

// ":" + code + ":" occurs in list.
bool listed(QStringView list, QStringView code) {
    qsizetype from = 0;
    while (true) {
        const qsizetype at = list.indexOf(code, from);
        if (at < 0)
            return false;
        // A hit inside a longer entry does not count, so the search moves on by one character: for
        // "B" in ":AB:B:" the hit at 2 follows 'A' and is passed over, the one at 4 is accepted.
        if (at > 0 && list[at - 1] == u':' && at + code.size() < list.size() &&
            list[at + code.size()] == u':')
            return true;
        from = at + 1;
    }
}

// Later dashes stay: "2024-01-02-x" becomes "20240102-x".
void appendWithoutTwoDashes(QString& out, QStringView text) {
    int removed = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && removed < 2; ++i) {
        if (text[i] == u'-') {
            out.append(text.sliced(start, i - start));
            start = i + 1;
            ++removed;
        }
    }
    out.append(text.sliced(start));
}

} // namespace

// A field counts only when a blank follows it; otherwise the result is null and r keeps its text,
// so the last field has to be read from r directly. r must come in without leading blanks, or the
// field would be empty.
QStringView QsoLineParser::TakeField(QStringView& r) {
    const qsizetype space = r.indexOf(u' ');
    if (space < 0)
        return {};
    const QStringView field = text::trim(r.first(space));
    r = text::trim(r.sliced(space + 1));
    return field;
}

QString QsoLineParser::RemoveDashes(QStringView text) {
    QString out;
    appendWithoutTwoDashes(out, text);
    return out;
}

QsoFields QsoLineParser::ParseQsoLine(QStringView line, TailRule tail, bool reference,
                                      const ModeTable& modes) {
    QsoFields fields;
    ParseQsoLine(line, tail, reference, modes, fields);
    return fields;
}

void QsoLineParser::ParseQsoLine(QStringView line, TailRule tail, bool reference,
                                 const ModeTable& modes, QsoFields& f) {
    using text::assign;
    QStringView r = line;
    const qsizetype colon = r.indexOf(u':');
    if (colon >= 0)
        r = r.sliced(colon + 1);
    r = text::trim(r);

    // The frequency is read as it stands, untrimmed; it is the only checked field.
    const qsizetype space = r.indexOf(u' ');
    // Without a blank the text is empty, which appendMegahertz rejects with a Failure.
    const QStringView freqText = space < 0 ? QStringView() : r.first(space);
    // Appended after the old value, which goes only once the new one is there:
    // a failure leaves f as it was.
    const qsizetype oldLength = f.freq.size();
    Frequency::appendMegahertz(freqText, f.freq);
    f.freq.remove(0, oldLength);
    if (space >= 0)
        r = text::trim(r.sliced(space + 1));

    f.mode = modes.Mode(TakeField(r));
    f.date.resize(0);
    appendWithoutTwoDashes(f.date, TakeField(r));
    assign(f.time, TakeField(r));
    assign(f.sentcall, TakeField(r));
    assign(f.sentrst, TakeField(r));
    assign(f.sentexch, TakeField(r));

    // The next word is only peeked at, and leaves r only if it is listed; otherwise it is still
    // there to be read as rcvdcall. For continents the first two characters decide.
    if (reference) {
        const qsizetype p = r.indexOf(u' ');
        const QStringView e = p < 0 ? QStringView() : text::trim(r.first(p));
        if (!e.isEmpty() && (listed(kCantons, e) || listed(kContinents, e.first(qMin<qsizetype>(2, e.size()))))) {
            f.sentexch.append(u' ');
            f.sentexch.append(e);
            r = text::trim(r.sliced(p + 1));
        }
    }

    assign(f.rcvdcall, TakeField(r));
    // With a single word left, such as "599", a Listener line has a report and no exchange; "599
    // 001" is split as usual.
    if (tail == TailRule::Listener && r.indexOf(u' ') < 0) {
        assign(f.rcvdrst, text::trim(r));
        f.rcvdexch.resize(0);
    } else {
        assign(f.rcvdrst, TakeField(r));
        assign(f.rcvdexch, text::trim(r));
    }
}

} // namespace ravenquay
