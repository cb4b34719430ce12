/*
 * Feeds the converter executable damaged, huge or unreachable logs and compares its exit status,
 * both output streams and the files on disk with what the core library gives in process. Small and
 * odd inputs come from one table, and their expected result is computed by running the core on the
 * same bytes. Logs large enough to be split into blocks are compared with a core run over the
 * whole log. The rest covers files and folders that cannot be opened or created, where the
 * messages are spelled out by the tests or taken from the system. Every test works in a temporary
 * folder of its own.
 */
#include "Adif3Conversion.h"
#include "BlockConversion.h"
#include "ConversionRun.h"
#include "Failure.h"
#include "LogGenerator.h"
#include "LogSource.h"
#include "ModeTable.h"
#include "TestSupport.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

using namespace ravenquay;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

using Result = testsupport::ProcessResult;

// Runs the real executable, as a script would.
Result convert(const QStringList& arguments) {
    return testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT), arguments);
}

// Goes both into the modes.txt given to the converter and into the core's ModeTable. The two sides
// must read the same table, or equal logs would give different MODE fields.
const QByteArray kModes = "CW=CW\nPH=SSB\n";

// What the converter must give for a log: the core's conversion of it, or the
// core's failure as one line on standard error, naming the failing line.
Result expected(const QString& path, const QByteArray& log) {
    // Decoded ahead of the try because the handler needs the same lines again to find the one that
    // failed.
    const LineList lines = TextFileReader::decodeLines(log);
    try {
        const ModeTable modes(TextFileReader::decodeLines(kModes));
        ConversionState state;
        LineList records;
        ConversionRun::run(lines, state, modes, {}, records);
        return {0, TextFileWriter::encode(records), {}};
    } catch (const Failure& failure) {
        // The failure is not asked for its line, so the lines are checked again from the top until
        // one throws. The index is zero-based and printed plus one: a bad frequency on the first
        // line stops the loop at 0 and is reported as ":1:".
        qsizetype line = 0;
        for (; line < lines.size(); ++line) {
            try {
                ConversionRun::checkLine(lines.at(line));
            } catch (const Failure&) {
                break;
            }
        }
        return {1,
                {},
                "ravenquay-convert: " + path.toUtf8() + ":" + QByteArray::number(line + 1) + ": " +
                    failure.message().toUtf8() + "\n"};
    }
}

// U+FFFD as the saved file holds it: Windows' ANSI code page has no such
// character and writes its default one.
QByteArray savedReplacement() {
#if defined(Q_OS_WIN)
    return "?";
#else
    return "\xEF\xBF\xBD";
#endif
}

// The header lines alone, as the core writes them. Table cases in which no QSO is recognised look
// for this in the output, and the long-line test uses it as the start of its expected file.
QByteArray header() {
    LineList lines;
    ConversionRun::WriteAdifHeader(lines);
    return TextFileWriter::encode(lines);
}

// A xorshift generator with a fixed seed, so the "random" inputs are the same bytes on every run
// and a failing case can be repeated. The uninitialised array is filled completely by the loop.
QByteArray randomBytes(qsizetype n) {
    QByteArray bytes(n, Qt::Uninitialized);
    // The seed must not be zero: shifts and exclusive-ors of zero stay zero, and every byte would
    // be NUL.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Takes the top eight of the 64 state bits.
        c = static_cast<char>(x >> 56);
    }
    return bytes;
}

