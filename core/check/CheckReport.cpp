// CheckReport: the findings in order, their sums, a later report appended.
#include "CheckReport.h"

#include <QStringList>

#include <algorithm>

namespace ravenquay {

namespace {

// The number comes first and only exactly 1 takes the singular, so an empty sum reads "0 errors".
// Both words are taken as Latin-1.
QString plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1StringView(n == 1 ? one : many));
}

} // namespace

// The text follows the number in a sum, as in "7 more: duplicates", so each is a plural phrase.
// UnlistedValue and UnlistedValueWarning share one, their severity coming from isError() alone. A
// rule without a case here gets the general phrase at the end.
QString CheckReport::summary(CheckRule rule) {
    switch (rule) {
    case CheckRule::UnlistedValue:
    case CheckRule::UnlistedValueWarning:
        return QStringLiteral("header values Cabrillo does not list");
    case CheckRule::LinesBeforeStart:
        return QStringLiteral("lines before START-OF-LOG");
    case CheckRule::UnknownTag:
        return QStringLiteral("tags Cabrillo does not know");
    case CheckRule::Cabrillo2:
        return QStringLiteral("Cabrillo 2.0 lines");
    case CheckRule::TooManyLines:
        return QStringLiteral("lines more than the tag may have");
    case CheckRule::LineTooLong:
        return QStringLiteral("header lines too long");
    case CheckRule::QsoShape:
        return QStringLiteral("QSO lines without the template's shape");
    case CheckRule::SentValue:
        return QStringLiteral("sent exchanges with a value their kind does not have");
    case CheckRule::QsoMode:
        return QStringLiteral("mode codes Cabrillo does not have");
    case CheckRule::QsoDate:
        return QStringLiteral("dates that are no real ones");
    case CheckRule::QsoTime:
        return QStringLiteral("times that are no real ones");
    case CheckRule::QsoFrequency:
        return QStringLiteral("frequency columns neither kHz nor a band designator");
    case CheckRule::OutOfPeriod:
        return QStringLiteral("QSOs outside the contest period");
    case CheckRule::ReceivedValue:
        return QStringLiteral("received values their kind does not have");
    case CheckRule::ModeNotAllowed:
        return QStringLiteral("QSOs in a mode the contest does not allow");
    case CheckRule::BandNotAllowed:
        return QStringLiteral("QSOs on a band the contest does not allow");
    case CheckRule::OutOfOrder:
        return QStringLiteral("QSO lines out of time order");
    case CheckRule::Duplicate:
        return QStringLiteral("duplicates");
    case CheckRule::SentCall:
        return QStringLiteral("sent calls other than CALLSIGN");
    case CheckRule::SentChanges:
        return QStringLiteral("sent exchanges that change");
    case CheckRule::SerialNotIncreasing:
        return QStringLiteral("serials that do not increase");
    case CheckRule::TwoExchanges:
        return QStringLiteral("stations logged with two different exchanges");
    default:
        return QStringLiteral("findings of this kind");
    }
}

// The sums are made anew in a copy at each call and never stored in kept_, so the report can still
// grow or be appended afterwards.
std::vector<CheckFinding> CheckReport::findingsInLineOrder() const {
    std::vector<CheckFinding> all = kept_;
    for (int r = 0; r < kCheckRules; ++r) {
        const Tally& t = tallies_[static_cast<size_t>(r)];
        if (t.count <= kShown)
            continue;
        // With 10 findings of a rule, 3 are kept, more is 7, the lines of the 4th to the 8th are
        // named and " ..." stands for the last two. With 8, more is 5 and all are named without
        // the dots.
        const qint64 more = t.count - kShown;
        QStringList lines;
        for (qint64 i = 0; i < std::min<qint64>(more, kLinesNamed); ++i)
            lines.append(QString::number(t.later[static_cast<size_t>(i)]));
        const QString text = QStringLiteral("%1 more: %2 (lines %3%4)")
                                 .arg(more)
                                 .arg(summary(static_cast<CheckRule>(r)))
                                 .arg(lines.join(QStringLiteral(", ")))
                                 .arg(more > kLinesNamed ? QStringLiteral(" ...") : QString());
        // The sum stands at the line of the rule's fourth finding; later[0] is set as soon as the
        // count passes kShown.
        all.push_back(
            {t.later[0], isError(static_cast<CheckRule>(r)), text, static_cast<CheckRule>(r)});
    }
    // The sort must be stable: findings equal in line, severity and rule stay in the order they
    // were added, and a sum, pushed after the kept findings, follows those of its rule on the same
    // line.
    std::stable_sort(all.begin(), all.end(), [](const CheckFinding& a, const CheckFinding& b) {
        if (a.line != b.line)
            return a.line < b.line;
        if (a.error != b.error)
            return a.error;
        return a.rule < b.rule;
    });
    return all;
}

