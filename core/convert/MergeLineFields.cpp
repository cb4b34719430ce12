// MergeLineFields: a line found again, decoded as its block was, converted, its fields taken.
#include "MergeLineFields.h"

#include "Adif3Conversion.h"
#include "ContestTable.h"
#include "MergeFields.h"
#include "MergeLines.h"
#include "ModeTable.h"
#include "RavenquayFields.h"
#include "Text.h"

#include <QDateTime>
#include <QStringDecoder>

#include <exception>

namespace ravenquay {

using namespace text::literals;

// A log's conversion on one thread.
struct MergeLineFields::Conversion {
    // Each line is decoded from a reset state, so the decoder sees each one as the start of a
    // text. ConvertInitialBom makes it keep a U+FEFF found there as a character instead of
    // swallowing it.
    Conversion(const MergeLines& lines, size_t log)
        : modes(lines.modes().modelist()),
          adif3(lines.header(log), modes, lines.contests(), {}, QDateTime()),
          decoder(lines.encoding(log).qtEncoding(), QStringConverter::Flag::ConvertInitialBom) {}
    // Members are built in the order of declaration: modes must stay before adif3, whose
    // constructor is handed it.
    ModeTable modes;
    Adif3Conversion adif3;
    QStringDecoder decoder;
    QString decoded;
};

MergeLineFields::Matched MergeLineFields::take(const RecordLine& record, QByteArray* fields) {
    Matched m;
    QStringView cabrilloMode;
    record.forEachField([&](QStringView tag, QStringView value) {
        if (const int k = MergeFields::index(tag); k >= 0) {
            // The first field of index 3 sets bit 3 (value 8); a second one leaves that bit and
            // sets kRepeats. Its value is still appended below, so the fields hold both.
            m.fields |= (m.fields & (1u << k)) != 0 ? kRepeats : 1u << k;
            if (fields)
                MergeFields::keep(*fields, k, value);
        } else if (text::equals(tag, u"CALL"_sv)) {
            m.call = value;
        } else if (text::equals(tag, u"QSO_DATE"_sv)) {
            m.date = value;
        } else if (text::equals(tag, u"TIME_ON"_sv)) {
            m.time = value;
        } else if (text::equals(tag, u"BAND"_sv)) {
            m.band = value;
        } else if (text::equals(tag, u"MODE"_sv)) {
            m.mode = value;
        } else if (text::equals(tag, kModeField)) {
            cabrilloMode = value;
        }
    });
    // Decided only after the loop, so that MODE wins whichever of the two tags comes first.
    if (m.mode.isEmpty())
        m.mode = cabrilloMode;
    return m;
}

MergeLineFields::MergeLineFields(const MergeLines& lines) : lines_(lines) {}

MergeLineFields::~MergeLineFields() = default;

std::unique_ptr<MergeLineFields> MergeLineFields::Spares::take() {
    const std::lock_guard lock(mutex_);
    // Making one under the lock is cheap: its conversions are only set up when a line first needs
    // them.
    if (spare_.empty())
        return std::make_unique<MergeLineFields>(lines_);
    std::unique_ptr<MergeLineFields> fields = std::move(spare_.back());
    spare_.pop_back();
    return fields;
}

void MergeLineFields::Spares::give(std::unique_ptr<MergeLineFields> fields) {
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(fields));
}

MergeLineFields::Conversion& MergeLineFields::conversion(size_t log) {
    // Filled on demand, by log index. The vector holds pointers, so growing it leaves earlier
    // conversions where they are.
    if (conversions_.size() <= log)
        conversions_.resize(log + 1);
    if (!conversions_[log])
        conversions_[log] = std::make_unique<Conversion>(lines_, log);
    return *conversions_[log];
}

QByteArrayView MergeLineFields::of(size_t line) {
    if (const std::optional<QByteArrayView> known = lines_.knownFields(line))
        return *known;
    const MergeLines::Origin origin = lines_.origin(line);
    if (origin.kept)
        return origin.fields;
    Conversion& c = conversion(origin.log);
    QStringView text = origin.line;
    if (!origin.bytes.isNull()) {
        // From the line's first byte through its LF, decoded as its block
        // was: an encoding that cuts after line feeds starts afresh there.
        const qsizetype lf = origin.bytes.indexOf('\n');
        // A last line without an LF runs to the end of the log's bytes.
        const QByteArrayView bytes = lf < 0 ? origin.bytes : origin.bytes.first(lf + 1);
        c.decoder.resetState();
        // requiredSpace() is an upper bound, so the text's true length comes from the end that
        // appendToBuffer() returns.
        c.decoded.resize(c.decoder.requiredSpace(bytes.size()));
        QChar* const end = c.decoder.appendToBuffer(c.decoded.data(), bytes);
        text = QStringView(c.decoded.constData(), end - c.decoded.constData());
        // LF before CR: "AB\r\n" becomes "AB\r", then "AB".
        if (text.endsWith(u'\n'))
            text.chop(1);
        if (text.endsWith(u'\r'))
            text.chop(1);
    }
    record_.clear();
    // Overwrites what the view returned by the previous call may point to, while keeping the
    // buffer for reuse.
    fields_.truncate(0);
    try {
        c.adif3.convertLine(text, record_);
    } catch (const std::exception&) {
        return {};
    }
    // Only the appended fields matter here; the matched values are dropped.
    take(record_, &fields_);
    return fields_;
}

} // namespace ravenquay