// Copies the string's 16-bit units as they lie in memory, without a byte order mark; a caller that
// wants one puts FF FE in front. size() counts units, hence the factor of 2. In this text the
// second byte of the first unit is already NUL, which the case without a mark depends on.
QByteArray utf16le(const char16_t* text) {
    const QString s = QString::fromUtf16(text);
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// Has no line end after the last field, so a byte appended to the encoded text lands in the
// received exchange.
const char16_t kQso[] =
    u"CALLSIGN: N0CALL\r\nQSO: 14025 CW 2020-11-04 0712 N0CALL 599 15 XX9ZZZ 599 16";

// The input is a function rather than a byte array, so the large ones are built when their case
// runs and not when the table is set up.
struct BadInput {
    const char* name;
    std::function<QByteArray()> bytes;
    int status;
    QByteArray mustContain; // in the output, or on standard error for a failure
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would dump the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class BadInputs : public testing::TestWithParam<BadInput> {};

// Every input gives the core's result, whole, through -o and standard output
// alike; a failure gives one line on standard error, writes nothing and
// leaves a good file where it was, with no temporary file beside it.
TEST_P(BadInputs, GiveTheResultOrOneLineAndNothingElse) {
    const BadInput& c = GetParam();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.cbr"));
    const QString modes = dir.filePath(QStringLiteral("modes.txt"));
    const QString out = dir.filePath(QStringLiteral("good.adi"));
    const QByteArray bytes = c.bytes();
    writeBytes(log, bytes);
    writeBytes(modes, kModes);
    // An older file at the -o path shows whether a failed run has emptied or replaced it.
    writeBytes(out, "good old file");
    const Result want = expected(log, bytes);
    // The table's status is held against the core before the converter runs. If they disagree, the
    // later comparisons would rest on a wrong expectation, so the test stops here.
    ASSERT_EQ(want.status, c.status) << want.err.toStdString();

    // The same log goes through both output paths. The expected message names the log and not the
    // output, so one expectation serves for both runs.
    const Result toFile = convert({"--modes", modes, "-o", out, log});
    const Result toStdout = convert({"--modes", modes, log});
    for (const Result& r : {toFile, toStdout}) {
        EXPECT_EQ(r.status, want.status);
        EXPECT_EQ(r.err, want.err);
        EXPECT_EQ(r.err.count('\n'), want.status == 0 ? 0 : 1);
    }
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_EQ(toStdout.out, want.out);
    EXPECT_EQ(readBytes(out), want.status == 0 ? want.out : QByteArray("good old file"));
    // Looks into the core's result, not the converter's. The comparisons above only show that the
    // two agree; this one pins what they agree on.
    EXPECT_TRUE((want.status == 0 ? want.out : want.err).contains(c.mustContain));
    // The three are log.cbr, modes.txt and good.adi. Hidden files are listed too, so a leftover
    // temporary file with a leading dot would count as a fourth.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// In the odd byte count case, the lone last byte decodes to one U+FFFD after "16". That makes
// three characters and so SRX:3, although UTF-8 needs five bytes for them: the length counts
// characters. The lambda at the end turns the case name into part of the test name, so names must
// be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInputs,
    testing::Values(
        BadInput{"empty", [] { return QByteArray(); }, 0, header()},
        BadInput{"nul_bytes", [] { return QByteArray(4096, '\0'); }, 0, header()},
        BadInput{"random_binary", [] { return randomBytes(256 << 10); }, 0, header()},
        BadInput{"random_binary_after_qso_tag", [] { return "QSO: " + randomBytes(64 << 10); }, 1,
                 "' is not a valid floating point value"},
        BadInput{"hundred_thousand_empty_lines", [] { return QByteArray(100000, '\n'); }, 0,
                 header()},
        BadInput{"utf16_odd_byte_count", [] { return "\xFF\xFE" + utf16le(kQso) + "A"; }, 0,
                 "<SRX:3>16" + savedReplacement() + "<QSLMSG:"},
        BadInput{"utf16_without_mark_ends_at_first_nul", [] { return utf16le(kQso); }, 0, header()},
        BadInput{"frequency_1e999999999",
                 [] { return QByteArray("QSO: 1e999999999 CW 2020-11-04 0712 A 599 1 B 599 2\n"); },
                 1, "'1e999999999' is not a valid floating point value"},
        BadInput{"frequency_of_5000_digits",
                 [] {
                     // The message must quote all 5000 digits, uncut.
                     return "QSO: " + QByteArray(5000, '7') +
                            " CW 2020-11-04 0712 A 599 1 B 599 2\n";
                 },
                 1, "'" + QByteArray(5000, '7') + "' is not"},
        BadInput{"failure_after_a_hundred_thousand_records",
                 [] {
                     // The bad line comes last, when everything before it could already have been
                     // converted, and still no output may appear.
                     return LogGenerator::generate({100000, 3, false, false}) +
                            "QSO: 2G CW 2020-11-04 0712 A 599 1 B 599 2\r\n";
                 },
                 1, "'2G' is not a valid floating point value"}),
    [](const testing::TestParamInfo<BadInput>& p) { return p.param.name; });

// Logs of several megabytes are converted in blocks on every core: header
// lines in a late block, a NUL in the middle and the options must come out as
// the core has them, byte for byte.
TEST(LargeLog, GivesTheCoreResultByteForByte) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("large.cbr"));
    const QString modes = dir.filePath(QStringLiteral("modes.txt"));
    const QString out = dir.filePath(QStringLiteral("large.adi"));
    writeBytes(modes, kModes);
    const QByteArray qsos = LogGenerator::generate({110000, 7, true, false});
    const QByteArray late =
        "CALLSIGN: LATE1\r\nCONTEST: LATE-TEST\r\nX-QSO: 7012 PH 2020-11-05 0000 A 59 1 "
        "HB9X 59 2\r\n";
    // Options are given twice, as command-line words and as the core's ConversionOptions. Both
    // must say the same: "--swl" goes with {true, false}, and "--swl" with "--reference" goes with
    // {true, true}. The cuts at half the size ignore line ends, so a case may also contain a
    // broken line.
    struct {
        const char* name;
        QByteArray bytes;
        QStringList options;
        ConversionOptions conversion;
    } const cases[] = {
        {"late header lines", qsos + late + qsos.sliced(qsos.size() / 2), {}, {}},
        {"NUL in the middle",
         qsos.first(qsos.size() / 2) + '\0' + late + qsos,
         {"--swl"},
         {true, false}},
        {"mark and options", "\xEF\xBB\xBF" + late + qsos, {"--swl", "--reference"}, {true, true}},
    };
    for (const auto& c : cases) {
        writeBytes(log, c.bytes);
        // State and records are new for each case, so no call sign or contest carries over from
        // the log before.
        ConversionState state;
        LineList records;
        ConversionRun::run(TextFileReader::decodeLines(c.bytes), state,
                           ModeTable(TextFileReader::decodeLines(kModes)), c.conversion, records);
        const Result r = convert(c.options + QStringList{"--modes", modes, "-o", out, log});
        EXPECT_EQ(r.status, 0) << c.name << r.err.toStdString();
        // Comparing inside EXPECT_TRUE keeps megabytes of ADIF out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(readBytes(out) == TextFileWriter::encode(records)) << c.name;
    }

    // A failure deep in a late block names its line, counted over all blocks.
    const QByteArray failing =
        qsos + late + "QSO: 2G CW 2020-11-04 0712 A 599 1 B 599 2\r\n" + qsos;
    writeBytes(log, failing);
    // One more than the number of lines ahead of the failing one. This holds as long as the line
    // end closing the last of them does not count as a further empty line.
    const qsizetype line = TextFileReader::decodeLines(qsos + late).size() + 1;
    const Result r = convert({"-o", out, log});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + log.toUtf8() + ":" + QByteArray::number(line) +
                         ": '2G' is not a valid floating point value\n");
}

