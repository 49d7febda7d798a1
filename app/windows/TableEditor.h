#pragma once
// The logic of the table editor window (frmDatabase): one table of a database file as an editable
// grid, on a connection of its own. Edits stay in the editor until "&Update" writes all of them in one
// transaction; a failed write leaves the file as it was and keeps the edits. The window (frmDatabase)
// only shows the editor's model and captions and forwards the user's actions.
//
// The editor knows nothing of the database's tables: its opener names the table and the key fields that
// order its records. The first field of a table is its key, numbered by the database.

#include "Database.h"
#include "RecordMatching.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarv {

// The records an editor shows: every field of the table, in the order of the key fields.
struct TableSource {
    QString table;          // "Feed"
    QStringList orderBy;    // {"DietRecord", "FeedRecord"}
};

// The records of the table with the editor's pending edits: changed values, deleted records and new
// records. Text typed into a cell becomes the value its field holds (number, date, yes/no); text that is
// no such value is kept as typed, and the database refuses it when the edits are written.
class TableEditorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableEditorModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const db::Columns &Columns() const { return columns_; }
    db::FieldKind KindOf(int column) const;
    // The value of a cell as it stands (Null is an invalid QVariant).
    QVariant Value(int row, int column) const;
    // The text a cell shows.
    QString Text(int row, int column) const;
    // A cell as the user types it: the text turned into the value of the cell's field.
    bool SetText(int row, int column, const QString &text);
    // The value a typed text gives a field of that kind (Null for an empty text; the text itself when it
    // is no such value).
    static QVariant ValueOfText(db::FieldKind kind, bool wholeNumber, const QString &text);

    // A new record at the end (not yet in the table).
    int AddNewRow();
    bool IsNewRow(int row) const;
    // A new record with a value typed into it; a new record left empty is only offered.
    bool IsFilledNewRow(int row) const;
    // The row of a new record left empty, or -1.
    int EmptyNewRow() const;
    // Removes the row: a stored record is deleted when the edits are written, a new one is dropped.
    void RemoveRow(int row);
    // Whether anything would be written: changed values, deleted records or filled new records.
    bool HasPendingEdits() const;

    // The first edited cell (row, column) whose value its field cannot hold; (-1, -1) when there is none.
    std::pair<int, int> FirstMisfit() const;

    // Replaces every row with the records read as stored (no edits pending); with identity.rowidName the
    // last column of the rows is the records' rowid.
    void Reset(db::Rows &&rows, const RecordIdentity &identity);
    // Writes the pending edits to the table inside the connection's open transaction; the caller commits or
    // rolls back. A changed or deleted record is written only as it was read, every field as stored (its
    // storage class and bytes), and only that one record (see RecordWriter): under its rowid while the
    // file's structure is as it was read, else under its primary key, else under its rowid only when it
    // alone held and holds its values. One that another program or window has changed or deleted since, or
    // put in its place under the same key, or that cannot be found with certainty, fails the whole. On
    // failure *error tells why and *failedRow the row whose record could not be written (-1 when none, as
    // for a deleted record, which the description then names by its key).
    bool Write(db::Connection &connection, const QString &table, db::Error *error, int *failedRow);

private:
    struct Row {
        QVariantList values;
        RecordAsRead read;   // empty for a new record
        std::vector<bool> changed;
        bool isNew = false;
    };
    bool IsChanged(const Row &row) const;

    db::Columns columns_;
    RecordIdentity identity_;
    std::vector<Row> rows_;
    std::vector<RecordAsRead> deleted_;   // the deleted records as they were read
};

// What Refresh says when another program or window holds the file: the grid keeps what it showed.
inline QString RecordsNotReadAgainBusyMessage()
{
    return QStringLiteral("The database is in use by another program or window; the records were not read again. "
                          "Try again in a moment.");
}

// What opening an editor says when another program or window holds the file: nothing was read.
inline QString RecordsNotReadBusyMessage()
{
    return QStringLiteral("The database is in use by another program or window; the records could not be read. "
                          "Try again in a moment.");
}

