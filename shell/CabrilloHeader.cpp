// CabrilloHeader: the categories and their choices, and the header read from and written to
// the settings file.
#include "CabrilloHeader.h"

#include "AsciiTransliterator.h"
#include "Failure.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace ravenquay {

namespace {

constexpr QStringView kContest = u"Contest";
constexpr QStringView kCallsign = u"Callsign";
constexpr QStringView kName = u"Name";
constexpr QStringView kAddress = u"Address";
constexpr QStringView kEmail = u"Email";
constexpr QStringView kSent = u"Sent";
constexpr QStringView kSoapbox = u"Soapbox";

constexpr CabrilloHeader::Category kCategories[] = {
    CabrilloHeader::Category::Operator, CabrilloHeader::Category::Assisted,
    CabrilloHeader::Category::Band,     CabrilloHeader::Category::Power,
    CabrilloHeader::Category::Mode,     CabrilloHeader::Category::Transmitter,
    CabrilloHeader::Category::Station,
};
static_assert(std::size(kCategories) == CabrilloHeader::kCategoryCount);

bool isCallCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'/';
}

bool isBlankOrQuote(QChar c) {
    return c == u' ' || c == u'\t' || c == u'"' || c == u'\'';
}

} // namespace

std::span<const CabrilloHeader::Category> CabrilloHeader::categories() {
    return kCategories;
}

QString CabrilloHeader::tag(Category category) {
    switch (category) {
    case Category::Operator:
        return QStringLiteral("CATEGORY-OPERATOR");
    case Category::Assisted:
        return QStringLiteral("CATEGORY-ASSISTED");
    case Category::Band:
        return QStringLiteral("CATEGORY-BAND");
    case Category::Power:
        return QStringLiteral("CATEGORY-POWER");
    case Category::Mode:
        return QStringLiteral("CATEGORY-MODE");
    case Category::Transmitter:
        return QStringLiteral("CATEGORY-TRANSMITTER");
    case Category::Station:
        return QStringLiteral("CATEGORY-STATION");
    }
    return QString();
}

QString CabrilloHeader::key(Category category) {
    // CATEGORY-OPERATOR gives CategoryOperator.
    const QString word = tag(category).sliced(9).toLower();
    return QStringLiteral("Category") + word.front().toUpper() + word.sliced(1);
}

QStringList CabrilloHeader::choices(Category category) {
    switch (category) {
    case Category::Operator:
        return {QStringLiteral("SINGLE-OP"), QStringLiteral("MULTI-OP"),
                QStringLiteral("CHECKLOG")};
    case Category::Assisted:
        return {QStringLiteral("ASSISTED"), QStringLiteral("NON-ASSISTED")};
    case Category::Band:
        return QStringLiteral("ALL 160M 80M 40M 20M 15M 10M 6M 4M 2M 222 432 902 1.2G 2.3G 3.4G "
                              "5.7G 10G 24G 47G 75G 122G 134G 241G LIGHT VHF-3-BAND VHF-FM-ONLY")
            .split(u' ');
    case Category::Power:
        return {QStringLiteral("HIGH"), QStringLiteral("LOW"), QStringLiteral("QRP")};
    case Category::Mode:
        return QStringLiteral("CW DIGI FM RTTY SSB MIXED").split(u' ');
    case Category::Transmitter:
        return QStringLiteral("ONE TWO LIMITED UNLIMITED SWL").split(u' ');
    case Category::Station:
        return QStringLiteral("FIXED MOBILE PORTABLE ROVER ROVER-LIMITED ROVER-UNLIMITED "
                              "EXPEDITION HQ SCHOOL DISTRIBUTED")
            .split(u' ');
    }
    return {};
}

