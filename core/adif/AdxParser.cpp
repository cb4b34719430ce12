// AdxParser: an ADX file's header, records, APP and USERDEF elements read with Qt's XML
// stream reader.
#include "AdxParser.h"

#include "AdifLogBuilder.h"
#include "Failure.h"

#include <QtGlobal>

#if QT_CONFIG(xmlstreamreader)
#include <QXmlStreamReader>
#endif

namespace ravenquay {

#if QT_CONFIG(xmlstreamreader)

namespace {

class AdxReading {
public:
    explicit AdxReading(QByteArrayView bytes)
        : xml_(QByteArray::fromRawData(bytes.data(), bytes.size())),
          builder_(AdifLog::Format::Adx, bytes.size()) {}

    AdifLog run() {
        if (!xml_.readNextStartElement())
            fail(QStringLiteral("no XML element"));
        if (xml_.name().compare(u"ADX", Qt::CaseInsensitive) != 0)
            throw Failure(
                QStringLiteral("Not an ADIF file: line %1: the XML element <%2> is no ADX")
                    .arg(xml_.lineNumber())
                    .arg(xml_.name().toString()));
        while (xml_.readNextStartElement()) {
            if (xml_.name().compare(u"HEADER", Qt::CaseInsensitive) == 0) {
                builder_.setHeaderText(true);
                readFields(true);
                builder_.closeHeader();
            } else if (xml_.name().compare(u"RECORDS", Qt::CaseInsensitive) == 0) {
                while (xml_.readNextStartElement()) {
                    if (xml_.name().compare(u"RECORD", Qt::CaseInsensitive) == 0) {
                        readFields(false);
                        builder_.closeRecord();
                    } else {
                        xml_.skipCurrentElement();
                    }
                }
            } else {
                xml_.skipCurrentElement();
            }
        }
        // Anything after the root element is an XML error too.
        while (!xml_.atEnd())
            xml_.readNext();
        if (xml_.hasError())
            fail(xml_.errorString());
        return builder_.finish(QStringLiteral("UTF-8"));
    }

private:
    [[noreturn]] void fail(const QString& text) {
        throw Failure(builder_.place(xml_.lineNumber()) + QStringLiteral(": ") + text);
    }

    // An attribute of the element just started, its name in any case.
    static QString attribute(const QXmlStreamAttributes& attributes, QStringView name) {
        for (const QXmlStreamAttribute& a : attributes)
            if (a.name().compare(name, Qt::CaseInsensitive) == 0)
                return a.value().toString();
        return {};
    }

    // The fields of a HEADER or RECORD element, up to its end tag.
    void readFields(bool header) {
        builder_.startPending(xml_.characterOffset(), xml_.lineNumber());
        while (xml_.readNextStartElement()) {
            const QString element = xml_.name().toString().toUpper();
            const QXmlStreamAttributes attributes = xml_.attributes();
            const auto attribute = [&](QStringView n) {
                return AdxReading::attribute(attributes, n);
            };
            QString name = element;
            const QString type = attribute(u"TYPE");
            if (element == u"APP") {
                name = QStringLiteral("APP_%1_%2")
                           .arg(attribute(u"PROGRAMID"), attribute(u"FIELDNAME"))
                           .toUpper();
            } else if (element == u"USERDEF" && !header) {
                name = attribute(u"FIELDNAME");
            }
            QString value = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (xml_.hasError())
                fail(xml_.errorString());
            if (element == u"USERDEF" && header) {
                // Written the ADI way, so that both forms give the same header.
                const QString values = attribute(u"ENUM") + attribute(u"RANGE");
                name = QStringLiteral("USERDEF") + attribute(u"FIELDID");
                if (!values.isEmpty())
                    value += u',' + values;
            }
            if (name.isEmpty())
                fail(QStringLiteral("<%1> has no field name").arg(element));
            const quint32 id = builder_.names().intern(QStringView(name));
            if (id > AdifFieldNames::kMaxId)
                fail(QStringLiteral("more than %1 different field names")
                         .arg(AdifFieldNames::kMaxId));
            if (element == u"USERDEF" && !header)
                builder_.names().setKind(id, AdifFieldKind::UserDefined);
            const char16_t t =
                type.size() == 1 && type.at(0).isLetter() && type.at(0).unicode() < 128
                    ? type.at(0).toUpper().unicode()
                    : char16_t{0};
            builder_.addField(id, t, QStringView(value));
        }
        if (xml_.hasError())
            fail(xml_.errorString());
    }

    QXmlStreamReader xml_;
    AdifLogBuilder builder_;
};

} // namespace

AdifLog AdxParser::parse(QByteArrayView bytes) {
    AdxReading reading(bytes);
    return reading.run();
}

#else

AdifLog AdxParser::parse(QByteArrayView) {
    throw Failure(QStringLiteral(
        "ADX files cannot be read: this build's Qt has no XML stream reader; save the log as ADI"));
}

#endif

} // namespace ravenquay