// The ADIF 3 output in blocks too: designators, transmitter numbers and
// header lines in a late block, as the core writes them (the time stamp aside).
TEST(LargeLog, Adif3InBlocksGivesTheCoreResult) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("large.cbr"));
    const QString out = dir.filePath(QStringLiteral("large.adi"));
    const QByteArray bytes = LogGenerator::generate({60000, 5, true, true}) +
                             "CALLSIGN: LATE1\r\nCONTEST: LATE-TEST\r\n" +
                             LogGenerator::generate({60000, 6, true, false});
    writeBytes(log, bytes);
    // An empty table, to match the default ModeTable() given to the core below.
    writeBytes(dir.filePath("none.txt"), QByteArray());
    const QDateTime created = QDateTime::currentDateTimeUtc();
    ConversionState state;
    LineList records;
    // The log's contest is in the shipped table, which the converter finds beside itself.
    ContestTable contests;
    contests.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
    Adif3Conversion::run(TextFileReader::decodeLines(bytes), state, ModeTable(), contests, {},
                         created, records);
    const Result r = convert({"--adif3", "--modes", dir.filePath("none.txt"), "-o", out, log});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The converter stamps its own time, which may differ from the one taken above, so the field
    // is cut from both sides. The tag is 22 characters long and its value 15, so 37 bytes go; text
    // without the tag is returned unchanged.
    const auto withoutStamp = [](QByteArray adif) {
        const qsizetype at = adif.indexOf("<CREATED_TIMESTAMP:15>");
        return at < 0 ? adif : adif.remove(at, 22 + 15);
    };
    EXPECT_TRUE(withoutStamp(readBytes(out)) == withoutStamp(TextFileWriter::encode(records)));
    // Guards against both sides agreeing on a result that lacks records: the two generated halves
    // alone ask for 120000, and the header comes on top.
    EXPECT_GT(records.size(), 120000);
}