CabrilloHeader CabrilloHeader::read(const IniFile& ini) {
    const auto get = [&ini](QStringView key) { return unescape(ini.value(kSection, key)); };
    CabrilloHeader header;
    header.contest = get(kContest);
    for (const Category c : categories())
        header[c] = get(key(c));
    header.callsign = get(kCallsign);
    header.name = get(kName);
    header.address = get(kAddress);
    header.email = get(kEmail);
    header.sent = get(kSent);
    header.soapbox = get(kSoapbox);
    return header;
}

void CabrilloHeader::write(IniFile& ini) const {
    const auto set = [&ini](QStringView key, const QString& value) {
        ini.setValue(kSection, key, escape(value));
    };
    set(kContest, contest);
    for (const Category c : categories())
        set(key(c), (*this)[c]);
    set(kCallsign, callsign);
    set(kName, name);
    set(kAddress, address);
    set(kEmail, email);
    set(kSent, sent);
    set(kSoapbox, soapbox);
}

CabrilloHeader CabrilloHeader::load(const QString& path) {
    return read(IniFile::load(path));
}

void CabrilloHeader::save(const QString& path) const {
    IniFile ini = IniFile::load(path);
    write(ini);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !ini.save(path))
        throw Failure(QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path));
}

QString CabrilloHeader::problem() const {
    const QString call = callsign.trimmed();
    if (!std::all_of(call.begin(), call.end(), isCallCharacter))
        return QStringLiteral(
                   "The callsign \"%1\" may hold only the letters A to Z, digits and slashes")
            .arg(call);
    for (const Category c : categories()) {
        const QString value = (*this)[c].trimmed();
        if (!value.isEmpty() && !choices(c).contains(value, Qt::CaseInsensitive))
            return QStringLiteral("%1 is one of %2, not \"%3\"")
                .arg(tag(c), choices(c).join(QStringLiteral(", ")), value);
    }
    return QString();
}

CabrilloExport::Settings CabrilloHeader::settings() const {
    if (const QString why = problem(); !why.isEmpty())
        throw Failure(why);
    CabrilloExport::Settings settings;
    settings.contest = contest.trimmed();
    settings.callsign = callsign.trimmed().toUpper();
    settings.sent = sent.trimmed();

    AsciiTransliterator transliterator;
    const auto add = [&](const QString& tagName, QStringView value) {
        QString text = AsciiTransliterator::isPrintableAscii(value) ? value.toString()
                                                                    : transliterator.toAscii(value);
        text = text.trimmed();
        if (!text.isEmpty())
            settings.headerLines.append(tagName + QStringLiteral(": ") + text);
    };
    const auto addLines = [&](const QString& tagName, const QString& lines) {
        for (const QStringView line : QStringView(lines).split(u'\n'))
            add(tagName, line);
    };
    for (const Category c : categories()) {
        const QString value = (*this)[c].trimmed();
        for (const QString& known : choices(c))
            if (known.compare(value, Qt::CaseInsensitive) == 0)
                add(tag(c), known);
    }
    add(QStringLiteral("NAME"), name);
    addLines(QStringLiteral("ADDRESS"), address);
    add(QStringLiteral("EMAIL"), email);
    addLines(QStringLiteral("SOAPBOX"), soapbox);
    return settings;
}

QString CabrilloHeader::escape(QStringView value) {
    QString out;
    out.reserve(value.size() + 2);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\n' || c == u'\r') {
            // CR LF and a lone CR are line breaks too.
            if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    if (!out.isEmpty() && (isBlankOrQuote(out.front()) || isBlankOrQuote(out.back())))
        return u'"' + out + u'"';
    return out;
}

QString CabrilloHeader::unescape(QStringView stored) {
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        const QChar next = i + 1 < stored.size() ? stored[i + 1] : QChar();
        if (c == u'\\' && next == u'\\') {
            out += u'\\';
            ++i;
        } else if (c == u'\\' && next == u'n') {
            out += u'\n';
            ++i;
        } else {
            // Any other backslash, typed into the file by hand, stands for itself.
            out += c;
        }
    }
    return out;
}

} // namespace ravenquay
