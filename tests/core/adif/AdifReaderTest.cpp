/*
 * Checks how ADIF logs, as tagged text and as ADX XML, are turned into headers, records and
 * failure messages. Logs are flattened to short strings, so a case is little more than input bytes
 * beside the expected text. Accepted inputs are read whole first, and that result then serves as
 * the reference for reading the same bytes one record at a time, from memory and from a file.
 * Rejected inputs go through both ways of reading too and must give the same message. Single tests
 * cover what the flat strings leave out: record numbers, lines, offsets, null against empty
 * values, code pages, stray tags and very large records.
 */
#include "AdifReader.h"
#include "Failure.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using ravenquay::AdifFieldKind;
using ravenquay::AdifLog;
using ravenquay::AdifReader;
using ravenquay::AdifRecord;
using ravenquay::Failure;

namespace {

// A record as one line: "NAME=value" for each field, "app:" and "user:"
// before the fields of those kinds.
std::string fields(const AdifRecord& r) {
    // The output is grouped by kind, not by place in the record. With <APP_N1MM_HQ:2>K1 written
    // before <CALL:4>W1AW the result is still "CALL=W1AW app:APP_N1MM_HQ=K1", so expected strings
    // must list plain fields first, then application, then user-defined ones.
    QString s;
    const auto kind = [&](AdifFieldKind k, QStringView prefix) {
        // The index counts within one kind: i runs from 0 to size(k) - 1 for each kind anew.
        for (qsizetype i = 0; i < r.size(k); ++i) {
            const AdifRecord::Field f = r.field(i, k);
            // The blank goes before a field, and only when something is there already. A record or
            // header without fields therefore gives an empty string, which is what a case without
            // header fields expects.
            if (!s.isEmpty())
                s += u' ';
            s += prefix;
            s += f.name;
            s += u'=';
            s += f.value;
        }
    };
    kind(AdifFieldKind::Adif, u"");
    kind(AdifFieldKind::Application, u"app:");
    kind(AdifFieldKind::UserDefined, u"user:");
    return s.toStdString();
}

// Every record, one a line.
std::string records(const AdifLog& log) {
    // Each record ends in a line break, the last one too, so a log without records gives "" and a
    // record without fields would still show as a line of its own.
    std::string s;
    for (qsizetype i = 0; i < log.size(); ++i)
        s += fields(log.record(i)) + "\n";
    return s;
}

// Gives the message of the Failure that reading the bytes whole throws. If nothing is thrown, the
// fixed text at the end comes back instead, so that a comparison with an expected message fails
// and shows why. Exceptions of other types pass through to the test framework.
std::string failure(const QByteArray& bytes) {
    try {
        AdifReader::read(bytes);
    } catch (const Failure& f) {
        return f.message().toStdString();
    }
    return "(no failure)";
}

// Hands every record to a function, as the stream reads them.
class Collect final : public ravenquay::AdifRecordStream::Consumer {
public:
    // The function is moved in and kept for the life of the consumer. Whatever a lambda captures
    // by reference must therefore outlive the stream's run.
    explicit Collect(std::function<void(const ravenquay::AdifRecordStream&)> f)
        : f_(std::move(f)) {}
    void record(const ravenquay::AdifRecordStream& stream) override { f_(stream); }

private:
    std::function<void(const ravenquay::AdifRecordStream&)> f_;
};

// The counterpart of failure() for reading a record at a time. Records read before the fault are
// handed over and dropped; only the message counts.
std::string streamFailure(const QByteArray& bytes) {
    Collect none([](const ravenquay::AdifRecordStream&) {});
    // Only CALL is asked for, yet the messages must equal those of a whole read. A fault in
    // another field, such as <NAME:40> with two characters left, has to be found all the same.
    const QStringView wanted[] = {u"CALL"};
    ravenquay::AdifRecordStream stream(wanted, none);
    try {
        AdifReader::stream(bytes, stream);
    } catch (const Failure& f) {
        return f.message().toStdString();
    }
    return "(no failure)";
}

// Read a record at a time, the log gives the same values, numbers and lines
// as read whole, for every name its records use.
void expectStreamMatches(const QByteArray& bytes) {
    // The whole read is the reference. If it throws, the Failure leaves this function and the
    // calling test fails, so this is only for bytes that can be read.
    const AdifLog log = AdifReader::read(bytes);
    // Gathers each name once, over all records and all three kinds, so that fields used by a
    // single record are compared in the others as well, where both sides must report them missing.
    QStringList names;
    for (qsizetype r = 0; r < log.size(); ++r)
        for (const AdifFieldKind kind :
             {AdifFieldKind::Adif, AdifFieldKind::Application, AdifFieldKind::UserDefined})
            for (qsizetype i = 0; i < log.record(r).size(kind); ++i)
                if (!names.contains(log.record(r).field(i, kind).name.toString()))
                    names.append(log.record(r).field(i, kind).name.toString());
    // A name no record has: both ways of reading must answer null for it. It also keeps the list
    // of wanted names from being empty when the log has no records.
    names.append(QStringLiteral("NOT_IN_THE_LOG"));
    // These are views into the strings of names, not copies. The list must stay alive and
    // unchanged until both rounds below are done.
    const std::vector<QStringView> wanted(names.begin(), names.end());
    // From the bytes, and from a file of them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.adi"));
    QFile file(path);
    // ASSERT_TRUE returns from this function only, not from the test that called it. The count
    // written is compared as well, since a short write would make the file differ from the bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // QFile buffers what is written, so the file has to be closed before the second round reads it
    // by its path.
    file.close();
    for (const bool fromFile : {false, true}) {
        // Counts the records of this round and is also the index of the next record in the
        // reference, which ties the n-th streamed record to the n-th one read whole.
        qsizetype seen = 0;
        Collect check([&](const ravenquay::AdifRecordStream& stream) {
            // Keeps log.record() within its range if the stream delivers too many records. The
            // assertion leaves only the lambda; the stream goes on, but the failure is noted.
            ASSERT_LT(seen, log.size());
            const AdifRecord record = log.record(seen++);
            EXPECT_EQ(stream.number(), record.number());
            EXPECT_EQ(stream.line(), record.line());
            for (size_t i = 0; i < wanted.size(); ++i) {
                const QStringView whole = record.value(wanted[i]);
                // Values are asked for by position: i is the place of the name in the list the
                // stream was built with, so the same list has to serve both sides.
                const QStringView streamed = stream.value(static_cast<qsizetype>(i));
                // Missing and empty must be told apart here, because a null QString compares equal
                // to an empty one and the comparison of the texts below would let the difference
                // pass.
                EXPECT_EQ(streamed.isNull(), whole.isNull()) << wanted[i].toString().toStdString();
                EXPECT_EQ(streamed.toString(), whole.toString());
            }
        });
        // Built anew for each round, so nothing carries over from the bytes to the file.
        ravenquay::AdifRecordStream stream(wanted, check);
        if (fromFile)
            AdifReader::streamFile(path, stream);
        else
            AdifReader::stream(bytes, stream);
        // Catches a stream that stops early; the assertion in the lambda catches one that delivers
        // too much.
        EXPECT_EQ(seen, log.size()) << (fromFile ? "from the file" : "from the bytes");
    }
}

// A case's name for the test's: its words joined by '_'.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& c) {
    // GoogleTest takes only letters, digits and '_' in the names of parameterized tests, and they
    // must be unique within a suite. "UTF-8 mark" becomes "UTF_8_mark", so two descriptions that
    // differ only in punctuation would collide.
    std::string name = c.param.what;
    // The cast matters: isalnum is undefined for negative values, which a plain char can have for
    // bytes above 127.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// One readable input. The expected texts have the form that records() and fields() produce, with
// field names in upper case however the input writes them. The header text may be left out when
// the header has no fields.
struct Accepted {
    const char* what;
    QByteArray bytes;
    std::string records;
    std::string header = {};
};

// Holds no state; it only gives the cases a suite name and their parameter type.
class Accepts : public testing::TestWithParam<Accepted> {};

// Compares with the written expectation first and then with the stream. The second step alone
// would not do, as it would pass if both ways of reading made the same mistake.
TEST_P(Accepts, TheRecordsAsWritten) {
    const AdifLog log = AdifReader::read(GetParam().bytes);
    EXPECT_EQ(records(log), GetParam().records);
    EXPECT_EQ(fields(log.header()), GetParam().header);
    expectStreamMatches(GetParam().bytes);
}

// Jörg is 4 characters but 5 bytes in UTF-8, so <NAME:5> and <NAME:4> must both give it. In "bytes
// preferred", 6 bytes end after the first blank and 6 characters after the second; one blank in
// the result shows that bytes won. The 19 of NOTES covers everything up to the x, tags and line
// breaks included. The UTF-16 case passes its size, 36, because of its NUL bytes, and its literal
// is split before the 4 since "\04" would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Loggers, Accepts,
    testing::Values(
        // A general logger: header text, type indicators, lengths in bytes
        // for UTF-8 names, FT8 and FT4 as MFSK submodes, CR LF.
        Accepted{"logbook export",
                 "Log export\r\n<ADIF_VER:5>3.1.4\r\n<PROGRAMID:7>Logbook\r\n<EOH>\r\n"
                 "<CALL:6>DL1ABC <QSO_DATE:8:D>20240105 <TIME_ON:6>120000 <BAND:3>20m "
                 "<MODE:3>FT8 <NAME:5>J\xC3\xB6rg <EOR>\r\n"
                 "<CALL:5>UA3AA <QSO_DATE:8:D>20240105 <TIME_ON:4>1201 <MODE:4>MFSK "
                 "<SUBMODE:3>FT4 <NAME:12>\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB3\xD0\xB5\xD0\xB9 "
                 "<EOR>\r\n",
                 "CALL=DL1ABC QSO_DATE=20240105 TIME_ON=120000 BAND=20m MODE=FT8 NAME=Jörg\n"
                 "CALL=UA3AA QSO_DATE=20240105 TIME_ON=1201 MODE=MFSK SUBMODE=FT4 "
                 "NAME=Сергей\n",
                 "ADIF_VER=3.1.4 PROGRAMID=Logbook"},
        // Lengths in characters, values followed by the next tag at once.
        Accepted{"lengths in characters",
                 "<CALL:6>DL1ABC<NAME:4>J\xC3\xB6rg<QTH:7>M\xC3\xBCnchen<EOR>"
                 "<CALL:5>UA3AA<NAME:6>\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB3\xD0\xB5\xD0\xB9<EOR>",
                 "CALL=DL1ABC NAME=Jörg QTH=München\nCALL=UA3AA NAME=Сергей\n"},
        // Bytes win where both end at a tag: the extra characters are blanks.
        Accepted{"bytes preferred", "<NAME:6>J\xC3\xB6rg  <EOR>", "NAME=Jörg \n"},
        Accepted{"WSJT-X",
                 "WSJT-X ADIF Export<eoh>\n"
                 "<call:5>K1ABC <gridsquare:4>FN42 <mode:4>MFSK <submode:3>FT4 <rst_sent:3>-10 "
                 "<rst_rcvd:3>-12 <qso_date:8>20240105 <time_on:6>120015 <qso_date_off:8>20240105 "
                 "<time_off:6>120112 <band:3>20m <freq:9>14.080123 <station_callsign:5>DL1XX "
                 "<my_gridsquare:6>JO62QM <contest_id:7>WW-DIGI <srx_string:4>FN42 "
                 "<stx_string:4>JO62 <comment:0> <eor>\n",
                 "CALL=K1ABC GRIDSQUARE=FN42 MODE=MFSK SUBMODE=FT4 RST_SENT=-10 RST_RCVD=-12 "
                 "QSO_DATE=20240105 TIME_ON=120015 QSO_DATE_OFF=20240105 TIME_OFF=120112 "
                 "BAND=20m FREQ=14.080123 STATION_CALLSIGN=DL1XX MY_GRIDSQUARE=JO62QM "
                 "CONTEST_ID=WW-DIGI SRX_STRING=FN42 STX_STRING=JO62 COMMENT=\n"},
        Accepted{"user-defined fields",
                 "Header\n<USERDEF1:8:N>EPC_ZONE\n<USERDEF2:19:E>SweaterSize,{S,M,L}\n<EOH>\n"
                 "<CALL:4>W1AW<sweatersize:1>M<EPC_ZONE:2>12<EOR>\n",
                 "CALL=W1AW user:SWEATERSIZE=M user:EPC_ZONE=12\n",
                 "USERDEF1=EPC_ZONE USERDEF2=SweaterSize,{S,M,L}"},
        // Application fields aside, whatever their place; a length-less
        // application tag (an end-of-file mark) carries nothing.
        Accepted{"application fields",
                 "<APP_N1MM_HQ:2>K1<CALL:4>W1AW<APP_LoTW_MODEGROUP:4>DATA<BAND:3>40m<EOR>"
                 "<APP_LoTW_EOF>",
                 "CALL=W1AW BAND=40m app:APP_N1MM_HQ=K1 app:APP_LOTW_MODEGROUP=DATA\n"},
        Accepted{"no header, lower case, leading zeros, empty value",
                 "<call:06>DL1ABC<Band:3:E>20M<comment:0><eor>\n<CALL:4>W1AW<eOr>",
                 "CALL=DL1ABC BAND=20M COMMENT=\nCALL=W1AW\n"},
        Accepted{"a value holding tags and line breaks",
                 "<NOTES:19>a<b>\r\n<EOR>\r\n<c:1>x<CALL:4>W1AW<EOR>",
                 "NOTES=a<b>\r\n<EOR>\r\n<c:1>x CALL=W1AW\n"},
        // ADIF ignores text after a value's length.
        Accepted{"text between fields", "<CALL:4>W1AW (portable) <BAND:3>40m junk<EOR> trailer",
                 "CALL=W1AW BAND=40m\n"},
        Accepted{"header fields without header text", "<ADIF_VER:5>3.1.4<EOH><CALL:4>W1AW<EOR>",
                 "CALL=W1AW\n", "ADIF_VER=3.1.4"},
        // A file that starts with text but never writes <EOH>.
        Accepted{"header text without EOH", "\r\n<CALL:4>W1AW<EOR><CALL:5>K1ABC<EOR>",
                 "CALL=W1AW\nCALL=K1ABC\n"},
        // Two exports joined: the second header is no record.
        Accepted{"two files joined",
                 "One\n<PROGRAMID:1>A<EOH><CALL:4>W1AW<EOR>\nTwo\n<PROGRAMID:1>B<EOH>"
                 "<CALL:5>K1ABC<EOR>",
                 "CALL=W1AW\nCALL=K1ABC\n", "PROGRAMID=A"},
        Accepted{"empty records skipped", "<EOH><EOR><CALL:4>W1AW<EOR><EOR>", "CALL=W1AW\n"},
        Accepted{"a header and no record", "Empty log\n<EOH>\n", ""},
        Accepted{"UTF-8 mark", "\xEF\xBB\xBF<NAME:4>J\xC3\xB6rg<EOR>", "NAME=Jörg\n"},
        Accepted{"UTF-16 mark",
                 QByteArray("\xFF\xFE<\0N\0A\0M\0E\0:\0"
                            "4\0>\0J\0\xF6\0r\0g\0<\0E\0O\0R\0>\0",
                            36),
                 "NAME=Jörg\n"},
        Accepted{"Windows-1252", "<NAME:4>J\xF6rg<QTH:8>K\xF6ln-Ost<EOR>",
                 "NAME=Jörg QTH=Köln-Ost\n"}),
    caseName<Accepted>);

