#include "TableEditor.h"

#include "UiServices.h"
#include "common/TARVModule.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarv {
namespace {

// The names under which a table's rowid can be read, unless a field bears them.
const char *const RowidNames[] = {"rowid", "_rowid_", "oid"};

// Every field of the table and, when it is read, the rowid after them (a name of the engine's own, which
// is not quoted: quoted, a name that is no field could be taken for a text).
QString SelectText(const TableSource &source, const QString &rowidName)
{
    QString sql = QStringLiteral("SELECT *") + (rowidName.isEmpty() ? QString() : QStringLiteral(", ") + rowidName) +
                  QStringLiteral(" FROM ") + QuotedName(source.table);
    QStringList order;
    for (const QString &field : source.orderBy)
        order << QuotedName(field);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

// The text a value shows.
QString TextOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (IsForeignText(v))
        return v.value<db::ForeignText>().Decoded();
    return v.toString();
}

bool IsWholeNumberType(const QString &declaredType) { return declaredType.toUpper().contains(QLatin1String("INT")); }

QDate DateOfText(const QString &text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QLocale().toDate(text, QLocale::ShortFormat);
    for (const char *format : {"M/d/yyyy", "d/MMM/yyyy", "MMM/d/yyyy"})
        if (!date.isValid())
            date = QLocale::c().toDate(text, QString::fromLatin1(format));
    return date;
}

// What is wrong with a value that its field refuses, in the program's words; empty when it fits.
QString MisfitOf(db::FieldKind kind, const QVariant &value)
{
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    switch (kind) {
    case db::FieldKind::Number:
        return QStringLiteral("is not a number");
    case db::FieldKind::Date:
        return QDate::fromString(text, Qt::ISODate).isValid() ? QString() : QStringLiteral("is not a date");
    case db::FieldKind::YesNo:
        return QStringLiteral("is not Yes or No");
    default:
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TableEditorModel

TableEditorModel::TableEditorModel(QObject *parent) : QAbstractTableModel(parent) {}

int TableEditorModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TableEditorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.names.size());
}

db::FieldKind TableEditorModel::KindOf(int column) const
{
    return db::KindOfDeclaredType(columns_.declaredTypes.value(column));
}

QVariant TableEditorModel::Value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return rows_[size_t(row)].values.value(column);
}

QString TableEditorModel::Text(int row, int column) const { return TextOf(Value(row, column)); }

QVariant TableEditorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool yesNo = KindOf(index.column()) == db::FieldKind::YesNo;
    if (role == Qt::CheckStateRole && yesNo) {
        const QVariant v = Value(index.row(), index.column());
        return (v.isValid() && v.typeId() != QMetaType::QString && v.toLongLong() != 0) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (yesNo) {
            const QVariant v = Value(index.row(), index.column());
            // A yes/no field shows its box; only a value that is neither shows as text.
            return v.isValid() && (v.typeId() == QMetaType::QString || IsForeignText(v)) ? TextOf(v) : QString();
        }
        return Text(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole && KindOf(index.column()) == db::FieldKind::Number)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool TableEditorModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (role == Qt::CheckStateRole && KindOf(index.column()) == db::FieldKind::YesNo)
        return SetText(index.row(), index.column(),
                       value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    if (role == Qt::EditRole)
        return SetText(index.row(), index.column(), value.toString());
    return false;
}

Qt::ItemFlags TableEditorModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The key is numbered by the database.
    if (index.column() == 0)
        return f;
    if (KindOf(index.column()) == db::FieldKind::YesNo)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant TableEditorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return columns_.names.value(section);
    return IsNewRow(section) ? QStringLiteral("*") : QString::number(section + 1);
}

