// LogScore: the score's breakdown in words and columns.
#include "LogScore.h"

#include <algorithm>
#include <cstdlib>

namespace ravenquay {

namespace {

QString plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1StringView(n == 1 ? one : many));
}

} // namespace

bool LogScore::claimedDiffers() const noexcept {
    if (!claimed || !scored())
        return false;
    // More than 2 % of the score counted here, in whole numbers: 50 * diff > score.
    return 50 * std::llabs(*claimed - score) > score;
}

QString LogScore::formulaLine() const {
    QString mults;
    if (!multiplierNames.isEmpty()) {
        QStringList parts;
        for (qsizetype i = 0; i < multiplierNames.size(); ++i)
            parts.append(QStringLiteral("%1 %2")
                             .arg(total.multipliers[static_cast<size_t>(i)])
                             .arg(multiplierNames[i]));
        mults = QStringLiteral(" x %1 mults").arg(multipliers);
        qint64 sum = 0;
        for (const qint64 m : total.multipliers)
            sum += m;
        if (parts.size() > 1 || sum != multipliers)
            mults += QStringLiteral(" (%1%2)").arg(
                parts.join(QStringLiteral(" + ")),
                sum != multipliers ? QStringLiteral(", weighted by band") : QString());
    }
    const QString points = formula.contains(u"qtc")
                               ? QStringLiteral("(%1 points + %2 qtc)").arg(total.points).arg(qtcs)
                               : QStringLiteral("%1 points").arg(total.points);
    return QStringLiteral("score: %1%2 = %3").arg(points, mults).arg(score);
}

QString LogScore::text(const QString& log) const {
    if (!scored())
        return QStringLiteral("%1: no score: %2\n").arg(log, unscored);
    QString out =
        QStringLiteral("%1: %2 scored for %3 (%4)\n").arg(log, contest, station, stationPlace);
    const bool modes =
        std::any_of(rows.begin(), rows.end(), [](const Row& r) { return !r.mode.isEmpty(); });
    QStringList heads{QStringLiteral("band")};
    if (modes)
        heads.append(QStringLiteral("mode"));
    heads << QStringLiteral("QSOs") << QStringLiteral("dupes") << QStringLiteral("points");
    heads += multiplierNames;
    std::vector<QStringList> table{heads};
    const auto add = [&](const Row& r, const QString& band) {
        QStringList cells{band};
        if (modes)
            cells.append(r.mode);
        cells << QString::number(r.qsos) << QString::number(r.dupes) << QString::number(r.points);
        for (const qint64 m : r.multipliers)
            cells.append(QString::number(m));
        table.push_back(cells);
    };
    for (const Row& r : rows)
        add(r, r.band);
    add(total, QStringLiteral("total"));
    if (modes)
        table.back()[1].clear();
    std::vector<qsizetype> widths(static_cast<size_t>(heads.size()), 0);
    for (const QStringList& cells : table)
        for (qsizetype i = 0; i < cells.size(); ++i)
            widths[static_cast<size_t>(i)] =
                std::max(widths[static_cast<size_t>(i)], cells[i].size());
    for (const QStringList& cells : table) {
        QString line = QStringLiteral("  ");
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const auto w = static_cast<int>(widths[static_cast<size_t>(i)]);
            // Names left, numbers right, as a logger's summary lines them up.
            const bool left = i == 0 || (modes && i == 1);
            line += left ? cells[i].leftJustified(w) : cells[i].rightJustified(w);
            if (i + 1 < cells.size())
                line += QStringLiteral("  ");
        }
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + u'\n';
    }
    QStringList lost;
    if (xQsos > 0)
        lost.append(plural(xQsos, "X-QSO line", "X-QSO lines"));
    if (outsidePeriod > 0)
        lost.append(plural(outsidePeriod, "QSO outside the contest period",
                           "QSOs outside the contest period"));
    if (offContest > 0)
        lost.append(plural(offContest, "QSO on a band or in a mode the contest does not allow",
                           "QSOs on a band or in a mode the contest does not allow"));
    if (unreadable > 0)
        lost.append(plural(unreadable,
                           "QSO line whose band, mode, date, time or call is unreadable",
                           "QSO lines whose band, mode, date, time or call is unreadable"));
    if (!lost.isEmpty())
        out += QStringLiteral("  not counted: %1\n").arg(lost.join(QStringLiteral(", ")));
    if (unplaced > 0)
        out += QStringLiteral("  %1 the country file does not place (a newer cty.dat may)\n")
                   .arg(plural(unplaced, "QSO with a call", "QSOs with calls"));
    if (qtcs > 0)
        out += QStringLiteral("  QTCs: %1\n").arg(qtcs);
    out += QStringLiteral("  %1 (%2)\n").arg(formulaLine(), formula);
    if (!notApplied.isEmpty())
        out += QStringLiteral("  not applied, counted as the log claims: %1\n").arg(notApplied);
    if (claimed)
        out += QStringLiteral("  claimed in the log: %1%2\n")
                   .arg(*claimed)
                   .arg(claimedDiffers() ? QStringLiteral(" (more than 2 % off)") : QString());
    if (!countryFile.isEmpty())
        out += QStringLiteral("  country file: %1%2\n")
                   .arg(countryFile, countryFileVersion.isEmpty()
                                         ? QString()
                                         : QStringLiteral(", version %1").arg(countryFileVersion));
    return out;
}

} // namespace ravenquay
