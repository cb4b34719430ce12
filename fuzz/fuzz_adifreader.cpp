// Bytes -> ADIF log. Whatever the bytes, reading either gives a log or throws
// the program's Failure; a log never has more records than the input has '<'
// (every record needs a tag); every field is found again by its name; reading
// the same bytes again gives the same log; and reading them a record at a time
// gives the same records, or the same failure, read from the bytes or from a
// file. The Cabrillo log made of them has a target of its own
// (fuzz_cabrilloexport).
#include "AdifReader.h"
#include "Failure.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iterator>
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

constexpr QStringView kWanted[] = {u"CALL", u"QSO_DATE", u"NAME", u"APP_X_Y", u"USERDEF1"};

// What streamed() gives for a log read whole.
std::u16string wanted(const AdifLog& log) {
    std::u16string out;
    for (qsizetype r = 0; r < log.size(); ++r) {
        const AdifRecord record = log.record(r);
        out += u'\x1E';
        append(out, QString::number(record.number()));
        append(out, QString::number(record.line()));
        for (const QStringView name : kWanted)
            append(out, record.value(name).isNull() ? QStringView(u"(none)") : record.value(name));
    }
    return u"log" + out;
}

// Reading's outcome: the log's dump, or the failure's message; wantedOut, when
// given, gets what streamed() gives for the same log.
std::u16string outcome(QByteArrayView bytes, qsizetype tags, std::u16string* wantedOut = nullptr) {
    try {
        const AdifLog log = AdifReader::read(bytes);
        if (wantedOut)
            *wantedOut = wanted(log);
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
        if (wantedOut)
            *wantedOut = u"failure" + f.message().toStdU16String();
        return u"failure" + f.message().toStdU16String();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "an exception that is no Failure: %s\n", e.what());
        std::abort();
    }
}

// The same read a record at a time by read: the wanted fields' values, or
// the failure.
std::u16string streamed(const std::function<void(AdifRecordStream&)>& read) {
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
        read(stream);
        return u"log" + dump.out;
    } catch (const Failure& f) {
        return u"failure" + f.message().toStdU16String();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype tags = bytes.count('<');
    std::u16string whole;
    if (outcome(bytes, tags, &whole) != outcome(bytes, tags))
        mismatch("reading the same bytes twice gave two results");
    if (streamed([&bytes](AdifRecordStream& s) { AdifReader::stream(bytes, s); }) != whole)
        mismatch("read a record at a time, the log differs");
    // From a file, mapped.
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.adi"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        mismatch("cannot write the log's file");
    file.close();
    if (streamed([&path](AdifRecordStream& s) { AdifReader::streamFile(path, s); }) != whole)
        mismatch("read from its file, the log differs");
    return 0;
}
