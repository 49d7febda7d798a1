/*
 * Loads the rows of a stored query into a grid state and presents such rows to Qt views, with
 * decimals chosen by field name. A refresh replaces the state's rows as a whole, as a shared
 * pointer to constant rows, and the model takes a pointer of the same kind in its reset. The
 * state's text and the model's display role go through the same formatting routine, so a value
 * reads alike in both. Alignment has to be set after a reset, which clears it.
 */
#include "ResultGrid.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace tarv {

int ResultFieldDecimals(const QString &field)
{
    // Built once, on the first call. Keys are stored in lower case and looked up the same way, so
    // the letter case of a column does not matter.
    static const QHash<QString, int> decimals = [] {
        QHash<QString, int> d;
        const auto put = [&d](int places, std::initializer_list<const char *> names) {
            for (const char *name : names)
                d.insert(QString::fromLatin1(name).toLower(), places);
        };
        // Days, head and record keys.
        put(0, {"DOF", "HeadDays", "Head", "BrkEven", "PenID", "AnimalRecord", "ProjectionRecord", "PeriodRecord",
                "IsLatest", "OwnerRecord"});
        // Weights, kg or lb.
        put(1, {"StartBW", "EndBW", "PerBW", "Gain", "iBW", "FinalBW", "cAFSBW"});
        // Gains a day, feed efficiency and the Kleiber ratio.
        put(3, {"pADG", "oADG", "ADG", "pFeedEff", "pKR"});
        // Intakes, body fat (%), yield grade and feed to gain.
        put(2, {"pDMI", "oDMI", "DMI", "pTotalDMI", "cTotalDMI", "TotalDMI", "FedDMI", "iEBF", "fEBF", "PredYG",
                "FeedToGain"});
        // Money: costs, sales, returns, discounts, costs per gain and breakeven prices.
        put(2, {"pFeedCost", "cFeedCost", "FeedCost", "FedFeedCost", "PurchaseCost", "VetMedProcCost", "OtherCost",
                "FreightSaleCost", "YardageCost", "IntAnimal", "IntFeed", "TotalCost", "CarcassDisc", "YGDisc",
                "grosssale", "NetReturn", "FeedCostperGain", "TotalCostperGain", "SaleBrkEven", "PurchaseBrkEven"});
        // Shares of the pen's intake and the growth curve's rate constant.
        put(5, {"pPercentDMI", "k"});
        return d;
    }();
    return decimals.value(field.toLower(), AnyDecimals);
}

QString ResultCellText(const QVariant &value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Only doubles are rounded; whole numbers and text keep their own form.
    if (value.typeId() != QMetaType::Double)
        return value.toString();
    const double v = value.toDouble();
    // Fields without a set number of decimals, infinities and very large values get up to 15
    // significant digits, about what a double holds reliably.
    if (decimals < 0 || !std::isfinite(v) || std::fabs(v) >= 1e15)
        return QString::number(v, 'g', 15);
    // With 2 decimals, -0.004 first becomes "-0.00" and ends as "0.00", while -0.006 stays
    // "-0.01".
    QString text = QString::number(v, 'f', decimals);
    // A value that rounds to zero shows no sign.
    if (text.startsWith(QLatin1Char('-')) && QStringView(text).mid(1) == QString::number(0.0, 'f', decimals))
        text.remove(0, 1);
    return text;
}

QString ResultGridState::Text(int row, int column) const
{
    return ResultCellText(Value(row, column), ResultFieldDecimals(Caption(column)));
}

bool RefreshResultGrid(const ResultDataControl &source, ResultGridState &grid)
{
    db::Error error;
    std::optional<db::Rows> rows;
    if (source.recordSource.isEmpty()) {
        error.description = QStringLiteral("The results grid has no record source.");
    } else if (auto connection = db::Connection::Open(source.databasePath, &error, db::Connection::Access::ReadOnly)) {
        rows = connection->SelectStored(source.recordSource, {}, &error);
    }
    grid.busy = !rows && db::IsBusy(error);
    // Returns before anything is cleared, so a locked database leaves the earlier rows, widths and
    // alignment in place with a message.
    if (grid.busy) {
        grid.failure = db::BusyMessage();
        return false;
    }
    // Widths and alignment belong to the old columns and go even when the query fails.
    grid.colWidth.clear();
    grid.colAlign.clear();
    grid.Touch();
    if (!rows) {
        // A failure other than busy empties the grid, so old figures are not taken for current
        // ones.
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
    // Views must hear of the reset before the rows change, since their indexes refer to the old
    // ones.
    beginResetModel();
    rows_ = std::move(rows);
    align_.clear();
    decimals_.clear();
    // Decimals are worked out once per column here because data() runs for each cell drawn.
    if (rows_)
        for (const QString &name : rows_->columns->names)
            decimals_.push_back(ResultFieldDecimals(name));
    endResetModel();
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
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
        return ResultCellText(rows_->rows.at(size_t(index.row())).value(index.column()),
                              size_t(index.column()) < decimals_.size() ? decimals_[size_t(index.column())] : AnyDecimals);
    // Only code 1 centres a column; other codes, or a column beyond the list, leave alignment to
    // the view.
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
    // Row headers stay blank.
    return {};
}

Qt::ItemFlags ResultGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ResultGridModel::SetAlignment(const std::vector<int> &align)
{
    align_ = align;
    // An empty table has no valid corner cells to name in the signal. Naming the alignment role
    // tells views that the texts are unchanged.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::TextAlignmentRole});
}

} // namespace tarv