// What Update says when the file at the editor's path is not the one it opened (another program renamed,
// deleted or replaced it): a file there now, which Refresh reads, or none.
inline QString FileReplacedNothingSavedMessage(const QString &path)
{
    return QStringLiteral("The database file ") + path +
           QStringLiteral(" has been replaced since the table was opened; nothing was saved. To make your changes in the "
                          "file now at that path, press Refresh, answer No to read its records without your changes, "
                          "and make your changes again.");
}
inline QString FileGoneNothingSavedMessage(const QString &path)
{
    return QStringLiteral("The database file ") + path +
           QStringLiteral(" has been moved or deleted since the table was opened; nothing was saved.");
}
// What Refresh says when no file is at the editor's path any more: the grid keeps what it showed.
inline QString FileGoneNotReadAgainMessage(const QString &path)
{
    return QStringLiteral("The database file ") + path +
           QStringLiteral(" has been moved or deleted since the table was opened; the records were not read again.");
}

class TableEditor {
public:
    TableEditor();
    ~TableEditor();
    TableEditor(const TableEditor &) = delete;
    TableEditor &operator=(const TableEditor &) = delete;

    // Opens the table of the database file on a connection of the editor's own and reads its records.
    // False, and *error says why, when the file cannot be opened or the table cannot be read.
    bool Open(const QString &path, const TableSource &source, db::Error *error = nullptr);
    bool IsOpen() const { return bool(connection_); }

    TableEditorModel &Model() { return model_; }
    const TableEditorModel &Model() const { return model_; }
    const QString &Path() const { return path_; }
    const TableSource &Source() const { return source_; }

    // Captions: the window ("Table name: Feed"), the grid's heading (the database's file name) and the
    // data control's ("Record: 3").
    QString caption = QStringLiteral("Table name: ");
    QString gridCaption = QStringLiteral("Database name");
    QString positionCaption;

    int CurrentRow() const { return currentRow_; }
    // A move of the current record (the grid's cursor or the data control's arrows).
    void SetCurrentRow(int row);
    void MoveFirst() { SetCurrentRow(0); }
    void MovePrevious() { SetCurrentRow(currentRow_ - 1); }
    void MoveNext() { SetCurrentRow(currentRow_ + 1); }
    void MoveLast() { SetCurrentRow(model_.rowCount() - 1); }

    // The window became the active one: a table without records offers one new, empty record (once).
    void Activate();
    // "&Add": the new record below the last one becomes the current record.
    void Add();
    // "&Update": writes every pending edit in one transaction; a failure is shown and keeps the edits.
    bool Update();
    // "&Delete": removes the current record; the next one (or the new last one) becomes current.
    void Delete();
    // "&Refresh": reads the records again; pending edits are saved or dropped as the user says. When the
    // file at the path has been replaced since the table was opened, the records of the file now there.
    void Refresh();
    // The window is to close: with pending edits, asks whether to save them first. False keeps it open.
    bool QueryClose();
    // Lets go of the connection and the records (the window closes).
    void Close();

    bool HasUnsavedEdits() const { return model_.HasPendingEdits(); }

    // Set by the window: closes it when the program lets go of the file (see db::ReleaseConnections).
    std::function<void()> closeWindow;
    // Set by the window: the current record moved.
    std::function<void(int row)> currentRowChanged;

private:
    // The table's fields and records as stored, with what tells them apart, read from one state of the file
    // (inside a transaction of the caller's); nullopt and *error when they cannot be read.
    struct TableRead {
        db::Rows rows;
        RecordIdentity identity;
    };
    std::optional<TableRead> ReadRecords(db::Error *error);
    // Shows the records read, keeping the current row where it can.
    void Show(TableRead &&read);
    bool Reload(db::Error *error);
    // Reads the file now at the path on a connection of its own, in place of the one the editor opened;
    // on failure the editor keeps its connection and records.
    bool Reopen(db::Error *error);
    // Enters the connection as the window's (see db::Connection::SetHolder).
    void Hold();
    // When the file at the path is no longer the one opened: says so (the write failed and nothing was
    // saved) and returns true.
    bool ShowFileMoved() const;
    // Asks whether to save pending edits; false when the user cancels or saving failed. *saved tells
    // whether they were saved.
    bool SaveOrDropPendingEdits(bool *saved = nullptr);
    void ShowWriteFailure(const db::Error &error, int failedRow);
    // A failed reading of the records (Refresh); a database held by another connection gets
    // RecordsNotReadAgainBusyMessage().
    static void ShowReadFailure(const db::Error &error);
    static void ShowDataError(const QString &description);
    QString MisfitDescription(int row, int column) const;

    QString path_;
    TableSource source_;
    std::unique_ptr<db::Connection> connection_;
    TableEditorModel model_;
    int currentRow_ = -1;
};

} // namespace tarv
