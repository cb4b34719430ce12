// MergeRecords: an ADI or ADX logbook streamed a record at a time into entries, held
// fields and places, a big ADI logbook in pieces side by side.
#include "MergeRecords.h"

#include "AdiPieces.h"
#include "AdifFieldNames.h"
#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "AdifValueDecoder.h"
#include "AdxRecordPlaces.h"
#include "Failure.h"
#include "MappedPages.h"
#include "MergeValues.h"
#include "TextFileReader.h"
#include "WorkPool.h"

#include <QStringConverter>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

namespace ravenquay {

namespace {

// From this size on a logbook is read in pieces: below it one reading takes
// a few milliseconds.
constexpr qsizetype kPiecesFrom = qsizetype{8} << 20;
constexpr qsizetype kLeastPiece = qsizetype{1} << 20;

// A piece's reading: its records, and where it ended (-1: it failed or was
// not read).
struct PieceRead {
    std::optional<MergeRecordPiece> records;
    qsizetype ended = -1;
    qsizetype names = 0;
};

} // namespace

void MergeRecords::read(QByteArrayView logbook, bool mapped) {
    const TextFileReader::Mark mark = TextFileReader::detectMark(logbook);
    if (mark.length == 2 || mark.length == 4)
        throw Failure(
            QStringLiteral("the logbook is in UTF-16: save it in UTF-8 to merge into it"));
    adx_ = AdifReader::isAdx(logbook);
    inPieces_ = false;
    qsizetype pieceBytes = pieceBytes_;
    if (pieceBytes == 0 && logbook.size() >= kPiecesFrom)
        pieceBytes = std::max(kLeastPiece, logbook.size() / (2 * WorkPool::processors()));
    if (!adx_ && pieceBytes > 0 && (mark.length == 0 || mark.encoding == QStringConverter::Utf8))
        inPieces_ = readPieces(logbook, mark.length, mapped, pieceBytes);
    if (!inPieces_) {
        std::vector<AdxRecordPlaces::Place> adxPlaces;
        if (adx_)
            adxPlaces = AdxRecordPlaces::find(logbook);
        records_ = MergeRecordPiece(logbook, mark.length, adx_, logbook.size());
        const std::vector<QStringView> wanted = MergeRecordPiece::wanted();
        AdifRecordStream stream(wanted, records_);
        if (mapped)
            AdifReader::streamMapped(logbook, stream);
        else
            AdifReader::stream(logbook, stream);
        if (adx_)
            placeAdx(adxPlaces);
    }
    // Read again only when the merged logbook is written.
    if (mapped)
        MappedPages::release(logbook, 0, logbook.size());
    if (records_.entries.size() > std::numeric_limits<quint32>::max())
        throw Failure(QStringLiteral("the logbook's records are too many to merge"));
}

// The pieces read side by side, then taken in order as long as each began
// where the one before really ended, read no header and numbered its records
// as their count does: false at the first doubt, for one reading to decide.
bool MergeRecords::readPieces(QByteArrayView logbook, qsizetype markLength, bool mapped,
                              qsizetype pieceBytes) {
    const QByteArrayView body = logbook.sliced(markLength);
    std::vector<qsizetype> starts = AdiPieces::cut(body, pieceBytes);
    if (starts.size() < 2)
        return false;
    starts.push_back(body.size());
    const size_t count = starts.size() - 1;
    std::vector<PieceRead> pieces(count);
    const std::vector<QStringView> wanted = MergeRecordPiece::wanted();
    std::atomic<bool> doubt = false;
    const WorkPool pool(WorkPool::processors());
    pool.run(count, [&](size_t i) {
        const qsizetype from = starts[i];
        const qsizetype until = starts[i + 1];
        // Text in a code page is read as one, by the code page of it all.
        if (doubt ||
            (markLength == 0 && !AdifValueDecoder::isValidUtf8(body.sliced(from, until - from)))) {
            doubt = true;
            return;
        }
        try {
            PieceRead& piece = pieces[i];
            // The first piece makes room for all: the others go on after it.
            piece.records.emplace(logbook, markLength + from, false,
                                  i == 0 ? logbook.size() : until - from);
            AdifRecordStream stream(wanted, *piece.records);
            piece.ended = AdiPieces::read(body, from, until, stream,
                                          mapped ? logbook : QByteArrayView(), markLength);
            piece.names = stream.names().size();
        } catch (...) {
            // A failure, or memory short: one reading says which.
            doubt = true;
        }
    });
    if (doubt)
        return false;
    const auto fields = static_cast<qsizetype>(wanted.size());
    qsizetype names = fields;
    for (size_t i = 0; i < count; ++i) {
        const PieceRead& p = pieces[i];
        names += p.names - fields;
        if (p.ended != starts[i + 1] || p.records->entries.empty() || !p.records->numbers.empty() ||
            names > qsizetype{AdifFieldNames::kMaxId} + 1)
            return false;
    }
    records_ = std::move(*pieces[0].records);
    for (size_t i = 1; i < count; ++i) {
        if (!records_.append(std::move(*pieces[i].records)))
            return false;
        pieces[i].records.reset();
    }
    return true;
}

void MergeRecords::placeAdx(const std::vector<AdxRecordPlaces::Place>& adxPlaces) {
    if (adxPlaces.size() != records_.entries.size())
        throw Failure(QStringLiteral("the ADX file's records could not be placed"));
    MergePlaces& places = records_.places;
    places.reserve(adxPlaces.size());
    for (size_t i = 0; i < adxPlaces.size(); ++i) {
        const AdxRecordPlaces::Place& p = adxPlaces[i];
        // Only a last field of gigabytes puts its blanks that far back.
        constexpr qsizetype kMost = std::numeric_limits<quint32>::max();
        if (p.at - p.blankFrom > kMost || p.blankTo - p.blankFrom > kMost)
            throw Failure(QStringLiteral("the ADX file's records could not be placed"));
        places.push({p.at, p.at - p.blankFrom, p.blankTo - p.blankFrom});
    }
}

QString MergeRecords::named(size_t record) const {
    qsizetype number = static_cast<qsizetype>(record) + 1;
    const auto& numbers = records_.numbers;
    const auto it =
        std::lower_bound(numbers.begin(), numbers.end(), std::pair<size_t, qsizetype>(record, 0));
    if (it != numbers.end() && it->first == record)
        number = it->second;
    const MergeEntry& e = records_.entries[record];
    return QStringLiteral("record %1 (%2%3)")
        .arg(number)
        .arg(e.call(records_.texts),
             e.seconds >= 0 ? u' ' + MergeValues::dateAndTime(e.seconds) : QString());
}

void MergeRecords::dropEntries() {
    MergePlaces places = std::move(records_.places);
    records_ = MergeRecordPiece();
    records_.places = std::move(places);
}

} // namespace ravenquay
