// CabrilloExport: the records read and converted, the contest and window applied, the log written.
#include "CabrilloExport.h"

#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "CabrilloCollector.h"
#include "CabrilloConversion.h"
#include "ContestChoice.h"
#include "Failure.h"
#include "QsoLineStore.h"
#include "Text.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace ravenquay {

bool CabrilloExport::Result::write(const std::function<bool(QByteArrayView)>& sink) const {
    if (!problems.empty() || !lines_)
        return true;
    return sink(head_) && lines_->write(callsign.toLatin1(), sink) && sink(tail_);
}

bool CabrilloExport::Result::claimScore(qint64 score) {
    if (!problems.empty() || !lines_)
        return false;
    // A header file's line may be in any case.
    for (const QByteArray& line : head_.split('\n'))
        if (line.trimmed().toUpper().startsWith("CLAIMED-SCORE"))
            return false;
    const qsizetype createdBy = head_.indexOf("CREATED-BY: Ravenquay");
    head_.insert(createdBy < 0 ? head_.size() : createdBy,
                 QByteArray("CLAIMED-SCORE: ") + QByteArray::number(score) + "\r\n");
    return true;
}

QByteArray CabrilloExport::Result::text() const {
    QByteArray all;
    if (!problems.empty() || !lines_)
        return all;
    all.reserve(head_.size() + lines_->writtenSize(callsign.size()) + tail_.size());
    write([&all](QByteArrayView bytes) {
        all.append(bytes);
        return true;
    });
    return all;
}

CabrilloExport::CabrilloExport(const ContestTable& contests, Settings settings)
    : contests_(contests), settings_(std::move(settings)) {}

template <typename Read>
CabrilloExport::Result CabrilloExport::run(const Read& read, qsizetype bytes) const {
    const auto failed = [](QString message) {
        Result result;
        result.problems.push_back({std::move(message)});
        return result;
    };
    const Contest* wanted = nullptr;
    // A contest asked for that the table does not know: its sides as logged.
    Contest outsideWanted;
    if (!settings_.contest.trimmed().isEmpty()) {
        wanted = ContestChoice::named(contests_, settings_.contest.trimmed());
        if (!wanted) {
            outsideWanted = ContestTable::outside(settings_.contest);
            wanted = &outsideWanted;
        }
    }
    class Feed final : public AdifRecordStream::Consumer {
    public:
        explicit Feed(CabrilloCollector& collector) : collector_(collector) {}
        void record(const AdifRecordStream& stream) override {
            collector_.record(stream.values(), stream.number(),
                              [&stream] { return stream.line(); });
        }
        void strayTag(qint64 line, const QString& tag) override { collector_.strayTag(line, tag); }

    private:
        CabrilloCollector& collector_;
    };
    // Records of fewer than 128 bytes are rare: room for that many lines.
    CabrilloCollector collector(contests_, settings_, wanted, bytes / 128);
    Feed feed(collector);
    AdifRecordStream stream(CabrilloConversion::fieldNames(), feed);
    try {
        read(stream);
        return collector.finish();
    } catch (const Failure& failure) {
        return failed(failure.message());
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("Out of memory"));
    }
}

CabrilloExport::Result CabrilloExport::fromBytes(QByteArrayView adif) const {
    return run(
        [&](AdifRecordStream& stream) { AdifReader::stream(adif, stream, settings_.markless); },
        adif.size());
}

CabrilloExport::Result CabrilloExport::fromFile(const QString& path) const {
    return run(
        [&](AdifRecordStream& stream) { AdifReader::streamFile(path, stream, settings_.markless); },
        static_cast<qsizetype>(QFileInfo(path).size()));
}

std::vector<CabrilloExport::Problem>
CabrilloExport::summarised(const std::vector<Problem>& problems, int examples) {
    // "record 12 (W1AW 20231125 0001): TEXT": TEXT, and the record as named.
    const auto split = [](const QString& message) -> std::pair<QString, QString> {
        if (!message.startsWith(u"record "))
            return {};
        const qsizetype end = message.indexOf(u"): ");
        if (end < 0)
            return {};
        return {message.sliced(end + 3), message.first(end + 1)};
    };
    struct Same {
        size_t first; // in out
        qsizetype count = 0;
        QString text;
        QStringList named;
    };
    std::vector<Problem> out;
    std::vector<Same> same;
    QHash<QString, size_t> byText;
    for (const Problem& p : problems) {
        const auto [text, named] = split(p.message);
        if (text.isEmpty()) {
            out.push_back(p);
            continue;
        }
        const auto found = byText.constFind(text);
        if (found == byText.constEnd()) {
            byText.insert(text, same.size());
            same.push_back({out.size(), 1, text, {named}});
            out.push_back(p);
            continue;
        }
        Same& s = same[*found];
        ++s.count;
        if (s.named.size() < examples)
            s.named.append(named);
    }
    for (const Same& s : same)
        if (s.count > 1)
            out[s.first].message =
                QStringLiteral("%1 records: %2 (%3%4)")
                    .arg(s.count)
                    .arg(s.text, s.named.join(u", "),
                         s.count > s.named.size() ? QStringLiteral(" ...") : QString());
    return out;
}

void CabrilloExport::readHeader(const LineList& lines, Settings& settings) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const QStringView tag = text::tagOf(line);
        const auto is = [tag](QStringView name) {
            return tag.compare(name, Qt::CaseInsensitive) == 0;
        };
        if (line.trimmed().isEmpty() || is(u"START-OF-LOG") || is(u"END-OF-LOG") ||
            is(u"CREATED-BY") || is(u"QSO") || is(u"X-QSO"))
            continue;
        if (is(u"CALLSIGN")) {
            if (settings.callsign.isEmpty())
                settings.callsign = text::valueOf(line).trimmed().toString();
        } else if (is(u"CONTEST")) {
            if (settings.contestLine.isEmpty())
                settings.contestLine = text::valueOf(line).trimmed().toString();
            if (settings.contest.isEmpty())
                settings.contest = settings.contestLine;
        } else {
            settings.headerLines.append(line.toString());
        }
    }
}

} // namespace ravenquay
