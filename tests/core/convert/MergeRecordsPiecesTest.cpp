// A logbook read in pieces side by side: the same records, held fields, places and
// names as one reading gives, the pieces taken only where each began where the one
// before really ended, and one reading's failure where there is one.
#include "MergeRecords.h"

#include "Failure.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravenquay;

namespace {

// Everything a merge takes from the logbook's records, or the failure.
QString readOf(QByteArrayView logbook, qsizetype pieceBytes, bool* inPieces = nullptr,
               bool mapped = false) {
    MergeRecords records;
    records.setPieceBytes(pieceBytes);
    try {
        records.read(logbook, mapped);
    } catch (const Failure& failure) {
        return QStringLiteral("failure: ") + failure.message();
    }
    if (inPieces)
        *inPieces = records.readInPieces();
    QString all;
    for (size_t r = 0; r < records.entries().size(); ++r) {
        const MergeEntry& e = records.entries()[r];
        const MergePlaces::Place p = records.places()[r];
        all += QStringLiteral("%1 | %2 %3 | %4 %5 %6 | %7\n")
                   .arg(records.named(r), e.describe(records.texts()))
                   .arg(e.text)
                   .arg(p.at)
                   .arg(p.blankBack)
                   .arg(p.blankSize)
                   .arg(QString::fromLatin1(records.held(r).toByteArray().toHex()));
    }
    return all + QString::fromLatin1(records.texts().toByteArray());
}

QByteArray repeated(const char* record, int times) {
    QByteArray all;
    for (int i = 0; i < times; ++i)
        all += QByteArray(record).replace("#", QByteArray::number(1000 + i));
    return all;
}

const char* const kHeader = "Made by hand\n<ADIF_VER:5>3.1.4 <EOH>\n";
const char* const kRecord = "<CALL:6>K1A#<QSO_DATE:8>20250111<TIME_ON:4>1806<BAND:3>20m<MODE:2>CW"
                            "<RST_SENT:3>599<MY_NAME:3>Ann <EOR>\n";

struct Case {
    const char* name;
    QByteArray logbook;
    bool inPieces; // whether the pieces' records are taken with the tiniest pieces
};

} // namespace

TEST(MergeRecordsPieces, ReadAsOneReadingReadsIt) {
    const QByteArray plain = kHeader + repeated(kRecord, 12);
    // Runs of held fields joined across the cuts and broken at them.
    QByteArray runs = kHeader + repeated(kRecord, 5);
    runs += repeated("<CALL:4>W#<BAND:3>40m<MY_NAME:3>Bob<EOR>\n", 3);
    runs += repeated("<CALL:4>N#<FREQ:5>7.012<EOR>\r\n", 3) + repeated(kRecord, 2);
    const std::vector<Case> cases = {
        {"plain", plain, true},
        {"no header", repeated(kRecord, 6), true},
        {"runs", runs, true},
        {"lower case", QByteArray(kHeader) + repeated("<call:4>G#<band:2>6M<mode:3>SSB<eor>\n", 6),
         true},
        {"CR LF", QByteArray(plain).replace("\n", "\r\n"), true},
        {"one line", QByteArray(plain).replace("\n", ""), true},
        {"<EOR:0>", QByteArray(plain).replace("<EOR>", "<EOR:0>"), false},
        {"<EOR> in the header", "a header <EOR> of text\n<EOH>\n" + repeated(kRecord, 4), false},
        {"stray tag",
         kHeader + repeated(kRecord, 3) + "<CALL:4>F123<Seq (S):3>1 2<EOR>\n" +
             repeated(kRecord, 3),
         true},
        {"second header",
         kHeader + repeated(kRecord, 3) + "two files <ADIF_VER:5>3.1.4<EOH>\n" +
             repeated(kRecord, 3),
         true},
        {"UTF-8 mark", "\xEF\xBB\xBF" + plain, true},
        {"characters counted", kHeader + repeated("<CALL:4>D#<NAME:4>Jürg<EOR>\n", 4), true},
        {"<EOR> inside a value",
         kHeader + repeated(kRecord, 3) + "<CALL:4>K9ZZ<COMMENT:8>a<EOR>\nb<EOR>\n" +
             repeated(kRecord, 3),
         false},
        {"record without <EOR>", plain + "<CALL:4>K2BB<BAND:3>20m", false},
        {"field without length", plain + "<CALL>K2BB<EOR>" + repeated(kRecord, 2), false},
        {"Latin-1", kHeader + repeated("<CALL:4>D#<NAME:4>J\xFCrg<EOR>\n", 4), false},
        {"<EOR> alone", kHeader + repeated(kRecord, 3) + "<EOR>\n" + repeated(kRecord, 2), false},
    };
    for (const Case& c : cases) {
        const QString single = readOf(c.logbook, -1);
        for (const qsizetype pieceBytes : {1, 40, 150, 1000}) {
            bool inPieces = false;
            EXPECT_EQ(readOf(c.logbook, pieceBytes, &inPieces), single)
                << c.name << ", pieces of " << pieceBytes << " bytes";
            if (pieceBytes == 1) {
                EXPECT_EQ(inPieces, c.inPieces) << c.name;
            }
        }
    }
}

// A mapped logbook's pages let go behind each piece and brought in ahead of
// it (each piece long enough for both): still the records of one reading.
TEST(MergeRecordsPieces, MappedLogbookReadAsOneReadingReadsIt) {
    const QByteArray logbook = kHeader + repeated(kRecord, 20000);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("book.adi")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(logbook), logbook.size());
    ASSERT_TRUE(file.flush());
    const uchar* mapped = file.map(0, logbook.size());
    ASSERT_NE(mapped, nullptr);
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), logbook.size());
    bool inPieces = false;
    EXPECT_EQ(readOf(bytes, qsizetype{1} << 20, &inPieces, true), readOf(logbook, -1));
    EXPECT_TRUE(inPieces);
    file.unmap(const_cast<uchar*>(mapped));
}