// An output that fails while blocks are still being converted stops them all:
// the failure comes out once, and nothing more is handed to the output.
TEST(LargeLog, AFailingOutputStopsTheBlocks) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("large.cbr"));
    writeBytes(log, LogGenerator::generate({110000, 7, true, false}));
    int calls = 0;
    try {
        // Called in process, since this needs an output that fails at a chosen moment. The first
        // two calls succeed and the third throws.
        BlockConversion::run(LogSource::file(log), TextEncoding(QStringConverter::Utf8), 0,
                             ConversionState(), ModeTable(), {}, [&calls](QByteArrayView) {
                                 if (++calls == 3)
                                     throw Failure(QStringLiteral("No space left on device"));
                             });
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("No space left on device"));
    }
    // A count of 4 or more would mean that a block was handed over after the failure.
    EXPECT_EQ(calls, 3);
}

// Built at run time: a single line of 50 MB with no break, a QSO line whose
// received exchange is nearly all of it.
TEST(BadInput, FiftyMegabyteLineIsOneRecord) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("long.cbr"));
    const QString out = dir.filePath(QStringLiteral("long.adi"));
    const QByteArray head = "QSO: 14025 CW 2020-11-04 0712 A 599 1 B 599 ";
    // The head is 44 characters, so the exchange is 52428800 - 44 = 52428756 characters and the
    // whole line exactly 50 MB.
    const qsizetype exchange = (qsizetype{50} << 20) - head.size();
    writeBytes(log, head + QByteArray(exchange, 'x'));

    const Result r = convert({"-o", out, log});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray adif = readBytes(out);
    // The log has no CALLSIGN line, hence the empty OPERATOR, and 14025 kHz becomes 14.025 MHz.
    // The SRX length must be the full 52428756.
    const QByteArray before =
        header() + "<OPERATOR:0><CALL:1>B<QSO_DATE:8>20201104<TIME_ON:4>0712" +
        "<FREQ:6>14.025<MODE:2>CW<RST_SENT:3>599<STX:1>1<RST_RCVD:3>599<SRX:" +
        QByteArray::number(exchange) + ">";
    const QByteArray after = "<QSLMSG:20>.TNX For QSO TU 73!.<EOR>\r\n";
    // Size, start and end together show that the exchange was not cut, without comparing the 50 MB
    // in between.
    EXPECT_EQ(adif.size(), before.size() + exchange + after.size());
    EXPECT_TRUE(adif.startsWith(before));
    EXPECT_TRUE(adif.endsWith(after));
}

