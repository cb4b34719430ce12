#include "CabrilloHeader.h"

#include "CabrilloHeaderDialog.h"
#include "Failure.h"
#include "FakeDialogSeam.h"
#include "IniFile.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ravenquay::CabrilloHeader;
using ravenquay::CabrilloHeaderDialog;
using ravenquay::Failure;
using ravenquay::IniFile;
using testsupport::readBytes;
using testsupport::writeBytes;
using Category = CabrilloHeader::Category;

namespace {

CabrilloHeader filledHeader() {
    CabrilloHeader h;
    h.contest = QStringLiteral("CQ-WW-CW");
    h[Category::Operator] = QStringLiteral("SINGLE-OP");
    h[Category::Band] = QStringLiteral("ALL");
    h[Category::Power] = QStringLiteral("LOW");
    h[Category::Assisted] = QStringLiteral("NON-ASSISTED");
    h.callsign = QStringLiteral("dl1abc/p");
    h.name = QStringLiteral("J\u00FCrgen M\u00FCller");
    h.address = QStringLiteral("Hauptstra\u00DFe 1\n\n12345 Berlin\n");
    h.email = QStringLiteral("dl1abc@example.org");
    h.sent = QStringLiteral("14");
    h.soapbox = QStringLiteral("Fun in the pile-ups\nTNX");
    return h;
}

// Values the INI format would bend: blanks and quotes at the ends, line
// breaks, backslashes, and what looks like an escape already.
TEST(CabrilloHeader, EveryValueComesBackFromTheSettingsFile) {
    const QString values[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("two\nlines"),
        QStringLiteral("C:\\logs\\n1.log"),
        QStringLiteral("\\"),
        QStringLiteral("  indented"),
        QStringLiteral("trailing\t"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("it's"),
        QStringLiteral("=;[x]"),
        QStringLiteral("Gr\u00FC\u00DFe aus \u041C\u043E\u0441\u043A\u0432\u0430"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        CabrilloHeader written;
        written.name = value;
        written.soapbox = value + u'\n' + value;
        IniFile ini;
        written.write(ini);
        EXPECT_EQ(CabrilloHeader::read(IniFile::fromBytes(ini.toBytes())), written);
    }

    // As a person reads the file; CR LF counts as one break; a backslash
    // typed by hand before anything but "\" or "n" stands for itself.
    EXPECT_EQ(CabrilloHeader::escape(u"a\r\nb\\c\rd"), QStringLiteral("a\\nb\\\\c\\nd"));
    EXPECT_EQ(CabrilloHeader::escape(u" x"), QStringLiteral("\" x\""));
    EXPECT_EQ(CabrilloHeader::unescape(u"C:\\logs\\n\\"), QStringLiteral("C:\\logs\n\\"));
}

TEST(CabrilloHeader, SavedInItsOwnSectionLeavingTheRestOfTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Ravenquay.ini");
    const QByteArray before = "[TForm1]\r\nFormVersion=0\r\nNormPos=10,20,900,380\r\n"
                              "; a comment\r\n[Other]\r\nContest=kept\r\nName=kept\r\n";
    writeBytes(path, before);

    const CabrilloHeader header = filledHeader();
    header.save(path);
    const QByteArray saved = readBytes(path);
    EXPECT_TRUE(saved.startsWith(before + "\r\n[CabrilloHeader]\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\r\nAddress=Hauptstra\xC3\x9F"
                               "e 1\\n\\n12345 Berlin\\n\r\n"));
    EXPECT_TRUE(saved.contains("\r\nCategoryOperator=SINGLE-OP\r\nCategoryAssisted=NON-ASSISTED"));
    EXPECT_EQ(CabrilloHeader::load(path), header);

    // Saved again: the same keys take the new values, nothing is added.
    CabrilloHeader changed = header;
    changed[Category::Operator].clear();
    changed.name = QStringLiteral("Jo");
    changed.save(path);
    EXPECT_EQ(CabrilloHeader::load(path), changed);
    const QByteArray again = readBytes(path);
    EXPECT_TRUE(again.startsWith(before));
    EXPECT_EQ(again.count("[CabrilloHeader]"), 1);
    EXPECT_EQ(again.count("Name="), 2); // [Other]'s and ours
    EXPECT_TRUE(again.contains("\r\nCategoryOperator=\r\n"));

    // A settings folder made on the first write, as for a per-user one.
    const QString fresh = dir.filePath("config/Ravenquay/Ravenquay.ini");
    header.save(fresh);
    EXPECT_EQ(CabrilloHeader::load(fresh), header);
    EXPECT_EQ(CabrilloHeader::load(dir.filePath("missing.ini")), CabrilloHeader());
}

TEST(CabrilloHeader, SettingsHoldTheHeaderLinesInPrintableAscii) {
    const ravenquay::CabrilloExport::Settings s = filledHeader().settings();
    EXPECT_EQ(s.contest, QStringLiteral("CQ-WW-CW"));
    EXPECT_EQ(s.callsign, QStringLiteral("DL1ABC/P"));
    EXPECT_EQ(s.sent, QStringLiteral("14"));
    EXPECT_TRUE(s.contestLine.isEmpty());
    // Categories in the log's order, blank address lines left out.
    EXPECT_EQ(s.headerLines, (QStringList{
                                 QStringLiteral("CATEGORY-OPERATOR: SINGLE-OP"),
                                 QStringLiteral("CATEGORY-ASSISTED: NON-ASSISTED"),
                                 QStringLiteral("CATEGORY-BAND: ALL"),
                                 QStringLiteral("CATEGORY-POWER: LOW"),
                                 QStringLiteral("NAME: Jurgen Muller"),
                                 QStringLiteral("ADDRESS: Hauptstrasse 1"),
                                 QStringLiteral("ADDRESS: 12345 Berlin"),
                                 QStringLiteral("EMAIL: dl1abc@example.org"),
                                 QStringLiteral("SOAPBOX: Fun in the pile-ups"),
                                 QStringLiteral("SOAPBOX: TNX"),
                             }));
    EXPECT_TRUE(CabrilloHeader().settings().headerLines.isEmpty());
}

TEST(CabrilloHeader, ValuesThatCannotHeadALogAreRefused) {
    const struct {
        const char* what;
        std::function<void(CabrilloHeader&)> change;
        QString problem; // empty: accepted
    } cases[] = {
        {"a portable call", [](CabrilloHeader& h) { h.callsign = QStringLiteral(" ok1abc/p "); },
         QString()},
        {"a lower-case category",
         [](CabrilloHeader& h) { h[Category::Mode] = QStringLiteral("cw"); }, QString()},
        {"a letter outside ASCII",
         [](CabrilloHeader& h) { h.callsign = QStringLiteral("DL1\u00C4BC"); },
         QStringLiteral(
             "The callsign \"DL1\u00C4BC\" may hold only the letters A to Z, digits and slashes")},
        {"a blank inside", [](CabrilloHeader& h) { h.callsign = QStringLiteral("DL1 ABC"); },
         QStringLiteral(
             "The callsign \"DL1 ABC\" may hold only the letters A to Z, digits and slashes")},
        {"a category Cabrillo does not have",
         [](CabrilloHeader& h) { h[Category::Power] = QStringLiteral("QRO"); },
         QStringLiteral("CATEGORY-POWER is one of HIGH, LOW, QRP, not \"QRO\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CabrilloHeader h;
        c.change(h);
        EXPECT_EQ(h.problem(), c.problem);
        if (c.problem.isEmpty()) {
            EXPECT_NO_THROW(h.settings());
        } else {
            try {
                h.settings();
                ADD_FAILURE() << "no failure";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.message(), c.problem);
            }
        }
    }
    CabrilloHeader lower;
    lower[Category::Mode] = QStringLiteral("cw");
    EXPECT_EQ(lower.settings().headerLines, QStringList{QStringLiteral("CATEGORY-MODE: CW")});
}

TEST(CabrilloHeaderDialog, ShowsAndGivesBackTheValuesAndRefusesABadCall) {
    FakeDialogSeam seam;
    CabrilloHeaderDialog dialog(seam, nullptr);
    dialog.setContests({QStringLiteral("CQ-WPX-CW"), QStringLiteral("CQ-WW-CW")});
    const CabrilloHeader header = filledHeader();
    dialog.setHeader(header);
    EXPECT_EQ(dialog.ComboContest->currentText(), QStringLiteral("CQ-WW-CW"));
    EXPECT_EQ(dialog.ComboCategory[0]->currentText(), QStringLiteral("SINGLE-OP"));
    EXPECT_EQ(dialog.MemoAddress->toPlainText(), header.address);
    EXPECT_EQ(dialog.header(), header);
    EXPECT_TRUE(dialog.LabelNote->isHidden());

    // A contest or category no longer offered shows as none.
    CabrilloHeader stale = header;
    stale.contest = QStringLiteral("GONE-TEST");
    stale[Category::Band] = QStringLiteral("11M");
    dialog.setHeader(stale);
    EXPECT_EQ(dialog.ComboContest->currentText(), CabrilloHeaderDialog::kFromRecords);
    EXPECT_TRUE(dialog.header().contest.isEmpty());
    EXPECT_TRUE(dialog.header()[Category::Band].isEmpty());

    dialog.EditCallsign->setText(QStringLiteral("DL1\u00C4BC"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(seam.errorBoxes.size(), 1u);
    EXPECT_EQ(seam.errorBoxes[0].text,
              QStringLiteral("The callsign \"DL1\u00C4BC\" may hold only the letters A to Z, "
                             "digits and slashes."));
    dialog.EditCallsign->setText(QStringLiteral("DL1ABC"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