TEST(AdifReader, NumbersRecordsAndTheirLines) {
    const AdifLog log =
        AdifReader::read("Header\r\n<EOH>\r\n<CALL:4>W1AW\r\n<BAND:3>40m<EOR>\r\n\r\n"
                         "<CALL:5>K1ABC<EOR>\r\n");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.header().number(), 0);
    EXPECT_EQ(log.record(0).number(), 1);
    EXPECT_EQ(log.record(0).line(), 3);
    EXPECT_EQ(log.record(1).number(), 2);
    EXPECT_EQ(log.record(1).line(), 6);
    EXPECT_EQ(log.record(1).offset(), 49);
    EXPECT_EQ(log.encodingName(), QStringLiteral("UTF-8"));
}

// Lookup ignores case, and a full application field name works like any other.
TEST(AdifReader, LooksUpFieldsByNameOrNumber) {
    const AdifLog log =
        AdifReader::read("<CALL:4>W1AW<comment:0><APP_X_Y:1>z<EOR><BAND:3>40m<EOR>");
    const AdifRecord r = log.record(0);
    EXPECT_EQ(r.value(u"call"), u"W1AW");
    EXPECT_EQ(r.value(u"APP_X_Y"), u"z");
    // A field written with length 0 is there: not null, but empty. BAND, which only the second
    // record has, is null in the first.
    EXPECT_FALSE(r.value(u"COMMENT").isNull());
    EXPECT_TRUE(r.value(u"COMMENT").isEmpty());
    EXPECT_TRUE(r.value(u"BAND").isNull());
    EXPECT_FALSE(r.contains(u"FREQ"));
    // The number of a name belongs to the log, not to one record, so it can be looked up once and
    // used for all its records. A record without the field answers null, and a name the log does
    // not use has the number -1.
    const qsizetype band = log.fieldId(u"Band");
    EXPECT_EQ(log.record(1).value(band), u"40m");
    EXPECT_TRUE(log.record(0).value(band).isNull());
    EXPECT_EQ(log.fieldId(u"FREQ"), -1);
    // The same rule where the log holds no value text at all: an empty value still must not turn
    // null.
    EXPECT_FALSE(AdifReader::read("<COMMENT:0><EOR>").record(0).value(u"COMMENT").isNull());
}

