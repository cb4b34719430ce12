// The worked examples through the converter on Windows. The golden ADIF files
// hold what Linux writes, UTF-8 after a mark; Windows writes the same text in
// its ANSI code page without a mark, and their text is ASCII, so the bytes are
// the golden ones after the mark.
#include "TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WorkedExamples, WindowsWritesThemWithoutMark) {
    struct Case {
        const char* log;
        const char* adif;
        QStringList options;
    };
    for (const Case& c : {Case{"worked-normal.cbr", "worked-normal.adi", {}},
                          Case{"worked-listener.cbr", "worked-listener.adi", {"--swl"}}}) {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.adi"));
        const testsupport::ProcessResult r = testsupport::runProcess(
            QStringLiteral(RAVENQUAY_CONVERT),
            c.options + QStringList{"-o", out, testsupport::fixture(c.log)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QByteArray golden = testsupport::readBytes(testsupport::fixture(c.adif));
        ASSERT_TRUE(golden.startsWith("\xEF\xBB\xBF")) << c.adif;
        EXPECT_EQ(testsupport::readBytes(out), golden.sliced(3)) << c.log;
    }
}
