// HeaderValues: the header table read, and a tag and its values found in it.
#include "HeaderValues.h"

#include "Failure.h"
#include "Text.h"
#include "TextFileReader.h"

#include <QList>

namespace ravenquay {

namespace {

int limitOf(QStringView column, const char* what) {
    const QStringView text = column.trimmed();
    if (text.isEmpty() || text == u"*")
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        throw Failure(QStringLiteral("the %1 '%2' is no whole number above 0")
                          .arg(QLatin1StringView(what), text));
    return value;
}

HeaderTag parseRow(QStringView line) {
    const QList<QStringView> columns = line.split(u':');
    if (columns.size() < 3 || columns.size() > 5)
        throw Failure(QStringLiteral("expected TAG : UNLISTED : VALUES [: LINES [: LENGTH]], "
                                     "found %1 column%2")
                          .arg(columns.size())
                          .arg(columns.size() == 1 ? QString() : QStringLiteral("s")));
    HeaderTag row;
    row.tag = columns[0].trimmed().toString().toUpper();
    if (row.tag.isEmpty() || row.tag.contains(u' '))
        throw Failure(QStringLiteral("'%1' is no tag").arg(columns[0].trimmed()));
    const QStringView unlisted = columns[1].trimmed();
    if (unlisted.compare(u"error", Qt::CaseInsensitive) == 0)
        row.unlisted = HeaderTag::Unlisted::Error;
    else if (unlisted.compare(u"warning", Qt::CaseInsensitive) == 0)
        row.unlisted = HeaderTag::Unlisted::Warning;
    else if (unlisted != u"-")
        throw Failure(QStringLiteral("'%1' is not error, warning or -").arg(unlisted));
    const QStringView values = columns[2].trimmed();
    if (values != u"*")
        for (const QStringView v : values.split(u' ', Qt::SkipEmptyParts))
            row.values.append(v.toString().toUpper());
    if (row.unlisted == HeaderTag::Unlisted::Any && !row.values.isEmpty())
        throw Failure(QStringLiteral("a tag of any value lists none (write *)"));
    if (row.unlisted != HeaderTag::Unlisted::Any && row.values.isEmpty())
        throw Failure(QStringLiteral("no values listed"));
    if (columns.size() > 3)
        row.maxLines = limitOf(columns[3], "number of lines");
    if (columns.size() > 4)
        row.maxLength = limitOf(columns[4], "line length");
    return row;
}

} // namespace

bool HeaderTag::lists(QStringView value) const {
    if (unlisted == Unlisted::Any)
        return true;
    for (const QString& v : values)
        if (value.compare(v, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void HeaderValues::read(const LineList& lines, const QString& fileName) {
    std::vector<HeaderTag> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = text::trim(lines.at(i));
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            rows.push_back(parseRow(line));
        } catch (const Failure& failure) {
            throw Failure(
                QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(failure.message()));
        }
    }
    for (HeaderTag& row : rows) {
        const auto it = byTag_.constFind(row.tag);
        if (it != byTag_.constEnd()) {
            rows_[*it] = std::move(row);
        } else {
            byTag_.insert(row.tag, rows_.size());
            rows_.push_back(std::move(row));
        }
    }
}

void HeaderValues::readFile(const QString& path) {
    read(TextFileReader::readFile(path), path);
}

const HeaderTag* HeaderValues::find(QStringView tag) const {
    const auto it = byTag_.constFind(tag.toString().toUpper());
    return it == byTag_.constEnd() ? nullptr : &rows_[*it];
}

} // namespace ravenquay