// Definitions stay in the order of the file, while number comes from the tag: USERDEF3 is written
// second, so it is at index 1 with number 3. The list or range after the name is split off and
// loses its braces, "SHOESIZE,{5:20}" giving "SHOESIZE" and "5:20".
TEST(AdifReader, KeepsTheHeadersUserDefinitions) {
    const AdifLog log = AdifReader::read(
        "x<USERDEF1:8:N>EPC_ZONE<USERDEF3:15:N>SHOESIZE,{5:20}<USERDEF2:19:E>SWEATERSIZE,{S,M,L}"
        "<EOH>");
    ASSERT_EQ(log.userDefinitions().size(), 3u);
    const AdifLog::UserDefinition& shoe = log.userDefinitions()[1];
    EXPECT_EQ(shoe.number, 3);
    EXPECT_EQ(shoe.name, QStringLiteral("SHOESIZE"));
    EXPECT_EQ(shoe.type, QChar(u'N'));
    EXPECT_EQ(shoe.values, QStringLiteral("5:20"));
    EXPECT_EQ(log.userDefinitions()[2].values, QStringLiteral("S,M,L"));
}

TEST(AdifReader, ReadsALegacyCodePageWhenTheFileIsNoUtf8) {
    // The explicit code page wins over the guess.
    const auto cp1251 = ravenquay::TextEncoding::fromName(u"windows-1251");
    // Stops here when the name is not known, because the value is dereferenced below.
    ASSERT_TRUE(cp1251);
    const QByteArray bytes("<NAME:6>\xD1\xE5\xF0\xE3\xE5\xE9<EOR>");
    const AdifLog given = AdifReader::read(bytes, *cp1251);
    EXPECT_EQ(given.record(0).value(u"NAME"), u"Сергей");
    EXPECT_EQ(given.encodingName(), cp1251->name());
    // Without one, the code page guessed is named: read in the code page of
    // that name, the log is the same.
    const AdifLog guessed = AdifReader::read(bytes);
    // The test does not say which code page the guess must be, only that it is not UTF-8 and that
    // its name can be given back to the reader with the same result. A better guess may change the
    // text without breaking this.
    const auto named = ravenquay::TextEncoding::fromName(guessed.encodingName());
    ASSERT_TRUE(named) << guessed.encodingName().toStdString();
    EXPECT_NE(named->name(), QStringLiteral("UTF-8"));
    EXPECT_EQ(AdifReader::read(bytes, *named).record(0).value(u"NAME"),
              guessed.record(0).value(u"NAME"));
}

