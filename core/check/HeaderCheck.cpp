// HeaderCheck: the rules of a Cabrillo log's header lines, and what the
// header settles for the QSO lines.
#include "HeaderCheck.h"

#include "CheckBlock.h"
#include "ExchangeShapes.h"
#include "Text.h"

namespace ravenquay {

namespace {

using namespace text::literals;

// Whether contest is one of those whose logs need a LOCATION line.
// name: the table's Cabrillo name, or the log's own for a contest outside it.
bool needsLocation(QStringView name) {
    // Case, spaces and underscores are evened out first, so "cq ww_cw" is compared as "CQ-WW-CW".
    QString n = name.trimmed().toString().toUpper();
    n.replace(u' ', u'-').replace(u'_', u'-');
    // The prefixes include the hyphen, and CQ-M is excepted only as the whole name: a longer name
    // that begins with CQ-M still needs a LOCATION.
    return n == u"IARU-HF" || n.startsWith(u"ARRL-") || (n.startsWith(u"CQ-") && n != u"CQ-M");
}

// The CATEGORY-* lines a Cabrillo 2.0 CATEGORY word stands for.
QStringList category3(QStringView word, const HeaderValues& header) {
    const QString w = word.toString().toUpper();
    // One old word can stand for several new lines, which a '|' separates in the lines text.
    static const struct {
        const char16_t* word;
        const char16_t* lines;
    } kOperatorWords[] = {
        {u"SINGLE-OP-ASSISTED", u"CATEGORY-OPERATOR: SINGLE-OP|CATEGORY-ASSISTED: ASSISTED"},
        {u"SINGLE-OP-PORTABLE", u"CATEGORY-OPERATOR: SINGLE-OP|CATEGORY-STATION: PORTABLE"},
        {u"MULTI-ONE", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: ONE"},
        {u"MULTI-TWO", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: TWO"},
        {u"MULTI-MULTI", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: UNLIMITED"},
        {u"MULTI-LIMITED", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: LIMITED"},
        {u"MULTI-UNLIMITED", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-TRANSMITTER: UNLIMITED"},
        {u"SCHOOL-CLUB", u"CATEGORY-OPERATOR: MULTI-OP|CATEGORY-STATION: SCHOOL"},
        {u"ROVER", u"CATEGORY-STATION: ROVER"},
        {u"SWL", u"CATEGORY-TRANSMITTER: SWL"},
    };
    // Whole words are compared, so SINGLE-OP-ASSISTED gives its own two lines. This table goes
    // before the header table's lists, and a word found here is not looked up there.
    for (const auto& o : kOperatorWords)
        if (w == QStringView(o.word))
            return QString::fromUtf16(o.lines).split(u'|');
    // A word of one of the 3.0 lists.
    for (const QStringView tag :
         {u"CATEGORY-OPERATOR"_sv, u"CATEGORY-BAND"_sv, u"CATEGORY-POWER"_sv, u"CATEGORY-MODE"_sv,
          u"CATEGORY-ASSISTED"_sv}) {
        // The tags are tried in the order above and the first list that has the word wins. A tag
        // without a row, or with a row marked Unlisted::Any, is passed over.
        const HeaderTag* row = header.find(tag);
        if (row && row->unlisted != HeaderTag::Unlisted::Any && row->lists(w))
            return {QStringLiteral("%1: %2").arg(tag, w)};
    }
    // PH and RY are mode codes of the QSO lines, turned here into the names CATEGORY-MODE uses.
    if (w == u"PH")
        return {QStringLiteral("CATEGORY-MODE: SSB")};
    if (w == u"RY")
        return {QStringLiteral("CATEGORY-MODE: RTTY")};
    // An unknown word adds no line. When no word of the CATEGORY line is known, cabrillo2Line()
    // falls back to its general advice.
    return {};
}

} // namespace

HeaderCheck::HeaderCheck(const ContestTable& contests, const HeaderValues& header, QString wanted,
                         CheckReport& report)
    : contests_(contests), headerValues_(header), wanted_(std::move(wanted)), report_(report) {}

void HeaderCheck::scan(const Lines& next, Scan scan) {
    // Set before scanHeader(), which reads it to decide where to stop. checkHeader() comes last
    // because header lines may stand in any order. Counts and values are not reset here, so a
    // second pass over a log needs a new HeaderCheck.
    scan_ = scan;
    scanHeader(next);
    checkHeader();
}

void HeaderCheck::scanHeader(const Lines& next) {
    Header& h = header_;
    qint64 before = 0;
    qint64 firstBefore = 0;
    QStringView line;
    while (next(line)) {
        const qint64 number = ++scanned_;
        const QStringView tag = text::tagOf(line);
        // Until START-OF-LOG is found, lines are only counted, not checked as header lines.
        if (h.start == 0) {
            if (tag.compare(u"START-OF-LOG", Qt::CaseInsensitive) == 0) {
                h.start = number;
                if (text::valueOf(line) == u"2.0")
                    report_.add(CheckRule::Cabrillo2, number,
                                QStringLiteral("START-OF-LOG: 2.0 is Cabrillo 2.0, which "
                                               "robots are leaving: write START-OF-LOG: 3.0 "
                                               "(and CATEGORY-* lines for CATEGORY)"));
            } else if (!text::trim(line).isEmpty()) {
                if (before++ == 0)
                    firstBefore = number;
            }
            continue;
        }
        if (text::equals(tag, u"QSO"_sv) && scan_ == Scan::ToFirstQso) {
            --scanned_;
            break;
        }
        logLine(line, tag, number);
    }
    // Without START-OF-LOG the whole log has been read in vain, and this is the one finding: the
    // lines before it are not reported as well, and checkHeader() and reportMissing() return at
    // once.
    if (h.start == 0) {
        report_.add(CheckRule::NoStartOfLog, 1,
                    QStringLiteral("no START-OF-LOG line: this is no Cabrillo log"));
    } else if (before > 0) {
        report_.add(CheckRule::LinesBeforeStart, firstBefore, [before] {
            return QStringLiteral("%1 line%2 before START-OF-LOG: the robot drops %3")
                .arg(before)
                .arg(before == 1 ? QString() : QStringLiteral("s"))
                .arg(before == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        });
    }
}

void HeaderCheck::logLine(QStringView line, QStringView tag, qint64 number) {
    if (text::equals(tag, u"QSO"_sv) || text::equals(tag, u"X-QSO"_sv))
        return;
    if (tag.compare(u"END-OF-LOG", Qt::CaseInsensitive) == 0) {
        // A later END-OF-LOG overwrites an earlier one. Reading goes on after it, so header lines
        // that follow are still checked.
        header_.end = number;
        return;
    }
    if (text::trim(line).isEmpty())
        return;
    headerLine(line, tag, number);
}

void HeaderCheck::lateLine(QStringView line, QStringView tag, qint64 number) {
    // checkHeader() has already turned these four values into the call, contest and station
    // settings the QSO lines are checked with. A late one cannot change them any more, so it only
    // raises the flag for another pass.
    for (const QStringView steering :
         {u"CALLSIGN"_sv, u"CONTEST"_sv, u"CATEGORY-OPERATOR"_sv, u"CATEGORY-STATION"_sv})
        if (tag.compare(steering, Qt::CaseInsensitive) == 0)
            lateHeader_ = true;
    // Late lines of other tags need no second pass: an EMAIL or LOCATION kept here is still in
    // time for reportMissing().
    logLine(line, tag, number);
}

void HeaderCheck::headerLine(QStringView line, QStringView tag, qint64 number) {
    const QStringView value = text::valueOf(line);
    // The upper case form is both compared and used as the key of tagLines_, so "Email" and
    // "EMAIL" count as one tag.
    const QString upperTag = tag.toString().toUpper();
    if (tag.isNull()) {
        report_.add(CheckRule::UnknownTag, number, [line] {
            return QStringLiteral("'%1' is no TAG: value line: the robot drops it")
                .arg(line.left(40));
        });
        return;
    }
    // X- lines are passed over before any rule applies, so they are neither looked up nor counted.
    if (upperTag.startsWith(u"X-"))
        return;
    // Goes before the table lookup, so that a 2.0 tag gets advice on its replacement instead of
    // the unknown tag finding.
    if (cabrillo2Line(upperTag, value, number))
        return;
    const HeaderTag* row = headerValues_.find(upperTag);
    if (!row) {
        report_.add(CheckRule::UnknownTag, number, [&upperTag] {
            return QStringLiteral("%1 is no Cabrillo 3.0 tag: the robot may drop the line")
                .arg(upperTag);
        });
        return;
    }
    checkRow(row, upperTag, line, value, number);
    // The value is kept even when checkRow() found fault with it, so a faulty line is not reported
    // as missing too.
    keepValue(upperTag, value, number);
}

bool HeaderCheck::cabrillo2Line(const QString& upperTag, QStringView value, qint64 number) {
    Header& h = header_;
    if (upperTag == u"CATEGORY") {
        QStringList lines;
        // Each word is translated on its own and the results are joined: "ROVER SWL" becomes
        // "CATEGORY-STATION: ROVER, CATEGORY-TRANSMITTER: SWL". They serve the message only; no
        // category is stored from them.
        for (const QStringView word : value.split(u' ', Qt::SkipEmptyParts))
            lines += category3(word, headerValues_);
        report_.add(CheckRule::Cabrillo2, number, [&lines] {
            return lines.isEmpty()
                       ? QStringLiteral("CATEGORY is a Cabrillo 2.0 line: write CATEGORY-* "
                                        "lines instead")
                       : QStringLiteral("CATEGORY is a Cabrillo 2.0 line: write %1 instead")
                             .arg(lines.join(QStringLiteral(", ")));
        });
        return true;
    }
    if (upperTag == u"ARRL-SECTION") {
        // The section counts as the location, even when empty, so reportMissing() does not ask for
        // a LOCATION on top of this finding.
        h.hasLocation = true;
        report_.add(CheckRule::Cabrillo2, number, [value] {
            return QStringLiteral("ARRL-SECTION is a Cabrillo 2.0 line: write LOCATION: %1 instead")
                .arg(value);
        });
        return true;
    }
    return false;
}

void HeaderCheck::checkRow(const HeaderTag* row, const QString& upperTag, QStringView line,
                           QStringView value, qint64 number) {
    // A tag seen for the first time is inserted with 0, and the reference lets the next line count
    // it in place.
    int& count = tagLines_[upperTag];
    ++count;
    // Testing for exactly one too many reports each tag once: with maxLines 1 the second line is
    // reported and the third is not. A maxLines of 0 means no limit.
    if (row->maxLines > 0 && count == row->maxLines + 1)
        report_.add(CheckRule::TooManyLines, number, [row] {
            return QStringLiteral("more than %1 %2 lines: the robot may drop the rest")
                .arg(row->maxLines)
                .arg(row->tag);
        });
    // The length is that of the whole line, tag included, not of the value alone.
    if (row->maxLength > 0 && line.size() > row->maxLength)
        report_.add(CheckRule::LineTooLong, number, [row, line] {
            return QStringLiteral("%1 line of %2 characters, longer than %3")
                .arg(row->tag)
                .arg(line.size())
                .arg(row->maxLength);
        });
    // An empty value is no unlisted value. Where a value is required, checkHeader() or
    // reportMissing() reports the lack.
    if (!value.isEmpty() && !row->lists(value)) {
        const bool error = row->unlisted == HeaderTag::Unlisted::Error;
        report_.add(error ? CheckRule::UnlistedValue : CheckRule::UnlistedValueWarning, number,
                    [row, value] {
                        return QStringLiteral("%1: '%2' is not one of %3")
                            .arg(row->tag, value, row->values.join(u' '));
                    });
    }
}

void HeaderCheck::keepValue(const QString& upperTag, QStringView value, qint64 number) {
    Header& h = header_;
    if (upperTag == u"CALLSIGN") {
        // The last CALLSIGN line wins, and callsignLine_ moves with it so that findings point to
        // the line whose value is used.
        h.callsign = value.toString().toUpper();
        callsignLine_ = number;
    } else if (upperTag == u"CONTEST") {
        h.contest = value.toString();
        h.hasContest = true;
    } else if (upperTag == u"CATEGORY-OPERATOR") {
        // Upper case here lets checkHeader() and reportMissing() compare with plain ==.
        h.operatorCategory = value.toString().toUpper();
    } else if (upperTag == u"CATEGORY-STATION") {
        h.stationCategory = value.toString().toUpper();
    } else if (upperTag == u"CATEGORY-TRANSMITTER") {
        // The line's presence is enough here, while LOCATION, EMAIL and OPERATORS need a value.
        h.hasTransmitter = true;
    } else if (upperTag == u"LOCATION") {
        // Once set, the flag stays: a later empty LOCATION does not undo an earlier filled one.
        h.hasLocation = h.hasLocation || !value.isEmpty();
    } else if (upperTag == u"EMAIL") {
        h.hasEmail = h.hasEmail || !value.isEmpty();
    } else if (upperTag == u"OPERATORS") {
        h.hasOperators = h.hasOperators || !value.isEmpty();
    } else if (upperTag == u"CLAIMED-SCORE") {
        if (!value.isEmpty() && !ExchangeShapes::isWholeNumber(value))
            report_.add(CheckRule::BadClaimedScore, number, [value] {
                return QStringLiteral("CLAIMED-SCORE '%1' is no whole number (no commas, "
                                      "decimals or words)")
                    .arg(value);
            });
    }
}

void HeaderCheck::checkHeader() {
    const Header& h = header_;
    // The members keep their defaults then: no contest, no period, and every bit of the 0x1F mode
    // mask set.
    if (h.start == 0)
        return;
    const qint64 at = h.start;
    // An empty CALLSIGN line is reported at its own line; with no such line callsignLine_ is 0 and
    // the finding goes to START-OF-LOG.
    if (h.callsign.isEmpty())
        report_.add(CheckRule::NoCallsign, callsignLine_ ? callsignLine_ : at,
                    QStringLiteral("no CALLSIGN: the robot refuses a log without its call"));
    else if (!ExchangeShapes::isCall(h.callsign))
        report_.add(CheckRule::BadCallsign, callsignLine_, [&h] {
            return QStringLiteral("CALLSIGN '%1' is no call sign").arg(h.callsign);
        });

    // A wanted contest replaces the log's own, so the header's CONTEST is then neither required
    // nor looked up.
    contestName_ = wanted_.isEmpty() ? h.contest.trimmed() : wanted_;
    if (wanted_.isEmpty() && contestName_.isEmpty()) {
        report_.add(CheckRule::NoContest, at,
                    QStringLiteral("no CONTEST: the robot cannot tell which contest the log "
                                   "is for"));
    } else {
        contest_ = contests_.find(contestName_);
        if (!contest_) {
            report_.add(CheckRule::UnknownContest, at, [this] {
                const QStringList near = contests_.nearestNames(contestName_);
                return QStringLiteral("CONTEST '%1' is not in the contest table%2: its QSO "
                                      "lines are checked without its exchange and period")
                    .arg(contestName_, near.isEmpty() ? QString()
                                                      : QStringLiteral(" (nearest: %1)")
                                                            .arg(near.join(QStringLiteral(", "))));
            });
        } else if (ContestTable::key(contestName_) != ContestTable::key(contest_->names.front())) {
            // The table found the contest under another of its names. Names are compared by key,
            // so spellings with the same key raise no finding.
            report_.add(CheckRule::OtherContestName, at, [this] {
                return QStringLiteral("CONTEST '%1' is known as %2: write CONTEST: %2")
                    .arg(contestName_, contest_->names.front());
            });
        }
    }
    if (contest_) {
        // period_ stays null for a contest without a period, and the QSO lines are then not tested
        // against one.
        if (!contest_->period.isEmpty())
            period_ = &contest_->period;
        if (!contest_->modes.isEmpty()) {
            // The default mask allows all modes, so it is cleared before the contest's own are
            // added. Modes at indexes 0 and 2 give 1 + 4 = 5. A name CheckModes does not know has
            // a negative index and is skipped, since it cannot be shifted by.
            allowedModes_ = 0;
            for (const QString& m : contest_->modes)
                if (const int index = CheckModes::indexOf(m); index >= 0)
                    allowedModes_ |= 1u << index;
        }
        // Every sent alternative is paired with every received one, as a QSO line may combine
        // them: 2 sent and 3 received give 6 pairs. Equal pairs are not merged.
        for (const ExchangeTemplate& sent : contest_->sent)
            for (const ExchangeTemplate& received : contest_->received)
                counts_.push_back(
                    {static_cast<qsizetype>(sent.size()), static_cast<qsizetype>(received.size())});
    }
    multiOp_ = h.operatorCategory == u"MULTI-OP";
    // The QSO lines compare their sent call with CALLSIGN only when this is true, so one bad
    // CALLSIGN is not reported again at each QSO.
    ownIsCall_ = ExchangeShapes::isCall(h.callsign);
    // ROVER is matched as a prefix, so longer categories that begin with it count too; the others
    // must match whole.
    movingStation_ = h.stationCategory.startsWith(u"ROVER") || h.stationCategory == u"MOBILE" ||
                     h.stationCategory == u"PORTABLE" || h.stationCategory == u"EXPEDITION" ||
                     h.stationCategory == u"DISTRIBUTED";
}

void HeaderCheck::reportMissing(qint64 lineCount) const {
    const Header& h = header_;
    if (h.start == 0)
        return;
    const qint64 at = h.start;
    // There is no line to point to, so the finding goes to the log's last line, where END-OF-LOG
    // was expected.
    if (h.end == 0)
        report_.add(CheckRule::NoEndOfLog, lineCount,
                    QStringLiteral("no END-OF-LOG line: the log looks cut short"));
    // The table's first name is preferred, so a log that uses another name for the contest is
    // judged by the same LOCATION rule.
    const QString cabrilloName = contest_ ? contest_->names.front() : contestName_;
    if (!h.hasLocation && !cabrilloName.isEmpty() && needsLocation(cabrilloName))
        report_.add(CheckRule::NoLocation, at, [&cabrilloName] {
            return QStringLiteral("no LOCATION: %1 wants the ARRL/RAC section, or DX")
                .arg(cabrilloName);
        });
    // Worked out again from the header instead of taken from multiOp_, because lateLine() may have
    // changed the category since checkHeader() set that.
    const bool multi = h.operatorCategory == u"MULTI-OP";
    if (multi && !h.hasTransmitter)
        report_.add(CheckRule::NoTransmitter, at,
                    QStringLiteral("no CATEGORY-TRANSMITTER for a MULTI-OP entry"));
    if (multi && !h.hasOperators)
        report_.add(CheckRule::NoOperators, at,
                    QStringLiteral("MULTI-OP without OPERATORS: name the operators"));
    if (!h.hasEmail)
        report_.add(CheckRule::NoEmail, at,
                    QStringLiteral("no EMAIL: the sponsor cannot answer about the log"));
}

} // namespace ravenquay
