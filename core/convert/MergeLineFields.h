// MergeLineFields: a QSO line's exchange fields, made again from the line where it stands.
#pragma once

#include "RecordLine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <memory>
#include <mutex>
#include <vector>

namespace ravenquay {

class MergeLines;

// A QSO line's exchange fields as the merge compares and writes them
// (MergeFields): their set as the first conversion kept it (MergeLines::
// knownFields), or else made again from the line where it stands in its log:
// the ADIF 3 conversion of one line depends on the line and its log's header
// alone, so that it comes out as it did the first time. One for each thread.
class MergeLineFields {
public:
    // The values a converted line is matched by.
    struct Matched {
        QStringView call;
        QStringView date;
        QStringView time;
        QStringView band;
        QStringView mode; // ADIF's, or the Cabrillo mode without one
        // A bit for each exchange field it has (MergeFields), and
        // kRepeats when one comes twice.
        quint32 fields = 0;
    };
    static constexpr quint32 kRepeats = 1u << 31;
    // Those of record, a converted line; its exchange fields are appended
    // to fields when that is not null. The views are record's.
    static Matched take(const RecordLine& record, QByteArray* fields);

    explicit MergeLineFields(const MergeLines& lines);
    ~MergeLineFields();
    MergeLineFields(const MergeLineFields&) = delete;
    MergeLineFields& operator=(const MergeLineFields&) = delete;

    // The MergeLineFields of the stretches of one pass over the lines, made
    // once for each thread and handed from stretch to stretch: a line's
    // conversion costs far more to set up than to run.
    class Spares {
    public:
        explicit Spares(const MergeLines& lines) : lines_(lines) {}
        std::unique_ptr<MergeLineFields> take();
        void give(std::unique_ptr<MergeLineFields> fields);

    private:
        const MergeLines& lines_;
        std::mutex mutex_;
        std::vector<std::unique_ptr<MergeLineFields>> spare_;
    };

    // The fields of line (an index of MergeLines::entries()); valid until the
    // next call. None when the line no longer converts (its file changed).
    QByteArrayView of(size_t line);

private:
    struct Conversion;
    Conversion& conversion(size_t log);

    const MergeLines& lines_;
    std::vector<std::unique_ptr<Conversion>> conversions_;
    RecordLine record_;
    QByteArray fields_;
};

} // namespace ravenquay
