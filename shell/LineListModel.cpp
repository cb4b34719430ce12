// LineListModel: the rows and their text, made only when asked for.
#include "LineListModel.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace ravenquay {

void LineListModel::setLines(LineList lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

void LineListModel::clear() {
    beginResetModel();
    // Replaced rather than cleared, so the memory of a big log goes at once.
    lines_ = LineList();
    endResetModel();
}

int LineListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // Item views count rows in int; lines beyond that cannot be shown.
    return static_cast<int>(std::min<qsizetype>(lines_.size(), std::numeric_limits<int>::max()));
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return lines_.at(index.row()).toString();
    default:
        return QVariant();
    }
}

Qt::ItemFlags LineListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace ravenquay