// A record of a quarter of a million fields, most of them empty, keeps every
// one of them in its place.
TEST(AdifReader, ReadsARecordOfManyTinyFields) {
    // First 200,000 fields of the same name without a value, then 50,000 with different names and
    // one character each. Repeated names are not merged, so the record has 250,000 fields.
    QByteArray bytes;
    for (int i = 0; i < 200'000; ++i)
        bytes += "<A:0>";
    for (int i = 0; i < 50'000; ++i)
        bytes += "<F" + QByteArray::number(i) + ":1>x";
    bytes += "<EOR>";
    const AdifLog log = AdifReader::read(bytes);
    ASSERT_EQ(log.size(), 1);
    const AdifRecord record = log.record(0);
    EXPECT_EQ(record.size(), 250'000);
    EXPECT_EQ(record.field(0).name, u"A");
    // Checks both sides of the border: index 199,999 is the last empty field and must not be null,
    // and index 200,000 is F0. F49999, the very last field, is then found by name.
    EXPECT_FALSE(record.field(199'999).value.isNull());
    EXPECT_TRUE(record.field(199'999).value.isEmpty());
    EXPECT_EQ(record.field(200'000).name, u"F0");
    EXPECT_EQ(record.value(u"F49999"), u"x");
}

// One unreadable input with the whole message expected for it, record number and line included;
// the comparison is exact.
struct Rejected {
    const char* what;
    QByteArray bytes;
    std::string message;
};

class Rejects : public testing::TestWithParam<Rejected> {};

// Both ways of reading must fail with the same words, so a message changed in one of them has to
// change in the other.
TEST_P(Rejects, WithTheRecordAndLine) {
    EXPECT_EQ(failure(GetParam().bytes), GetParam().message);
    EXPECT_EQ(streamFailure(GetParam().bytes), GetParam().message);
}

// "<EOR>" written inside a value, or in a header, is text like any other.
TEST(AdifReader, ReadsWhatLooksLikeARecordsEndInsideAValue) {
    // A length decides where a value ends, not the tags in it: the 30 characters of the first
    // COMMENT run from "says" to "!!!" and take in two <EOR> and a CALL. Searching for <EOR> alone
    // would split this record.
    const QByteArray log = "Export <EOR> of\n<EOH>\n"
                           "<CALL:4>W1AW<COMMENT:30>says <EOR><CALL:4>FAKE<EOR>!!!<EOR>\n"
                           "<CALL:5>K1ABC<COMMENT:11>\n<EOR>\n<EOR><EOR>\n"
                           "<CALL:4>N0CA<EOR>\n";
    // The blanks go behind the last record, so the records stay the same while the input grows by
    // up to 80 bytes. Only agreement between the two ways of reading is checked here, not the
    // values themselves.
    for (const qsizetype cut : {0, 1, 7, 30, 55, 80}) {
        const QByteArray bytes = log.first(log.size() - 1) + QByteArray(cut, ' ') + "\n";
        expectStreamMatches(bytes);
    }
}

// A field whose name ADIF does not allow, as some loggers write one, but
// whose length says where it ends: passed by, named with its line, and the
// record read on; read whole or a record at a time alike.
TEST(AdifReader, PassesByATagThatIsNoAdifFields) {
    // Two kinds of bad name: one with a blank and parentheses, and one that is empty. Their
    // lengths, 3 and 2, say how much to skip, so "123" and "xx" do not show up as values.
    const QByteArray log = "<EOH>\n<CALL:4>W1AW <Seq (S):3>123 <MODE:2>CW<EOR>\n"
                           "<CALL:5>K1ABC<:2>xx<EOR>\n";
    const ravenquay::AdifLog whole = AdifReader::read(log);
    ASSERT_EQ(whole.size(), 2);
    EXPECT_EQ(whole.record(0).value(u"MODE"), u"CW");
    EXPECT_EQ(whole.record(1).value(u"CALL"), u"K1ABC");
    // The tags are kept with the log as written, brackets and length included, in the order of the
    // file.
    ASSERT_EQ(whole.strayTags().size(), 2u);
    EXPECT_EQ(whole.strayTags()[0].line, 2);
    EXPECT_EQ(whole.strayTags()[0].tag, u"<Seq (S):3>");
    EXPECT_EQ(whole.strayTags()[1].line, 3);
    EXPECT_EQ(whole.strayTags()[1].tag, u"<:2>");

    // Collect does not override strayTag, so this consumer does, to note what the stream reports
    // besides the records.
    class Strays final : public ravenquay::AdifRecordStream::Consumer {
    public:
        void record(const ravenquay::AdifRecordStream& stream) override {
            modes.append(stream.value(0).toString());
        }
        void strayTag(qint64 line, const QString& tag) override {
            tags.append(QString::number(line) + u' ' + tag);
        }
        QStringList modes;
        QStringList tags;
    } strays;
    const QStringView wanted[] = {u"MODE"};
    ravenquay::AdifRecordStream stream(wanted, strays);
    AdifReader::stream(log, stream);
    // The second record has no MODE; it is handed over nevertheless, with a null value in its
    // place.
    EXPECT_EQ(strays.modes, QStringList({QStringLiteral("CW"), QString()}));
    EXPECT_EQ(strays.tags,
              QStringList({QStringLiteral("2 <Seq (S):3>"), QStringLiteral("3 <:2>")}));
    expectStreamMatches(log);
    // Placed on a later line than its record's first tag, such a tag leaves
    // the record's line as it is.
    const QByteArray later = "<1:3> E\n<:3> E\n<EOR>";
    EXPECT_EQ(AdifReader::read(later).record(0).line(), 1);
    expectStreamMatches(later);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, Rejects,
    testing::Values(
        Rejected{"length past the end", "<CALL:4>W1AW<EOR>\n<CALL:4>W1AW<NAME:40>Jo<EOR>\n",
                 "record 2 (line 2): the length 40 of NAME runs past the end of the file"},
        Rejected{"huge length", "<EOH><CALL:99999999999999999999999999>W1AW<EOR>",
                 "record 1 (line 1): the length 99999999999999999999999999 of CALL runs past "
                 "the end of the file"},
        // Lines end in CR LF, CR or LF, as the panes break them.
        Rejected{"lines ending in CR", "<CALL:4>W1AW<EOR>\r<CALL:4>K1AB<EOR>\r\r\n<CALL>x<EOR>",
                 "record 3 (line 4): the tag \"<CALL>\" has no length"},
        Rejected{"tag never closed", "<CALL:4>W1AW<EOR>\r\n<CALL:5 K1ABC<EOR>",
                 "record 2 (line 2): the tag \"<CALL:5 K1ABC\" is not closed"},
        Rejected{"tag cut at the end", "<CALL:4>W1AW<EOR><CALL:4",
                 "record 2 (line 1): the tag \"<CALL:4\" is not closed"},
        Rejected{"no length", "<CALL:4>W1AW<EOR>\n<CALL>K1ABC<EOR>",
                 "record 2 (line 2): the tag \"<CALL>\" has no length"},
        Rejected{"length no number", "<CALL:4>W1AW<EOR>\n\n<CALL:x>K1ABC<EOR>",
                 "record 2 (line 3): \"<CALL:x>\" is no ADIF tag"},
        Rejected{"record without EOR", "<EOH>\n<CALL:4>W1AW<EOR>\n<CALL:5>K1ABC\n",
                 "record 2 (line 3): the file ends before the record's <EOR>"},
        Rejected{"header without EOH", "Export\n<PROGRAMID:1>A\n",
                 "header (line 2): the file ends before <EOH> or <EOR>"},
        Rejected{"binary data", QByteArray("<CALL:4>W1AW<EOR>\n\x01\x00\xFF<", 23),
                 "record 2 (line 2): binary data (a NUL byte) where text belongs"},
        Rejected{"NUL in a value", QByteArray("<CALL:4>W1\0W<EOR>", 17),
                 "record 1 (line 1): binary data (a NUL byte) where text belongs"},
        Rejected{"empty file", "", "Not an ADIF file: it is empty"},
        Rejected{"Cabrillo log", "START-OF-LOG: 3.0\nCALLSIGN: W1AW\nEND-OF-LOG:\n",
                 "Not an ADIF file: it holds no ADIF field"},
        Rejected{"HTML page", "<!DOCTYPE html>\n<html><body>Log</body></html>\n",
                 "Not an ADIF file: line 1: the tag \"<!DOCTYPE html>\" has no length"}),
    caseName<Rejected>);

TEST(AdifReader, ReadsAFileAndSaysWhyItCannot) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.adi"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<CALL:4>W1AW<EOR>");
    // Closing writes out what QFile has buffered; the reader opens the file anew by its path.
    file.close();
    EXPECT_EQ(AdifReader::readFile(path).record(0).value(u"CALL"), u"W1AW");
    try {
        AdifReader::readFile(dir.filePath(QStringLiteral("missing.adi")));
        // Without this the test would pass when nothing is thrown. FAIL records the failure and
        // returns; it throws nothing the catch below could take.
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().startsWith(QStringLiteral("Cannot open file")))
            << f.message().toStdString();
    }
}

#if QT_CONFIG(xmlstreamreader)

const char kAdx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ADX>
  <HEADER>
    <ADIF_VER>3.1.4</ADIF_VER>
    <USERDEF FIELDID="1" TYPE="N">EPC_ZONE</USERDEF>
    <USERDEF FIELDID="2" TYPE="E" ENUM="{S,M,L}">SWEATERSIZE</USERDEF>
  </HEADER>
  <RECORDS>
    <RECORD>
      <CALL>DL1ABC</CALL>
      <MODE>MFSK</MODE><SUBMODE>FT8</SUBMODE>
      <NAME>Jörg &amp; Sohn</NAME>
      <APP PROGRAMID="N1MM" FIELDNAME="HQ" TYPE="S">K1</APP>
      <USERDEF FIELDNAME="SweaterSize">M</USERDEF>
    </RECORD>
    <record><call>W1AW</call></record>
  </RECORDS>
</ADX>
)";

// The XML is expected in the same form as tagged text, so the helpers above serve both. PROGRAMID
// and FIELDNAME join to APP_N1MM_HQ, FIELDID 2 gives USERDEF2, and ENUM comes back after the name
// as ",{S,M,L}". The format is found from the bytes alone, as read() is not told it.
TEST(AdxReader, ReadsHeaderRecordsApplicationAndUserFields) {
    const AdifLog log = AdifReader::read(kAdx);
    EXPECT_EQ(log.format(), AdifLog::Format::Adx);
    EXPECT_EQ(records(log), "CALL=DL1ABC MODE=MFSK SUBMODE=FT8 NAME=Jörg & Sohn "
                            "app:APP_N1MM_HQ=K1 user:SWEATERSIZE=M\nCALL=W1AW\n");
    EXPECT_EQ(fields(log.header()),
              "ADIF_VER=3.1.4 USERDEF1=EPC_ZONE USERDEF2=SWEATERSIZE,{S,M,L}");
    ASSERT_EQ(log.userDefinitions().size(), 2u);
    EXPECT_EQ(log.userDefinitions()[1].values, QStringLiteral("S,M,L"));
    EXPECT_EQ(log.record(0).line(), 9);
    EXPECT_EQ(log.record(1).number(), 2);
}

TEST(AdxReader, RejectsBrokenXmlWithTheRecord) {
    EXPECT_EQ(
        failure("<?xml version=\"1.0\"?>\n<ADX><RECORDS>\n<RECORD><CALL>W1AW</CALL></RECORD>\n"
                "<RECORD><CALL>K1ABC</MODE></RECORD></RECORDS></ADX>"),
        "record 2 (line 4): Opening and ending tag mismatch.");
    EXPECT_EQ(failure("<?xml version=\"1.0\"?>\n<ADX><RECORDS><RECORD>\n<CALL><b>W1AW</b></CALL>"
                      "</RECORD></RECORDS></ADX>"),
              "record 1 (line 3): Expected character data.");
    EXPECT_EQ(failure("<?xml version=\"1.0\"?>\n<html/>"),
              "Not an ADIF file: line 2: the XML element <html> is no ADX");
}

#endif

} // namespace
