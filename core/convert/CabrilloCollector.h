// CabrilloCollector: an ADIF log's records taken as the reader finds them, converted into
// the lines of a Cabrillo log, then the log made of them or the problems that leave none.
#pragma once

#include "CabrilloConversion.h"
#include "CabrilloExport.h"
#include "CabrilloExportProblems.h"
#include "CabrilloRecordGroups.h"
#include "QsoLineStore.h"
#include "QsoLineWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <map>
#include <memory>
#include <span>
#include <vector>

namespace ravenquay {

// Takes the records as the reader finds them: each record goes to the group of
// its CONTEST_ID and, where that group's records are converted, is converted
// right away; only its line is kept. The record's way, record(), is inline:
// it runs for every record of a log.
class CabrilloCollector {
public:
    using Settings = CabrilloExport::Settings;
    using Result = CabrilloExport::Result;
    using Problem = CabrilloExport::Problem;
    using Cause = CabrilloExport::Cause;

    // wanted: the contest asked for, or null; lines: about how many lines this
    // collector may make. contests, settings and wanted must outlive it.
    CabrilloCollector(const ContestTable& contests, const Settings& settings, const Contest* wanted,
                      qsizetype lines);

    // lineOf(): the record's first line in the file, counted only when a
    // problem names it.
    template <typename LineOf>
    void record(std::span<const QStringView> values, qsizetype number, const LineOf& lineOf) {
        const auto value = [values](Field f) { return values[static_cast<size_t>(f)]; };
        QStringView id = value(Field::ContestId);
        if (!id.isEmpty() && (id.front().isSpace() || id.back().isSpace()))
            id = id.trimmed();
        const qsizetype g = groups_.groupOf(id);
        CabrilloRecordGroups::Group& group = groups_[static_cast<size_t>(g)];
        ++group.records;
        if (!group.converts(wanted_) || !inWindow(value(Field::QsoDate), value(Field::TimeOn)))
            return;
        CabrilloConversion& conversion = conversionFor(group.contest);
        if (!conversion.prepare(values.first<CabrilloConversion::kFieldCount>(), number,
                                problem_)) {
            ++group.problems;
            if (group.listed < CabrilloExport::kMaxProblems) {
                ++group.listed;
                problems_.problem({problem_, number, lineOf(), Cause::Record}, g);
            }
            return;
        }
        if (!conversion.warnings().isEmpty()) {
            ++group.warnings;
            if (group.warningsListed < CabrilloExport::kMaxProblems) {
                ++group.warningsListed;
                problems_.warning(number, lineOf(), conversion.named(),
                                  conversion.warnings().join(u"; "), g);
            }
        }
        if (!conversion.usedGivenCall() && group.call.isEmpty()) {
            group.call = conversion.sentCall().toString();
            group.callRecord = number;
        }
        // The line is printable ASCII (the call mark aside), written as bytes
        // straight into the store.
        char* const out = lines_.room(QsoLineWriter::room(conversion.qso()));
        char* const end = QsoLineWriter::write(conversion.qso(), out);
        lines_.add(end - out, conversion.when(), static_cast<qint32>(g),
                   conversion.usedGivenCall());
        ++group.lines;
    }

    // A tag that is no ADIF field's, passed by: said once for the log.
    void strayTag(qint64 line, const QString& tag) { problems_.strayTag(line, tag); }

    // The Cabrillo log of the contest chosen, or the problems that leave none.
    // Once, after the last record.
    Result finish();

private:
    using Field = CabrilloConversion::Field;
    static constexpr qint64 kNoTime = -1; // as CabrilloConversion::startOf has it

    // Whether a record of that QSO_DATE and TIME_ON is inside the UTC window.
    // A record without a real start is kept: the conversion names it.
    bool inWindow(QStringView date, QStringView time) const {
        if (from_ == kNoTime && to_ == kNoTime)
            return true;
        const qint64 start = CabrilloConversion::startOf(date, time);
        return start == kNoTime ||
               !((from_ != kNoTime && start < from_) || (to_ != kNoTime && start > to_));
    }

    // The conversion of contest's records, made on its first record.
    CabrilloConversion& conversionFor(const Contest* contest) {
        if (contest == lastContest_ && lastConversion_)
            return *lastConversion_;
        lastContest_ = contest;
        auto& c = conversions_[contest];
        if (!c) {
            const QString call =
                givenCall_.isEmpty() ? QString(QLatin1Char(QsoLineStore::kCallMark)) : givenCall_;
            c = std::make_unique<CabrilloConversion>(*contest, settings_.sent, call);
        }
        lastConversion_ = c.get();
        return *c;
    }

    // The station: the settings' call, else the first chosen record's own.
    QString logCall(const std::vector<char>& chosen) const;
    // The header lines before the QSO lines, CREATED-BY the last.
    QByteArray head(const Result& result) const;

    const ContestTable& contests_;
    const Settings& settings_;
    const Contest* wanted_;
    CabrilloRecordGroups groups_;
    QString givenCall_; // the settings' call, in ASCII, or empty
    qint64 from_;
    qint64 to_;
    std::map<const Contest*, std::unique_ptr<CabrilloConversion>> conversions_;
    const Contest* lastContest_ = nullptr;
    CabrilloConversion* lastConversion_ = nullptr;
    QString problem_;
    QsoLineStore lines_;
    CabrilloExportProblems problems_;
};

} // namespace ravenquay
