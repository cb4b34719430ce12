// AdxRecordPlaces: the end of each ADX record's last field found, in bytes, with its blanks.
#include "AdxRecordPlaces.h"

#include "AdifValueDecoder.h"
#include "Failure.h"
#include "TextFileReader.h"

#include <QString>
#include <QtGlobal>

#if QT_CONFIG(xmlstreamreader)
#include <QXmlStreamReader>
#endif

namespace ravenquay {

#if QT_CONFIG(xmlstreamreader)

namespace {

// Offsets of the decoded text (UTF-16 units, as the XML reader counts them)
// turned into byte offsets of the UTF-8 text, front to back.
class ByteOffsets {
public:
    explicit ByteOffsets(QByteArrayView utf8) : bytes_(utf8) {}

    qsizetype at(qint64 units) {
        while (units_ < units && byte_ < bytes_.size()) {
            const auto lead = static_cast<unsigned char>(bytes_[byte_]);
            const qsizetype length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            byte_ += length;
            units_ += length == 4 ? 2 : 1;
        }
        return byte_;
    }

private:
    QByteArrayView bytes_;
    qsizetype byte_ = 0;
    qint64 units_ = 0;
};

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::vector<AdxRecordPlaces::Place> AdxRecordPlaces::find(QByteArrayView bytes) {
    const qsizetype mark = TextFileReader::detectMark(bytes).length;
    const QByteArrayView body = bytes.sliced(mark);
    if (mark != 0 && mark != 3)
        throw Failure(
            QStringLiteral("the ADX file is in UTF-16: save it in UTF-8 to merge into it"));
    if (!AdifValueDecoder::isValidUtf8(body))
        throw Failure(QStringLiteral(
            "the ADX file is not UTF-8 throughout: save it in UTF-8 to merge into it"));
    const QString text = QString::fromUtf8(body);
    QXmlStreamReader xml(text);
    ByteOffsets offsets(body);
    std::vector<Place> places;
    // The path from the root: ADX, RECORDS, RECORD, a field.
    int depth = 0;
    bool inRecords = false;
    bool inRecord = false;
    Place place;
    bool hasField = false;
    qsizetype lastEnd = 0; // after the last field's end tag, or the RECORD's start tag
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const auto is = [&xml](QStringView name) {
            return xml.name().compare(name, Qt::CaseInsensitive) == 0;
        };
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && is(u"RECORDS")) {
                inRecords = true;
            } else if (inRecords && depth == 3 && is(u"RECORD")) {
                inRecord = true;
                hasField = false;
                lastEnd = offsets.at(xml.characterOffset()) + mark;
                place = {lastEnd, lastEnd, lastEnd};
            } else if (inRecord && depth == 4) {
                // The blanks after the field before (or <RECORD>): those
                // before this one.
                qsizetype to = lastEnd;
                while (to < bytes.size() && isBlank(bytes[to]))
                    ++to;
                place.blankFrom = lastEnd;
                place.blankTo = to;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (inRecord && depth == 4) {
                hasField = true;
                lastEnd = offsets.at(xml.characterOffset()) + mark;
                place.at = lastEnd;
            } else if (inRecord && depth == 3) {
                inRecord = false;
                if (hasField)
                    places.push_back(place);
            } else if (depth == 2) {
                inRecords = false;
            }
            --depth;
        }
    }
    if (xml.hasError())
        throw Failure(QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
    return places;
}

#else

std::vector<AdxRecordPlaces::Place> AdxRecordPlaces::find(QByteArrayView) {
    throw Failure(QStringLiteral(
        "ADX files cannot be read: this build's Qt has no XML stream reader; save the log as ADI"));
}

#endif

} // namespace ravenquay