QVariant TableEditorModel::ValueOfText(db::FieldKind kind, bool wholeNumber, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (kind) {
    case db::FieldKind::Number: {
        if (!TextIsNumber(t))
            return text;
        const double d = TextToDouble(t);
        if (wholeNumber && std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QVariant(qlonglong(d));
        return QVariant(d);
    }
    case db::FieldKind::Date: {
        const QDate date = DateOfText(t);
        return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(text);
    }
    case db::FieldKind::YesNo: {
        const QString u = t.toLower();
        if (u == QLatin1String("1") || u == QLatin1String("-1") || u == QLatin1String("true") || u == QLatin1String("yes"))
            return QVariant(qlonglong(1));
        if (u == QLatin1String("0") || u == QLatin1String("false") || u == QLatin1String("no"))
            return QVariant(qlonglong(0));
        return text;
    }
    default:
        return text;
    }
}

bool TableEditorModel::SetText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column <= 0 || column >= columnCount())
        return false;
    const QVariant value = ValueOfText(KindOf(column), IsWholeNumberType(columns_.declaredTypes.value(column)), text);
    Row &r = rows_[size_t(row)];
    // A text stored in another encoding than UTF-8, typed again as it shows, stays as stored.
    if (SameAsStored(r.values[column], value) ||
        (IsForeignText(r.values[column]) && value.typeId() == QMetaType::QString && TextOf(r.values[column]) == value.toString()))
        return true;
    r.values[column] = value;
    r.changed[size_t(column)] = true;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

int TableEditorModel::AddNewRow()
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    Row r;
    for (int c = 0; c < columnCount(); ++c)
        r.values << QVariant();
    r.changed.assign(size_t(columnCount()), false);
    r.isNew = true;
    rows_.push_back(std::move(r));
    endInsertRows();
    return row;
}

bool TableEditorModel::IsNewRow(int row) const { return row >= 0 && row < rowCount() && rows_[size_t(row)].isNew; }

bool TableEditorModel::IsFilledNewRow(int row) const
{
    if (!IsNewRow(row))
        return false;
    const Row &r = rows_[size_t(row)];
    for (int c = 1; c < r.values.size(); ++c)
        if (r.values[c].isValid())
            return true;
    return false;
}

int TableEditorModel::EmptyNewRow() const
{
    for (int row = rowCount() - 1; row >= 0; --row)
        if (IsNewRow(row) && !IsFilledNewRow(row))
            return row;
    return -1;
}

void TableEditorModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    if (!rows_[size_t(row)].isNew)
        deleted_.push_back(std::move(rows_[size_t(row)].read));
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

std::pair<int, int> TableEditorModel::FirstMisfit() const
{
    for (int row = 0; row < rowCount(); ++row) {
        const Row &r = rows_[size_t(row)];
        if (r.isNew ? !IsFilledNewRow(row) : !IsChanged(r))
            continue;
        for (int c = 1; c < r.values.size(); ++c)
            if ((r.isNew || r.changed[size_t(c)]) && !MisfitOf(KindOf(c), r.values[c]).isEmpty())
                return {row, c};
    }
    return {-1, -1};
}

bool TableEditorModel::IsChanged(const Row &row) const
{
    for (bool c : row.changed)
        if (c)
            return true;
    return false;
}

bool TableEditorModel::HasPendingEdits() const
{
    if (!deleted_.empty())
        return true;
    for (int row = 0; row < rowCount(); ++row) {
        const Row &r = rows_[size_t(row)];
        if (r.isNew ? IsFilledNewRow(row) : IsChanged(r))
            return true;
    }
    return false;
}

void TableEditorModel::Reset(db::Rows &&rows, const RecordIdentity &identity)
{
    beginResetModel();
    columns_ = rows.columns ? *rows.columns : db::Columns{};
    identity_ = identity;
    const bool rowid = !identity.rowidName.isEmpty() && !columns_.names.isEmpty();
    if (rowid) {
        columns_.names.removeLast();
        columns_.declaredTypes.removeLast();
    }
    rows_.clear();
    rows_.reserve(rows.rows.size());
    deleted_.clear();
    for (QVariantList &values : rows.rows) {
        Row r;
        if (rowid)
            r.read.rowid = values.takeLast();
        r.values = std::move(values);
        r.read.values = r.values;
        r.changed.assign(size_t(r.values.size()), false);
        rows_.push_back(std::move(r));
    }
    rows.rows.clear();
    endResetModel();
}