TEST(BadInput, LogThatIsAFolderOrMissing) {
    QTemporaryDir dir;
    Result r = convert({dir.path()});
    EXPECT_EQ(r.status, 1);
    // No line number follows the path, as no line was read. The path appears twice: first as
    // given, then in the system's own notation, which has backslashes on Windows.
    EXPECT_EQ(r.err, "ravenquay-convert: " + dir.path().toUtf8() + ": Cannot open file \"" +
                         QDir::toNativeSeparators(dir.path()).toUtf8() + "\". Is a directory\n");
    EXPECT_TRUE(r.out.isEmpty());

    // The folder "no" is missing as well as the file, so the system's reason is the one for a
    // missing folder.
    const QString missing = dir.filePath(QStringLiteral("no/such.cbr"));
    r = convert({missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.endsWith(
        ". " + testsupport::missingReason(testsupport::Missing::Folder).toUtf8() + "\n"))
        << r.err.toStdString();
}

TEST(BadInput, OutputIntoMissingFolderCreatesNothing) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("missing/out.adi"));
    const Result r = convert({"-o", out, testsupport::fixture("worked-normal.cbr")});
    EXPECT_EQ(r.status, 1);
    // Here the message names the output and not the log, since the output is what failed.
    EXPECT_TRUE(r.err.startsWith("ravenquay-convert: " + out.toUtf8() + ": Cannot create file \""))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1);
    // Folders and hidden entries are listed too, so neither a newly made "missing" folder nor a
    // temporary file would go unnoticed.
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

#if defined(Q_OS_WIN)
// A log another program keeps open without sharing.
TEST(BadInput, LockedLog) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("locked.cbr"));
    writeBytes(log, "CALLSIGN: N0CALL\n");
    // Must stay alive until the converter has finished, as the lock is held by this object.
    const testsupport::LockedFile locked(log);
    const Result r = convert({log});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + log.toUtf8() + ": Cannot open file \"" +
                         QDir::toNativeSeparators(log).toUtf8() + "\". " +
                         qt_error_string(ERROR_SHARING_VIOLATION).toUtf8() + "\n");
    EXPECT_TRUE(r.out.isEmpty());
}
#else
// Permissions do not stop the superuser: these run the converter as an
// unprivileged user, in a folder that user may enter.
TEST(BadInput, UnreadableLog) {
    QTemporaryDir dir;
    // QTemporaryDir makes its folder accessible to the owner alone. Without the rights for others,
    // the converter would fail at the folder and never reach the log's own permissions.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    const QString log = dir.filePath(QStringLiteral("locked.cbr"));
    writeBytes(log, "CALLSIGN: N0CALL\n");
    // Taken away after writing, since the test itself has to fill the file first.
    QFile::setPermissions(log, QFileDevice::Permissions());
    const Result r = testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT), {log}, {},
                                             testsupport::User::Unprivileged);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + log.toUtf8() + ": Cannot open file \"" + log.toUtf8() +
                         "\". Permission denied\n");
    EXPECT_TRUE(r.out.isEmpty());
}

TEST(BadInput, OutputIntoReadOnlyFolder) {
    QTemporaryDir dir;
    // Others may enter the outer folder, so the refusal must come from the read-only one inside
    // it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    const QString folder = dir.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Without write permission neither the output nor a temporary file beside it can be created.
    // The folder stays empty, so removing it at the end needs write access to its parent alone.
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const QString out = folder + "/out.adi";
    const Result r = testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT),
                                             {"-o", out, testsupport::fixture("worked-normal.cbr")},
                                             {}, testsupport::User::Unprivileged);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ravenquay-convert: " + out.toUtf8() + ": Cannot create file \"" +
                         out.toUtf8() + "\". Permission denied\n");
    EXPECT_TRUE(
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

#endif

} // namespace
