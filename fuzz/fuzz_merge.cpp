// Bytes -> a logbook and a Cabrillo log (split at the first byte 0x01), the
// log merged into the logbook. Whatever the bytes, the merge succeeds or
// throws the program's Failure. When it succeeds: taking out what it put in
// gives the logbook back byte for byte, every insertion lies at a record's
// end, the merged logbook reads back with the ADIF reader, in the encoding the
// logbook was read in, to as many records as the logbook had, each with its
// own fields and values unchanged, and the first of every name it gained
// holding what the merge wrote. The logbook
// read in tiny pieces side by side gives the records one reading gives, or
// the same failure.
#include "AdifReader.h"
#include "ContestTable.h"
#include "Failure.h"
#include "LineList.h"
#include "LogbookMerge.h"
#include "MergeRecords.h"
#include "ModeTable.h"
#include "TextEncoding.h"
#include "TextFileReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace ravenquay;

namespace {

[[noreturn]] void mismatch(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

const ContestTable& contests() {
    static const ContestTable table = ContestTable::load({QStringLiteral(RAVENQUAY_CONTEST_TABLE)});
    return table;
}

// Every field of a record by name and value, in the order of the file.
QStringList fieldsOf(const AdifRecord& r) {
    QStringList all;
    for (AdifFieldKind kind :
         {AdifFieldKind::Adif, AdifFieldKind::Application, AdifFieldKind::UserDefined})
        for (qsizetype i = 0; i < r.size(kind); ++i) {
            const AdifRecord::Field f = r.field(i, kind);
            all.append(f.name.toString() + u'=' + f.value.toString());
        }
    return all;
}

bool readable(QByteArrayView bytes, AdifLog& log, const TextEncoding& markless = {}) {
    try {
        log = AdifReader::read(bytes, markless);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

// What the merge takes from the logbook's records, read in pieces of
// pieceBytes (-1: one reading), or the failure.
QByteArray recordsOf(QByteArrayView logbook, qsizetype pieceBytes) {
    MergeRecords records;
    records.setPieceBytes(pieceBytes);
    try {
        records.read(logbook, false);
    } catch (const Failure& failure) {
        return failure.message().toUtf8();
    }
    QByteArray all = records.texts().toByteArray();
    for (size_t r = 0; r < records.entries().size(); ++r) {
        const MergeEntry& e = records.entries()[r];
        const MergePlaces::Place p = records.places()[r];
        all += records.named(r).toUtf8() + ' ' + QByteArray::number(e.text) + ' ' +
               QByteArray::number(e.seconds) + ' ' + QByteArray::number(e.group) + ' ' +
               QByteArray::number(p.at) + ' ' + QByteArray::number(p.blankBack) + ' ' +
               QByteArray::number(p.blankSize) + ' ' + records.held(r).toByteArray().toHex() + '\n';
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = bytes.indexOf('\x01');
    const QByteArrayView logbook = split < 0 ? bytes : bytes.first(split);
    const QByteArrayView cabrillo = split < 0 ? QByteArrayView() : bytes.sliced(split + 1);
    const qsizetype pieceBytes =
        logbook.isEmpty() ? 1 : 1 + static_cast<unsigned char>(logbook[0]) % 64;
    if (recordsOf(logbook, pieceBytes) != recordsOf(logbook, -1))
        mismatch("the logbook read in pieces is not the logbook read whole");
    static const ModeTable modes(
        TextFileReader::splitLines(QStringLiteral("CW=CW\nPH=SSB\nFM=FM\nRY=RTTY")));
    const LineList log = TextFileReader::decodeLines(cabrillo);
    LogbookMerge merge(modes, contests());
    merge.addLog(log, QStringLiteral("log.cbr"));
    try {
        merge.merge(logbook, QStringLiteral("book.adi"));
    } catch (const Failure&) {
        return 0;
    }
    (void)merge.messages();
    const QByteArray merged = merge.merged();

    // Out with what went in: the logbook again.
    QByteArray back;
    qsizetype from = 0;
    qsizetype added = 0;
    const bool adx = AdifReader::isAdx(logbook);
    for (const LogbookMerge::Insertion& i : merge.insertions()) {
        if (i.at < from || i.at > logbook.size() || i.bytes.isEmpty())
            mismatch("an insertion out of order or empty");
        // ADI: at the record's <EOR> (in any case, with a length and type
        // too, as the reader takes it: "<eor:2>"); ADX: after the end tag of
        // a field.
        const QByteArray tag =
            logbook.sliced(i.at).first(std::min<qsizetype>(5, logbook.size() - i.at)).toByteArray();
        if (!adx && !(tag.size() == 5 && tag.first(4).toUpper() == "<EOR" &&
                      (tag[4] == '>' || tag[4] == ':')))
            mismatch("an insertion not at an <EOR>");
        if (adx && (i.at == 0 || logbook[i.at - 1] != '>'))
            mismatch("an insertion not after an element");
        back.append(logbook.sliced(from, i.at - from));
        from = i.at;
        added += i.bytes.size();
    }
    back.append(logbook.sliced(from));
    if (back != logbook)
        mismatch("without its insertions the merged logbook is not the logbook");
    if (merged.size() != logbook.size() + added)
        mismatch("the merged logbook holds more than the logbook and its insertions");

    // Read back: the same records, nothing of theirs changed.
    AdifLog before;
    AdifLog after;
    if (!readable(logbook, before))
        mismatch("the merge read a logbook the reader refuses");
    // In the logbook's own encoding: the merge keeps its bytes, but a code
    // page guessed from the letters a file holds may be guessed otherwise
    // once the file holds more of them.
    const std::optional<TextEncoding> encoding = TextEncoding::fromName(before.encodingName());
    if (!readable(merged, after, encoding.value_or(TextEncoding())))
        mismatch("the merged logbook does not read back");
    if (after.size() != before.size())
        mismatch("the merged logbook has another number of records");
    if (fieldsOf(after.header()) != fieldsOf(before.header()))
        mismatch("the header changed");
    for (qsizetype r = 0; r < before.size(); ++r) {
        const QStringList was = fieldsOf(before.record(r));
        const QStringList is = fieldsOf(after.record(r));
        for (const QString& f : was)
            if (!is.contains(f))
                mismatch("a field of the logbook changed");
        for (const QStringView name : LogbookMerge::fieldNames())
            if (!before.record(r).value(name).isNull() &&
                before.record(r).value(name) != after.record(r).value(name))
                mismatch("a field the record held was replaced");
    }
    return 0;
}
