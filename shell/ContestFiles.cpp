// ContestFiles: the tables read where FileLocations finds them, the check and the scorer run.
#include "ContestFiles.h"

#include "CabrilloCheck.h"
#include "CountryFile.h"
#include "Failure.h"
#include "FileLocations.h"
#include "HeaderValues.h"
#include "LogScorer.h"
#include "ScoringTable.h"

#include <QFileInfo>

#include <memory>
#include <utility>

namespace ravenquay {

// Loads the contest, header and scoring tables from the places FileLocations gives for the
// program's folder, and runs the check and the scorer with them. Only the folder is kept between
// calls; the caller gets a contest table from contests() and passes it back to check and score.
// Both score methods go through scoreWith, which loads the scoring table and turns a Failure into
// a result without a score.
ContestFiles::ContestFiles(QString programFolder) : programFolder_(std::move(programFolder)) {}

ContestTable ContestFiles::contests() const {
    const FileLocations locations = FileLocations::forProgram(programFolder_);
    ContestTable contests = ContestTable::load(locations.contestTableFiles());
    // An empty path means that no country file was found, and the table is then returned without
    // one.
    if (const QString cty = locations.countryFile(); !cty.isEmpty())
        contests.setCountryFile(std::make_shared<const CountryFile>(CountryFile::read(cty)));
    return contests;
}

// Looks only whether the file exists; check() can still throw when it cannot be read.
bool ContestFiles::canCheck() const {
    return QFileInfo::exists(FileLocations::forProgram(programFolder_).headerTableFile());
}

CheckReport ContestFiles::check(const ContestTable& contests, const LineList& log) const {
    HeaderValues header;
    header.readFile(FileLocations::forProgram(programFolder_).headerTableFile());
    return CabrilloCheck(contests, header).check(log);
}

LogScore ContestFiles::score(const ContestTable& contests, const LineList& log) const {
    return scoreWith(contests, [&log](const LogScorer& scorer) { return scorer.score(log); });
}

LogScore ContestFiles::score(const ContestTable& contests, const QByteArray& log,
                             const QString& contest) const {
    return scoreWith(contests, [&log, &contest](const LogScorer& scorer) {
        return scorer.score(QByteArrayView(log), contest);
    });
}

LogScore ContestFiles::scoreWith(const ContestTable& contests,
                                 const std::function<LogScore(const LogScorer&)>& count) const {
    try {
        const ScoringTable scoring =
            ScoringTable::load(FileLocations::forProgram(programFolder_).scoringTableFiles());
        // The scorer is a temporary, gone once count returns, so count must not keep it. A Failure
        // thrown while scoring is caught below as well.
        return count(LogScorer(contests, scoring, contests.countryFile().get()));
    } catch (const Failure& failure) {
        // A scoring table that does not read costs the score, not the check.
        LogScore none;
        none.unscored = failure.message();
        return none;
    }
}

} // namespace ravenquay
