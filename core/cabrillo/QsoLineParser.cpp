// QsoLineParser: the tokens of a QSO line placed into its fields, the tail by TailRule.
#include "QsoLineParser.h"

#include "Frequency.h"
#include "ModeLookup.h"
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
        if (at > 0 && list[at - 1] == u':' && at + code.size() < list.size() &&
            list[at + code.size()] == u':')
            return true;
        from = at + 1;
    }
}

template <typename Buffer> void appendView(Buffer& out, QStringView text) {
    out.append(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}
void appendView(QString& out, QStringView text) {
    out.append(text);
}

template <typename Buffer> void appendWithoutTwoDashes(Buffer& out, QStringView text) {
    int removed = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && removed < 2; ++i) {
        if (text[i] == u'-') {
            appendView(out, text.sliced(start, i - start));
            start = i + 1;
            ++removed;
        }
    }
    appendView(out, text.sliced(start));
}

// The frequency column, read as it stands (untrimmed); rest becomes what
// follows it, trimmed.
QStringView splitFrequency(QStringView line, QStringView& rest) {
    QStringView r = line;
    const qsizetype colon = text::indexOf(r, u':');
    if (colon >= 0)
        r = r.sliced(colon + 1);
    r = text::trim(r);
    const qsizetype space = text::indexOfSpace(r);
    if (space < 0) {
        rest = r;
        return {};
    }
    rest = text::trim(r.sliced(space + 1));
    return r.first(space);
}

} // namespace

QStringView QsoLineParser::frequencyText(QStringView line) {
    QStringView rest;
    return splitFrequency(line, rest);
}

QStringView QsoLineParser::TakeField(QStringView& r) {
    const qsizetype space = text::indexOfSpace(r);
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
                                      const ModeLookup& modes) {
    QsoFields fields;
    ParseQsoLine(line, tail, reference, modes, fields);
    return fields;
}

void QsoLineParser::ParseQsoLine(QStringView line, TailRule tail, bool reference,
                                 const ModeLookup& modes, QsoFields& f) {
    // Parsed aside first: a failure leaves f as it was.
    QsoFieldViews v;
    ParseQsoLine(line, tail, reference, modes, v);
    using text::assign;
    assign(f.freq, v.freq);
    assign(f.mode, v.mode);
    assign(f.date, v.date);
    assign(f.time, v.time);
    assign(f.sentcall, v.sentcall);
    assign(f.sentrst, v.sentrst);
    assign(f.sentexch, v.sentexch);
    assign(f.rcvdcall, v.rcvdcall);
    assign(f.rcvdrst, v.rcvdrst);
    assign(f.rcvdexch, v.rcvdexch);
}

void QsoLineParser::ParseQsoLine(QStringView line, TailRule tail, bool reference,
                                 const ModeLookup& modes, QsoFieldViews& f) {
    QStringView r;
    // The frequency is the only checked field.
    const QStringView freqText = splitFrequency(line, r);
    f.freq = Frequency::megahertz(freqText, f.freqBuffer);
    f.mode = modes.modeView(TakeField(r));

    f.date = TakeField(r);
    if (text::indexOf(f.date, u'-') >= 0) {
        // RemoveDashes, written straight into the buffer.
        f.dateBuffer.resize(f.date.size());
        char16_t* out = f.dateBuffer.data();
        int removed = 0;
        for (const QChar c : f.date) {
            if (c == u'-' && removed < 2)
                ++removed;
            else
                *out++ = c.unicode();
        }
        f.date = QStringView(f.dateBuffer.data(), out);
    }
    f.time = TakeField(r);
    f.sentcall = TakeField(r);
    f.sentrst = TakeField(r);
    f.sentexch = TakeField(r);

    if (reference) {
        const qsizetype p = text::indexOfSpace(r);
        const QStringView e = p < 0 ? QStringView() : text::trim(r.first(p));
        if (!e.isEmpty() &&
            (listed(kCantons, e) || listed(kContinents, e.first(qMin<qsizetype>(2, e.size()))))) {
            f.sentexchBuffer.clear();
            appendView(f.sentexchBuffer, f.sentexch);
            f.sentexchBuffer.append(u' ');
            appendView(f.sentexchBuffer, e);
            f.sentexch = QStringView(f.sentexchBuffer.constData(), f.sentexchBuffer.size());
            r = text::trim(r.sliced(p + 1));
        }
    }

    f.rcvdcall = TakeField(r);
    if (tail == TailRule::Listener && text::indexOfSpace(r) < 0) {
        f.rcvdrst = text::trim(r);
        f.rcvdexch = QStringView();
    } else {
        f.rcvdrst = TakeField(r);
        f.rcvdexch = text::trim(r);
    }
}

} // namespace ravenquay
