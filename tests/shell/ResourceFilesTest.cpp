#include "TestSupport.h"
#include "Version.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QString generated(const char* name) {
    return QStringLiteral(RAVENQUAY_GENERATED "/") + QString::fromUtf8(name);
}

TEST(WindowsResources, CarryTheProjectVersionsAndTheManifestRequests) {
    EXPECT_STREQ(ravenquay::kFileVersion, "1.0.0.2");
    EXPECT_STREQ(ravenquay::kProductVersion, "1.0.0.0");

    const QByteArray rc = testsupport::readBytes(generated("ravenquay.rc"));
    EXPECT_TRUE(rc.contains(" FILEVERSION 1,0,0,2\n"));
    EXPECT_TRUE(rc.contains(" PRODUCTVERSION 1,0,0,0\n"));
    EXPECT_TRUE(rc.contains("\"FileVersion\", \"1.0.0.2\""));
    EXPECT_TRUE(rc.contains("\"ProductVersion\", \"1.0.0.0\""));
    EXPECT_FALSE(rc.contains('@')) << "unconfigured variable";
    for (const char* file : {"ravenquay.ico\"", "ravenquay.manifest\""}) {
        const qsizetype end = rc.indexOf(file) + qsizetype(std::strlen(file)) - 1;
        const qsizetype start = rc.lastIndexOf('"', end - 1) + 1;
        EXPECT_TRUE(QFile::exists(QString::fromUtf8(rc.mid(start, end - start)))) << file;
    }

    QXmlStreamReader xml(testsupport::readBytes(generated("ravenquay.manifest")));
    QStringList seen;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"assemblyIdentity")
            seen.append(a.value(QStringLiteral("name")).toString() + u' ' +
                        a.value(QStringLiteral("version")).toString());
        if (xml.name() == u"requestedExecutionLevel")
            seen.append(a.value(QStringLiteral("level")).toString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(seen, (QStringList{"Ravenquay 1.0.0.2", "Microsoft.Windows.Common-Controls 6.0.0.0",
                                 "asInvoker"}));
}

} // namespace
