// LineListModel: the lines of a LineList handed to a view, one row a line.
#pragma once

#include "LineList.h"

#include <QAbstractListModel>

namespace ravenquay {

// Hands the lines of a LineList to a view, one row a line. The model owns the
// text; rows are built only for the lines a view asks for.
class LineListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    const LineList& lines() const noexcept { return lines_; }
    void setLines(LineList lines);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    LineList lines_;
};

} // namespace ravenquay