bool TableEditorModel::Write(db::Connection &connection, const QString &table, db::Error *error, int *failedRow)
{
    *failedRow = -1;
    const QString quotedTable = QuotedName(table);
    auto fail = [&](int row) {
        *failedRow = row;
        return false;
    };
    // The records read, for those that only their values tell apart.
    auto eachRead = [this](const std::function<void(const QVariantList &)> &take) {
        for (const Row &r : rows_)
            if (!r.isNew)
                take(r.read.values);
        for (const RecordAsRead &read : deleted_)
            take(read.values);
    };
    RecordWriter records(connection, table, columns_.names, identity_, eachRead);
    if (!records.Begin(error))
        return fail(-1);
    for (const RecordAsRead &read : deleted_) {
        if (!records.Write(QStringLiteral("DELETE FROM ") + quotedTable, {}, read,
                           QStringLiteral("Deleted record (") + columns_.names.value(0) + QLatin1Char(' ') +
                               TextOf(read.values.value(0)) + QStringLiteral("): "),
                           error))
            return fail(-1);
    }
    for (int row = 0; row < rowCount(); ++row) {
        const Row &r = rows_[size_t(row)];
        db::Params params;
        if (!r.isNew && IsChanged(r)) {
            QStringList sets;
            for (int c = 1; c < r.values.size(); ++c) {
                if (!r.changed[size_t(c)])
                    continue;
                const QString name = QStringLiteral("v%1").arg(c);
                sets << QuotedName(columns_.names.value(c)) + QStringLiteral(" = :") + name;
                params.emplace_back(name, r.values[c]);
            }
            // Another program or window changed or deleted the record, or replaced the database, since it
            // was read; or the table holds it more than once and cannot tell which one was edited.
            if (!records.Write(QStringLiteral("UPDATE ") + quotedTable + QStringLiteral(" SET ") +
                                   sets.join(QStringLiteral(", ")),
                               params, r.read, QString(), error))
                return fail(row);
        } else if (IsFilledNewRow(row)) {
            QStringList fields, names;
            for (int c = 1; c < r.values.size(); ++c) {
                if (!r.values[c].isValid())
                    continue;
                const QString name = QStringLiteral("v%1").arg(c);
                fields << QuotedName(columns_.names.value(c));
                names << QLatin1Char(':') + name;
                params.emplace_back(name, r.values[c]);
            }
            if (!connection.Execute(QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" (") +
                                        fields.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                        names.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                    params, error))
                return fail(row);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// TableEditor

TableEditor::TableEditor() = default;

TableEditor::~TableEditor()
{
    // The register may ask the connection about this editor until it is gone.
    connection_.reset();
}

bool TableEditor::Open(const QString &path, const TableSource &source, db::Error *error)
{
    Close();
    path_ = path;
    source_ = source;
    caption = QStringLiteral("Table name: ") + source.table;
    gridCaption = ShortenPath(path, 0);
    connection_ = db::Connection::Open(path, error);
    if (!connection_)
        return false;
    if (!Reload(error)) {
        connection_.reset();
        return false;
    }
    Hold();
    SetCurrentRow(0);
    return true;
}

void TableEditor::Hold()
{
    connection_->SetHolder([this] { return HasUnsavedEdits(); },
                           [this] {
                               Close();
                               if (closeWindow)
                                   closeWindow();
                           });
}

bool TableEditor::Reopen(db::Error *error)
{
    auto fresh = db::Connection::Open(path_, error);
    if (!fresh)
        return false;
    std::swap(connection_, fresh);
    if (!Reload(error)) {
        std::swap(connection_, fresh);
        return false;
    }
    fresh.reset();
    Hold();
    return true;
}

bool TableEditor::ShowFileMoved() const
{
    if (!connection_->FileMoved())
        return false;
    Ui().Message(QFileInfo(path_).isFile() ? FileReplacedNothingSavedMessage(path_) : FileGoneNothingSavedMessage(path_),
                 MsgButtons::OK, MsgIcon::None);
    return true;
}

std::optional<TableEditor::TableRead> TableEditor::ReadRecords(db::Error *error)
{
    // What tells the records apart: the rowid, read under a name that no field bears, unless the schema
    // makes the table WITHOUT ROWID; then its primary key (such a table always has one). The fields and
    // whether the table has a rowid come from one reading of the schema, and one that cannot be read
    // (another program holds the file) fails the whole. The engine gives the primary key of a table
    // WITHOUT ROWID as the index under the table's own name, which no index of a table with a rowid can
    // bear.
    const auto fields = connection_->Select(
        QStringLiteral("SELECT name, pk, NOT EXISTS (SELECT 1 FROM pragma_index_info(:table)) "
                       "FROM pragma_table_xinfo(:table) WHERE hidden <> 1 ORDER BY cid"),
        {{QStringLiteral("table"), source_.table}}, error);
    if (!fields)
        return std::nullopt;
    // The file's encoding, in which its texts are compared, and its schema's version, which a compaction
    // that renumbers the rowids changes, as does any other change of the file's structure.
    const auto file = connection_->Select(QStringLiteral("SELECT (SELECT schema_version FROM pragma_schema_version), "
                                                         "(SELECT encoding FROM pragma_encoding)"),
                                          {}, error);
    if (!file)
        return std::nullopt;
    TableRead read;
    if (!file->Empty()) {
        read.identity.schemaVersion = file->At(0).Value(0).toLongLong();
        read.identity.encoding = file->At(0).Value(1).toString();
    }
    QStringList names;
    std::vector<std::pair<qlonglong, int>> key;   // position in the key, field
    for (size_t f = 0; f < fields->Count(); ++f) {
        names << fields->At(f).Value(0).toString();
        if (const qlonglong position = fields->At(f).Value(1).toLongLong(); position > 0)
            key.emplace_back(position, int(f));
    }
    if (!fields->Empty() && fields->At(0).Value(2).toLongLong() != 0) {
        for (const char *name : RowidNames) {
            if (!names.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) {
                read.identity.rowidName = QString::fromLatin1(name);
                break;
            }
        }
    }
    std::sort(key.begin(), key.end());
    for (const auto &k : key)
        read.identity.keyFields.push_back(k.second);
    auto rows = connection_->SelectAsStored(SelectText(source_, read.identity.rowidName), {}, error);
    if (!rows)
        return std::nullopt;
    read.rows = std::move(*rows);
    return read;
}

void TableEditor::Show(TableRead &&read)
{
    const int row = currentRow_;
    model_.Reset(std::move(read.rows), read.identity);
    currentRow_ = -1;
    SetCurrentRow(row < 0 ? 0 : row);
}

bool TableEditor::Reload(db::Error *error)
{
    if (!connection_)
        return false;
    // The schema and the records from one state of the file: another program's change waits for the end.
    if (!connection_->BeginRead(error))
        return false;
    auto read = ReadRecords(error);
    connection_->EndRead();
    if (!read)
        return false;
    Show(std::move(*read));
    return true;
}

void TableEditor::SetCurrentRow(int row)
{
    const int count = model_.rowCount();
    if (count == 0) {
        row = -1;
    } else {
        row = std::max(0, std::min(row, count - 1));
        positionCaption = QStringLiteral("Record: ") + QString::number(row + 1);
    }
    if (row == currentRow_)
        return;
    currentRow_ = row;
    if (currentRowChanged)
        currentRowChanged(row);
}

void TableEditor::Activate()
{
    if (!IsOpen() || model_.rowCount() > 0)
        return;
    SetCurrentRow(model_.AddNewRow());
}

void TableEditor::Add()
{
    if (!IsOpen())
        return;
    int row = model_.EmptyNewRow();
    if (row < 0)
        row = model_.AddNewRow();
    SetCurrentRow(row);
}

bool TableEditor::Update()
{
    if (!IsOpen())
        return false;
    if (!HasUnsavedEdits())
        return true;
    // A value its field cannot hold is refused before anything is written; the database's own checks
    // refuse what gets past this.
    if (const auto [row, column] = model_.FirstMisfit(); row >= 0) {
        ShowDataError(MisfitDescription(row, column));
        return false;
    }
    db::Error error;
    int failedRow = -1;
    // The records are read again inside the transaction, before it commits: the grid then shows what was
    // saved, with the keys the database gave the new records, and a database that another program holds
    // can only make the whole Update give up (nothing saved, the edits kept), never the reading after it.
    // The engine refuses to write to a file that is no longer at its path, and would read the old one.
    std::optional<TableRead> read;
    if (ShowFileMoved())
        return false;
    if (!connection_->Begin(&error)) {
        if (!ShowFileMoved())
            ShowWriteFailure(error, -1);
        return false;
    }
    if (!model_.Write(*connection_, source_.table, &error, &failedRow) || !(read = ReadRecords(&error)) ||
        !connection_->Commit(&error)) {
        connection_->Rollback();
        if (!ShowFileMoved())
            ShowWriteFailure(error, failedRow);
        return false;
    }
    Show(std::move(*read));
    return true;
}

QString TableEditor::MisfitDescription(int row, int column) const
{
    return QStringLiteral("The value '") + model_.Value(row, column).toString() + QStringLiteral("' of the field ") +
           model_.Columns().names.value(column) + QStringLiteral(" in row ") + QString::number(row + 1) +
           QLatin1Char(' ') + MisfitOf(model_.KindOf(column), model_.Value(row, column)) +
           QStringLiteral(". Nothing was saved.");
}

void TableEditor::ShowDataError(const QString &description)
{
    Ui().Message(QStringLiteral("Data error event hit err:") + description, MsgButtons::OK, MsgIcon::None);
}

void TableEditor::ShowWriteFailure(const db::Error &error, int failedRow)
{
    if (IsRecordRefusal(error)) {
        // A deleted record has no row: its description names it.
        Ui().Message(failedRow < 0 ? error.description
                                   : QStringLiteral("Row ") + QString::number(failedRow + 1) + QStringLiteral(": ") +
                                         error.description,
                     MsgButtons::OK, MsgIcon::None);
        return;
    }
    if ((error.code & 0xff) == SQLITE_CONSTRAINT) {
        // A value that the table refuses: the data error message, saying where it stands.
        ShowDataError(failedRow < 0 ? error.description
                                    : QStringLiteral("Row ") + QString::number(failedRow + 1) + QStringLiteral(": ") +
                                          error.description + QStringLiteral(". Nothing was saved."));
        return;
    }
    if (db::IsBusy(error)) {
        Ui().Message(db::BusyMessage(), MsgButtons::OK, MsgIcon::None);
        return;
    }
    Ui().Message(error.description, MsgButtons::OK, MsgIcon::None);
}

void TableEditor::ShowReadFailure(const db::Error &error)
{
    Ui().Message(db::IsBusy(error) ? RecordsNotReadAgainBusyMessage() : error.description, MsgButtons::OK, MsgIcon::None);
}

void TableEditor::Delete()
{
    if (!IsOpen() || currentRow_ < 0)
        return;
    const int row = currentRow_;
    model_.RemoveRow(row);
    currentRow_ = -1;
    SetCurrentRow(row);
}

bool TableEditor::SaveOrDropPendingEdits(bool *saved)
{
    const MsgResult answer =
        Ui().Message(QStringLiteral("The table ") + source_.table +
                         QStringLiteral(" has changes that are not saved yet.\nDo you want to save them?"),
                     MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == MsgResult::Yes) {
        const bool done = Update();
        if (saved)
            *saved = done;
        return done;
    }
    return answer == MsgResult::No;
}

void TableEditor::Refresh()
{
    if (!IsOpen())
        return;
    // Saved, the records have been read again inside the save, and shown.
    bool saved = false;
    if (HasUnsavedEdits() && (!SaveOrDropPendingEdits(&saved) || saved))
        return;
    db::Error error;
    // Another program has replaced the file since it was opened: the records of the file now at the path.
    if (connection_->FileMoved()) {
        if (!QFileInfo(path_).isFile())
            Ui().Message(FileGoneNotReadAgainMessage(path_), MsgButtons::OK, MsgIcon::None);
        else if (!Reopen(&error))
            ShowReadFailure(error);
        return;
    }
    if (!Reload(&error))
        ShowReadFailure(error);
}

bool TableEditor::QueryClose()
{
    if (!IsOpen() || !HasUnsavedEdits())
        return true;
    return SaveOrDropPendingEdits();
}

void TableEditor::Close()
{
    connection_.reset();
}

} // namespace tarv