void CheckReport::append(const CheckReport& later) {
    // later kept the first kShown findings of each rule with their text and
    // the lines of the next kLinesNamed: enough to go on from here exactly.
    std::array<qint64, kCheckRules> replayed{};
    for (const CheckFinding& f : later.kept_) {
        // add() decides anew whether the text is kept: with 2 findings of a rule here and 3 in
        // later, only the first of the 3 keeps its text and the other two become named lines.
        add(f.rule, f.line, [&f] { return f.text; });
        ++replayed[static_cast<size_t>(f.rule)];
    }
    for (int r = 0; r < kCheckRules; ++r) {
        const auto rule = static_cast<CheckRule>(r);
        const Tally& l = later.tallies_[static_cast<size_t>(r)];
        qint64& done = replayed[static_cast<size_t>(r)];
        for (qint64 i = 0; i < kLinesNamed && done < l.count; ++i, ++done)
            // This rule has kShown findings kept already: no text is made.
            add(rule, l.later[static_cast<size_t>(i)], [] { return QString(); });
        // What is left has neither text nor line. It is above 0 only when later had more than 8
        // findings of the rule; 8 were then added above, so the named lines here are full and only
        // the counts must grow.
        const qint64 rest = l.count - done;
        tallies_[static_cast<size_t>(r)].count += rest;
        (isError(rule) ? errors_ : warnings_) += rest;
    }
    qsos += later.qsos;
}

std::vector<CheckFinding> CheckReport::findings() const {
    std::vector<CheckFinding> all = findingsInLineOrder();
    // A stable partition keeps the line order within the errors and within the warnings.
    std::stable_partition(all.begin(), all.end(), [](const CheckFinding& f) { return f.error; });
    return all;
}

// Call it once for a log, as a second call would count the warning again. It may come after all
// other findings, since the sort puts the warning at its line.
void CheckReport::addScore(const LogScore& logScore) {
    if (!logScore.scored())
        return;
    score = logScore.score;
    if (logScore.claimedDiffers())
        add(CheckRule::ClaimedScoreOff, logScore.claimedLine, [&logScore] {
            // The text reads claimed without a test, so claimedDiffers() may be true only where
            // claimed is set. The bare "2 %" is no place marker for arg().
            return QStringLiteral("CLAIMED-SCORE %1 is more than 2 % off the %2 the QSO lines "
                                  "score (ravenquay-convert --score shows how)")
                .arg(*logScore.claimed)
                .arg(logScore.score);
        });
}

QString CheckReport::summaryLine(const QString& log) const {
    // One arg() call fills all four places in a single pass, so a "%2" within the log's name stays
    // as it is.
    QString line = QStringLiteral("%1: %2, %3, %4")
                       .arg(log, plural(errors_, "error", "errors"),
                            plural(warnings_, "warning", "warnings"), plural(qsos, "QSO", "QSOs"));
    if (score)
        line += QStringLiteral(", claimed score %1").arg(*score);
    return line;
}

// Nothing is tested here: the words hold only for a report whose passed() is true.
QString CheckReport::verdict() const {
    QString text =
        QStringLiteral("No errors, no warnings: %1 checked").arg(plural(qsos, "QSO", "QSOs"));
    if (score)
        text += QStringLiteral(", claimed score %1").arg(*score);
    return text;
}

} // namespace ravenquay
