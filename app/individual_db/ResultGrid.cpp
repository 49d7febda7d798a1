#include "ResultGrid.h"

#include <optional>

namespace tarv {

QString ResultCellText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString ResultGridState::Text(int row, int column) const { return ResultCellText(Value(row, column)); }

bool RefreshResultGrid(const ResultDataControl &source, ResultGridState &grid)
{
    db::Error error;
    std::optional<db::Rows> rows;
    if (source.recordSource.isEmpty()) {
        error.description = QStringLiteral("The results grid has no record source.");
    } else if (auto connection = db::Connection::Open(source.databasePath, &error, db::Connection::Access::ReadOnly)) {
        rows = connection->SelectStored(source.recordSource, {}, &error);
    }
    grid.colWidth.clear();
    grid.colAlign.clear();
    grid.Touch();
    if (!rows) {
        grid.rows = std::make_shared<const db::Rows>();
        grid.failure = error.description;
        return false;
    }
    grid.rows = std::make_shared<const db::Rows>(std::move(*rows));
    grid.failure.clear();
    return true;
}

void ResultGridModel::Reset(std::shared_ptr<const db::Rows> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    align_.clear();
    endResetModel();
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !rows_ ? 0 : int(rows_->Count());
}

int ResultGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !rows_ ? 0 : int(rows_->columns->names.size());
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !rows_)
        return {};
    if (role == Qt::DisplayRole)
        return ResultCellText(rows_->rows.at(size_t(index.row())).value(index.column()));
    if (role == Qt::TextAlignmentRole && size_t(index.column()) < align_.size() && align_[size_t(index.column())] == 1)
        return int(Qt::AlignCenter);
    return {};
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !rows_)
        return {};
    if (orientation == Qt::Horizontal)
        return rows_->columns->names.value(section);
    return {};
}

Qt::ItemFlags ResultGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ResultGridModel::SetAlignment(const std::vector<int> &align)
{
    align_ = align;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::TextAlignmentRole});
}

} // namespace tarv
