// Bytes -> ADIF log. Whatever the bytes, reading either gives a log or throws
// the program's Failure; a log never has more records than the input has '<'
// (every record needs a tag); every field is found again by its name; reading
// the same bytes again gives the same log; and reading them a record at a time
// gives the same records, or the same failure. Made a Cabrillo log, the bytes
// give either problems and no log, or a log of printable ASCII lines, one QSO
// line a converted record.
#include "AdifReader.h"
#include "CabrilloExport.h"
#include "ContestTable.h"
#include "Failure.h"
#include "WorkPool.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace ravenquay;

namespace {

[[noreturn]] void mismatch(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void append(std::u16string& out, QStringView s) {
    out.append(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
    out += u'\x1F';
}

// The whole log as one text: records, fields of every kind, lines.
std::u16string dump(const AdifLog& log) {
    std::u16string out;
    const auto record = [&](const AdifRecord& r) {
        out += u'\x1E';
        append(out, QString::number(r.number()));
        append(out, QString::number(r.line()));
        append(out, QString::number(r.offset()));
        for (AdifFieldKind kind :
             {AdifFieldKind::Adif, AdifFieldKind::Application, AdifFieldKind::UserDefined}) {
            out += u'\x1D';
            for (qsizetype i = 0; i < r.size(kind); ++i) {
                const AdifRecord::Field f = r.field(i, kind);
                append(out, f.name);
                append(out, f.value);
                out += f.type.unicode();
            }
        }
    };
    record(log.header());
    for (qsizetype i = 0; i < log.size(); ++i)
        record(log.record(i));
    for (const AdifLog::UserDefinition& d : log.userDefinitions()) {
        append(out, d.name);
        append(out, d.values);
    }
    return out;
}

// Reading's outcome: the log's dump, or the failure's message.
std::u16string outcome(QByteArrayView bytes, qsizetype tags) {
    try {
        const AdifLog log = AdifReader::read(bytes);
        if (log.size() > tags)
            mismatch("more records than tags");
        for (qsizetype i = 0; i < log.size(); ++i) {
            const AdifRecord r = log.record(i);
            if (r.number() != i + 1 || r.line() < 1 ||
                (i > 0 && r.line() < log.record(i - 1).line()))
                mismatch("records out of order");
            for (AdifFieldKind kind :
                 {AdifFieldKind::Adif, AdifFieldKind::Application, AdifFieldKind::UserDefined}) {
                for (qsizetype k = 0; k < r.size(kind); ++k) {
                    const AdifRecord::Field f = r.field(k, kind);
                    if (r.value(f.name).isNull() || r.value(log.fieldId(f.name)).isNull())
                        mismatch("a field not found by its name");
                }
            }
        }
        return u"log" + dump(log);
    } catch (const Failure& f) {
        if (f.message().isEmpty())
            mismatch("a failure without message");
        return u"failure" + f.message().toStdU16String();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "an exception that is no Failure: %s\n", e.what());
        std::abort();
    }
}

constexpr QStringView kWanted[] = {u"CALL", u"QSO_DATE", u"NAME", u"APP_X_Y", u"USERDEF1"};

// The same read a record at a time: the wanted fields' values, or the failure.
std::u16string streamed(QByteArrayView bytes) {
    struct Dump final : AdifRecordStream::Consumer {
        std::u16string out;
        void record(const AdifRecordStream& stream) override {
            out += u'\x1E';
            append(out, QString::number(stream.number()));
            append(out, QString::number(stream.line()));
            for (qsizetype i = 0; i < qsizetype(std::size(kWanted)); ++i)
                append(out, stream.value(i).isNull() ? QStringView(u"(none)") : stream.value(i));
        }
    } dump;
    try {
        AdifRecordStream stream(kWanted, dump);
        AdifReader::stream(bytes, stream);
        return u"log" + dump.out;
    } catch (const Failure& f) {
        return u"failure" + f.message().toStdU16String();
    }
}

using ReadPieces = std::function<std::optional<std::vector<AdifReader::PieceStart>>(
    std::span<AdifRecordStream* const>)>;

// The same read in three pieces at once by read, numbered from the log's
// start; nothing when read did not read the log.
std::optional<std::u16string> streamedInPieces(const ReadPieces& read) {
    struct Dump final : AdifRecordStream::Consumer {
        struct Record {
            qsizetype number;
            qint64 line;
            std::u16string values;
        };
        std::vector<Record> records;
        void record(const AdifRecordStream& stream) override {
            Record r{stream.number(), stream.line(), {}};
            for (qsizetype i = 0; i < qsizetype(std::size(kWanted)); ++i)
                append(r.values,
                       stream.value(i).isNull() ? QStringView(u"(none)") : stream.value(i));
            records.push_back(std::move(r));
        }
    };
    try {
        std::vector<Dump> dumps(3);
        std::vector<std::unique_ptr<AdifRecordStream>> streams;
        std::vector<AdifRecordStream*> reading;
        for (Dump& d : dumps) {
            streams.push_back(std::make_unique<AdifRecordStream>(kWanted, d));
            reading.push_back(streams.back().get());
        }
        const std::optional<std::vector<AdifReader::PieceStart>> starts = read(reading);
        if (!starts)
            return std::nullopt;
        std::u16string out;
        for (size_t p = 0; p < starts->size(); ++p)
            for (const Dump::Record& r : dumps[p].records) {
                out += u'\x1E';
                append(out, QString::number(r.number + (*starts)[p].records));
                append(out, QString::number(r.line + (*starts)[p].lines));
                out += r.values;
            }
        return u"log" + out;
    } catch (const Failure& f) {
        return u"failure" + f.message().toStdU16String();
    }
}

// What streamed() gives for a log read whole.
std::u16string wanted(QByteArrayView bytes) {
    try {
        const AdifLog log = AdifReader::read(bytes);
        std::u16string out;
        for (qsizetype r = 0; r < log.size(); ++r) {
            const AdifRecord record = log.record(r);
            out += u'\x1E';
            append(out, QString::number(record.number()));
            append(out, QString::number(record.line()));
            for (const QStringView name : kWanted)
                append(out,
                       record.value(name).isNull() ? QStringView(u"(none)") : record.value(name));
        }
        return u"log" + out;
    } catch (const Failure& f) {
        return u"failure" + f.message().toStdU16String();
    }
}

void exportChecks(QByteArrayView bytes) {
    static const ContestTable contests = [] {
        ContestTable table;
        table.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
        return table;
    }();
    for (const char* contest : {"", "CQ-WW-CW", "ARRL-SS-CW"}) {
        CabrilloExport::Settings settings;
        settings.contest = QString::fromLatin1(contest);
        CabrilloExport whole(contests, settings);
        whole.setPieces(1, 1, 1);
        const CabrilloExport::Result r = whole.fromBytes(bytes);
        const QByteArray text = r.text();
        CabrilloExport inPieces(contests, settings);
        inPieces.setPieces(3, 2, 1);
        const CabrilloExport::Result p = inPieces.fromBytes(bytes);
        if (p.text() != text || p.problems.size() != r.problems.size() || p.qsos != r.qsos ||
            p.unconvertible != r.unconvertible)
            mismatch("read in pieces, the Cabrillo log differs");
        for (size_t i = 0; i < r.problems.size(); ++i)
            if (p.problems[i].message != r.problems[i].message ||
                p.problems[i].record != r.problems[i].record ||
                p.problems[i].line != r.problems[i].line)
                mismatch("read in pieces, a problem differs");
        if (r.problems.empty() == text.isEmpty())
            mismatch("a Cabrillo log with problems, or none without");
        qsizetype qsos = 0;
        for (const QByteArray& line : text.split('\n')) {
            for (const char c : line)
                if ((c < ' ' || c > '~') && c != '\r')
                    mismatch("a Cabrillo line outside printable ASCII");
            qsos += line.startsWith("QSO: ") || line.startsWith("X-QSO: ");
        }
        if (r.problems.empty() && qsos != r.qsos)
            mismatch("a QSO line for other than each converted record");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype tags = bytes.count('<');
    if (outcome(bytes, tags) != outcome(bytes, tags))
        mismatch("reading the same bytes twice gave two results");
    const std::u16string whole = wanted(bytes);
    if (streamed(bytes) != whole)
        mismatch("read a record at a time, the log differs");
    const auto inPieces = [&bytes](std::span<AdifRecordStream* const> reading) {
        return std::optional(AdifReader::streamPieces(bytes, reading, 1, WorkPool(2)));
    };
    if (streamedInPieces(inPieces) != whole)
        mismatch("read in pieces, the log differs");
    // From a file a window at a time: the log, or nothing for another reading.
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.adi"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        mismatch("cannot write the log's file");
    file.close();
    for (const AdifReader::Windows windows : {AdifReader::Windows{1, 48}, {16, 4096}}) {
        const std::optional<std::u16string> inWindows =
            streamedInPieces([&](std::span<AdifRecordStream* const> reading) {
                return AdifReader::streamFileInWindows(path, reading, 1, WorkPool(2), {}, windows);
            });
        if (inWindows && *inWindows != whole)
            mismatch("read a window at a time, the log differs");
    }
    const auto mapped = [&path](std::span<AdifRecordStream* const> reading) {
        return std::optional(AdifReader::streamFilePieces(path, reading, 1, WorkPool(2)));
    };
    if (streamedInPieces(mapped) != whole)
        mismatch("read mapped in pieces, the log differs");
    exportChecks(bytes);
    return 0;
}
