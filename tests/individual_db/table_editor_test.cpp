// The table editors of the database tab on real database files: offering a new record, adding,
// deleting, writing every edit in one transaction, the closing question, the tables that the buttons
// open, and editors that stay open while other connections write.

#include "ScriptedUi.h"
#include "ShortLockWait.h"
#include "TestApplication.h"
#include "support_TabDatabase.h"

#include "individual_db/DatabaseFiles.h"
#include "individual_db/DatabaseTabCommands.h"
#include "windows/DatabaseTableEditor.h"
#include "scenario/DatabaseTab.h"
#include "scenario/GrowController.h"
#include "windows/TableEditor.h"

#include <QDir>
#include <QFile>
#include <QSqlQueryModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace tarv;
using namespace tarv::test;
using namespace tarv::test::tab;

namespace {

// Each test gets a temporary folder with a fresh fixture file, so nothing carries over between
// tests. The ui object takes the place of the message boxes: what the program says collects in
// prompts, and replies are taken from answers, which a test fills before the step that asks. The
// editors are locals of the tests, so they are closed before the folder is removed with the
// fixture object.
struct TableEditorTest : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    ScriptedUi ui;

    void SetUp() override
    {
        EnsureCoreApplication();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
        // path that does not exist.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("pens.mdb"));
        // This is the fixture with pens 1 and 2, whose record numbers and PenID agree. The texts
        // that Dump is expected to give below, such as "1|1|North|<null>|40|<null>|<null>", follow
        // from its rows.
        MakeFixtureDatabase(path);
    }

    // The editor is returned even when its table could not be read; that failure is recorded here.
    // A test that only checks the pointer has therefore not checked that the records are there.
    std::unique_ptr<TableEditor> Open(EditorTable table)
    {
        auto editor = std::make_unique<TableEditor>();
        db::Error error;
        EXPECT_TRUE(editor->Open(path, SourceOf(table), &error)) << error.description.toStdString();
        return editor;
    }

    // Columns are looked up by field name, so the tests do not depend on where a field stands in
    // the grid.
    static int Column(const TableEditor &e, const char *name) { return e.Model().Columns().IndexOf(QString::fromLatin1(name)); }
    static QString Text(const TableEditor &e, int row, const char *name) { return e.Model().Text(row, Column(e, name)); }
    // Puts text in a cell as pending input; the file is not touched before Update. Text that
    // cannot become a value of the field is taken too ("heavy" for a weight, for instance),
    // because the values are judged when they are saved. The assertion ends only this helper, not
    // the test that calls it.
    static void Type(TableEditor &e, int row, const char *name, const QString &text)
    {
        ASSERT_TRUE(e.Model().SetText(row, Column(e, name), text)) << name;
    }
};

// One editor is led through three states: an emptied table, a table with an offered but empty
// record, and a table with a saved record. The offered row must be usable for input and yet count
// as nothing while it is empty.
TEST_F(TableEditorTest, AnEmptyTableOffersOneNewRecordOnce)
{
    auto editor = Open(EditorTable::Owner);
    ASSERT_TRUE(editor);
    // The fixture's only owner goes; an empty table is left.
    editor->Delete();
    // Delete takes the row out of the grid only. The table in the file is empty after this Update,
    // which the count of 0 further down relies on.
    ASSERT_TRUE(editor->Update());
    ASSERT_EQ(editor->Model().rowCount(), 0);
    ASSERT_EQ(editor->Model().columnCount(), 5);

    // A window can be activated many times while it is open. Only the first activation may add a
    // row; the next two must find the empty one that is already there.
    for (int activation = 0; activation < 3; ++activation)
        editor->Activate();
    EXPECT_EQ(editor->Model().rowCount(), 1);
    EXPECT_TRUE(editor->Model().IsNewRow(0));
    // Rows count from 0, so the cursor stands on the offered record.
    EXPECT_EQ(editor->CurrentRow(), 0);
    // An offered record left empty is nothing to save: no question, nothing written.
    EXPECT_FALSE(editor->HasUnsavedEdits());
    // Were the empty record taken for an edit, this call would ask a question, and it would show
    // up in the prompts checked below.
    EXPECT_TRUE(editor->QueryClose());
    EXPECT_TRUE(editor->Update());
    EXPECT_EQ(CountOf(path, QStringLiteral("Owner")), 0);
    EXPECT_TRUE(ui.prompts.isEmpty());

    // Filled in, it is written; the table then holds a record and activation adds nothing.
    Type(*editor, 0, "OwnerName", QStringLiteral("River Farm"));
    ASSERT_TRUE(editor->Update());
    // With a saved record in the table, activation has no reason to offer another one, so the row
    // count stays at 1.
    editor->Activate();
    EXPECT_EQ(editor->Model().rowCount(), 1);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT OwnerName FROM Owner")).toString(), QStringLiteral("River Farm"));
}

// The captions follow from the table and the path, and the position caption follows the cursor
// without a separate refresh.
TEST_F(TableEditorTest, CaptionsNameTheTableAndTheFile)
{
    auto editor = Open(EditorTable::Marbling);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->caption, QStringLiteral("Table name: Marbling"));
    // The path in its own case, shortened to its first three characters and the file name.
    EXPECT_EQ(editor->gridCaption, path.left(3) + QStringLiteral("...pens.mdb"));
    EXPECT_EQ(editor->positionCaption, QStringLiteral("Record: 1"));
    editor->MoveLast();
    // The caption counts records from 1 while rows count from 0, so on the last row its number
    // equals the row count.
    EXPECT_EQ(editor->positionCaption, QStringLiteral("Record: ") + QString::number(editor->Model().rowCount()));
}

// Covers the life of an added record: an empty row below the fixture's two pens, then typed
// values, then a stored record with a key. Nothing is in the file until Update.
TEST_F(TableEditorTest, AddPutsTheCursorOnTheNewRecordBelowTheLast)
{
    auto editor = Open(EditorTable::Pen);
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->Model().rowCount(), FixturePens);
    editor->Add();
    EXPECT_EQ(editor->Model().rowCount(), FixturePens + 1);
    // With two pens in rows 0 and 1 the new record is row 2, which the caption shows as "Record:
    // 3".
    EXPECT_EQ(editor->CurrentRow(), FixturePens);
    EXPECT_TRUE(editor->Model().IsNewRow(FixturePens));
    EXPECT_EQ(editor->positionCaption, QStringLiteral("Record: 3"));
    // A second press stays on the same empty record.
    editor->Add();
    // The count would be 4 if the second press had made another empty record.
    EXPECT_EQ(editor->Model().rowCount(), FixturePens + 1);

    Type(*editor, FixturePens, "PenName", QStringLiteral("East"));
    Type(*editor, FixturePens, "Capacity", QStringLiteral("25"));
    ASSERT_TRUE(editor->Update());
    // The key 3 was not typed; it is assigned when the record is stored. Fields left empty are
    // stored as Null, not as empty text or 0, which is why PenID shows "<null>".
    EXPECT_EQ(Dump(path, QStringLiteral("Pen")).last(), QStringLiteral("3|<null>|East|<null>|25|<null>|<null>"));
    EXPECT_FALSE(editor->Model().IsNewRow(FixturePens));
    // After the save the grid has to show the key that the record received. A later edit or
    // deletion of this row needs it to find the record.
    EXPECT_EQ(Text(*editor, FixturePens, "PenRecord"), QStringLiteral("3"));
}

// Deleting moves the cursor, and the two ends need care: after the last row there is no row below
// to move to, and after the only row there is none at all.
TEST_F(TableEditorTest, DeletingTheLastAndTheOnlyRecord)
{
    auto editor = Open(EditorTable::Pen);
    ASSERT_TRUE(editor);
    editor->MoveLast();
    editor->Delete();
    // The cursor stood on row 1, the last. With no following record it goes up to row 0, and the
    // caption goes with it.
    EXPECT_EQ(editor->CurrentRow(), 0);
    EXPECT_EQ(editor->positionCaption, QStringLiteral("Record: 1"));
    EXPECT_EQ(CountOf(path, QStringLiteral("Pen")), FixturePens);   // written by Update only
    ASSERT_TRUE(editor->Update());
    EXPECT_EQ(Dump(path, QStringLiteral("Pen")), QStringList{QStringLiteral("1|1|North|<null>|40|<null>|<null>")});

    editor->Delete();
    EXPECT_EQ(editor->Model().rowCount(), 0);
    // -1 stands for no current record, the only possible answer in a grid without rows.
    EXPECT_EQ(editor->CurrentRow(), -1);
    ASSERT_TRUE(editor->Update());
    EXPECT_EQ(CountOf(path, QStringLiteral("Pen")), 0);
    EXPECT_TRUE(ui.prompts.isEmpty());
}

// Row 1 holds animal A2. When it goes, B1 moves up into row 1, so the cursor keeps its row number
// and shows the next record.
TEST_F(TableEditorTest, DeletingInTheMiddleMakesTheNextRecordCurrent)
{
    auto editor = Open(EditorTable::Animal);
    ASSERT_TRUE(editor);
    editor->SetCurrentRow(1);
    editor->Delete();
    EXPECT_EQ(editor->CurrentRow(), 1);
    EXPECT_EQ(Text(*editor, 1, "AnimalID"), QStringLiteral("B1"));
}

// Mixes a deletion, an edit, a new record and one bad value in a single batch. The good changes
// must not reach the file without the bad one, and the user must not lose them either; once the
// value is corrected the same batch goes through.
TEST_F(TableEditorTest, ABadValueAmongSeveralEditsWritesNothingAndKeepsTheEdits)
{
    const struct {
        EditorTable table;
        const char *field;
        const char *bad;
        const char *said;
    } cases[] = {
        {EditorTable::Animal, "iBW", "heavy", "is not a number"},
        {EditorTable::Animal, "iDate", "31/31/2024", "is not a date"},
        {EditorTable::Animal, "Metric", "maybe", "is not Yes or No"},
        {EditorTable::Pen, "Capacity", "2.5", ""},   // a whole-number field
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        ui.prompts.clear();
        // The table name comes from the same source description that the editor is opened with, so
        // the dump and the editor look at the same table.
        const QString table = SourceOf(c.table).table;
        const QStringList before = Dump(path, table);
        auto editor = Open(c.table);
        ASSERT_TRUE(editor);
        // A plain text field of the table at hand carries the harmless edits, so that the value
        // typed into the field under test is the only one that can be refused.
        const int text = c.table == EditorTable::Animal ? Column(*editor, "AnimalID") : Column(*editor, "PenName");
        // This edit is on a record that is deleted right after it. The batch must treat that
        // record as deleted, not as edited.
        editor->Model().SetText(0, text, QStringLiteral("first"));
        editor->Delete();   // the first record goes, the second moves up
        editor->Model().SetText(0, text, QStringLiteral("second"));
        editor->Add();
        // Add has put the cursor on the new row, so the current row is the one to fill.
        editor->Model().SetText(editor->CurrentRow(), text, QStringLiteral("new"));
        // The bad value goes into row 0, which since the deletion is the second record of the
        // table.
        Type(*editor, 0, c.field, QString::fromLatin1(c.bad));

        EXPECT_FALSE(editor->Update());
        // The dump is equal only when the deletion, the edit and the new record were all held back
        // together with the bad value.
        EXPECT_EQ(Dump(path, table), before);
        // One refusal gives one message, however many changes were pending.
        ASSERT_EQ(ui.prompts.size(), 1);
        EXPECT_TRUE(ui.prompts[0].text.startsWith(QStringLiteral("Data error event hit err:"))) << ui.prompts[0].text.toStdString();
        EXPECT_TRUE(ui.prompts[0].text.contains(QString::fromLatin1(c.said))) << ui.prompts[0].text.toStdString();
        EXPECT_EQ(ui.prompts[0].buttons, MsgButtons::OK);
        // The edits are all still there, and a corrected value lets the whole batch through.
        EXPECT_TRUE(editor->HasUnsavedEdits());
        // The text stays in the cell exactly as it was typed, so the user can see and correct it.
        EXPECT_EQ(editor->Model().Text(0, Column(*editor, c.field)), QString::fromLatin1(c.bad));
        EXPECT_EQ(editor->Model().Text(0, text), QStringLiteral("second"));
        // An empty text becomes Null, which these fields accept.
        Type(*editor, 0, c.field, QString());
        EXPECT_TRUE(editor->Update());
        // One record was deleted and one added, so the count is what it was: 4 - 1 + 1 for the
        // animals, 2 - 1 + 1 for the pens.
        EXPECT_EQ(CountOf(path, table), before.size());
        EXPECT_FALSE(editor->HasUnsavedEdits());
        // Back to the fixture for the next case.
        editor.reset();
        QFile::remove(path);
        MakeFixtureDatabase(path);
    }
}

// Saving must notice that an edited record has gone. An UPDATE that matches no row is no error for
// SQLite, so a lost edit would go unnoticed unless the editor checks for it.
TEST_F(TableEditorTest, AnUpdateOfARecordThatIsGoneSaysSoAndKeepsTheEdit)
{
    // Another connection takes the edited record away behind the editor's back: deleted, or the whole
    // content replaced by that of a new, empty database.
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    // The empty database is made once and serves as the source of the replacement.
    ASSERT_TRUE(CreateDatabaseFromTemplate(empty));
    const struct {
        const char *how;
        std::function<void(db::Connection &)> takeAway;
    } cases[] = {
        {"deleted", [](db::Connection &c) { ASSERT_TRUE(c.Execute(QStringLiteral("DELETE FROM Pen WHERE PenRecord = 1"))); }},
        {"replaced", [&](db::Connection &c) {
             // The source is opened read-only, so giving its content away cannot change it. The
             // path of the edited file stays the same; only what it holds is exchanged.
             auto from = db::Connection::Open(empty, nullptr, db::Connection::Access::ReadOnly);
             ASSERT_TRUE(from && c.ReplaceContent(*from));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ui.prompts.clear();
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        // A change to the record that stays goes with it: the batch is written whole or not at all.
        Type(*editor, 1, "PenName", QStringLiteral("kept too"));
        // Row 0 is the record that will be gone. In the deleted case row 1 still exists and its
        // edit could be written, which would break the rule that the batch is saved whole.
        Type(*editor, 0, "PenName", QStringLiteral("my edit"));
        {
            auto other = db::Connection::Open(path);
            ASSERT_TRUE(other);
            // The change is made through a connection that closes at the end of this block, so it
            // is finished before the editor saves.
            c.takeAway(*other);
        }
        // Taken after the other program's change. The comparison below then shows what the editor
        // wrote and leaves out what the other program did.
        const QStringList before = Dump(path, QStringLiteral("Pen"));

        EXPECT_FALSE(editor->Update());
        ASSERT_EQ(ui.prompts.size(), 1);
        // After the replacement both edited records are missing, yet the expected text names just
        // the first: the save stops at the first record it cannot find.
        EXPECT_EQ(ui.prompts[0].text, QStringLiteral("Row 1: the record is no longer in the database; another program "
                                                     "or window has deleted or replaced it. Nothing was saved."));
        EXPECT_EQ(Dump(path, QStringLiteral("Pen")), before);
        EXPECT_TRUE(editor->HasUnsavedEdits());
        EXPECT_EQ(Text(*editor, 0, "PenName"), QStringLiteral("my edit"));
        EXPECT_EQ(Text(*editor, 1, "PenName"), QStringLiteral("kept too"));
        editor.reset();
        QFile::remove(path);
        MakeFixtureDatabase(path);
    }
}

// Finding a record by its key alone is not enough, because the key may by now belong to a
// different record or to one with other values. Each way of interfering is tried against an edit
// and against a deletion; a change to another record must not get in the way.
TEST_F(TableEditorTest, AnUpdateOrADeleteTouchesOnlyTheRecordAsItWasRead)
{
    // Another program works on the file while the editor shows the pens as read: it puts a new database
    // in its place (whose keys start again) and adds a pen, which gets the key of the editor's first
    // record; or it changes that record, or deletes it; or it changes another record.
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    ASSERT_TRUE(CreateDatabaseFromTemplate(empty));
    // Turns an SQL text into an action on a connection. The lambda keeps just the pointer, which
    // is enough here because the texts passed in are string literals that live as long as the
    // program.
    auto execute = [](const char *sql) {
        return [sql](db::Connection &c) { ASSERT_TRUE(c.Execute(QString::fromLatin1(sql))) << sql; };
    };
    // Shows all pens as one line, so a single comparison covers every record and a failure prints
    // the whole table.
    auto pens = [&] { return Dump(path, QStringLiteral("Pen")).join(QLatin1Char(' ')).toStdString(); };
    const QString changed = QStringLiteral("the record has been changed since it was read; another program or window "
                                           "has changed or replaced it. Nothing was saved.");
    const QString gone = QStringLiteral("the record is no longer in the database; another program or window has "
                                        "deleted or replaced it. Nothing was saved.");
    // An empty said marks the case in which the save succeeds. The other cases give the reason the
    // message must state after the words that name the record.
    const struct {
        const char *how;
        std::function<void(db::Connection &)> act;
        QString said;   // empty: the editor's own edit is written
        // Run before the editor opens, so that it reads this content rather than the fixture's.
        // The case that uses it needs a text with the byte FC, which the other program later
        // replaces by FF; both are shown as the same replacement character.
        const char *stored = nullptr;   // what the record holds before the editor reads it, when not the fixture's
    } others[] = {
        {"a new database and a pen added",
         [&](db::Connection &c) {
             auto from = db::Connection::Open(empty, nullptr, db::Connection::Access::ReadOnly);
             ASSERT_TRUE(from && c.ReplaceContent(*from));
             // Keys start again in the new content, so this pen gets PenRecord 1, the key of the
             // record the editor has read. An update by key alone would put "my edit" on a pen the
             // user has not seen.
             ASSERT_TRUE(c.Execute(QStringLiteral("INSERT INTO Pen (PenID, PenName, Capacity) VALUES (9, 'Theirs', 12)")));
         },
         changed},
        {"a field changed", execute("UPDATE Pen SET Capacity = 41 WHERE PenRecord = 1"), changed},
        {"an empty field filled", execute("UPDATE Pen SET Location = 'Hill' WHERE PenRecord = 1"), changed},
        {"deleted", execute("DELETE FROM Pen WHERE PenRecord = 1"), gone},
        {"another record changed", execute("UPDATE Pen SET PenName = 'Theirs' WHERE PenRecord = 2"), {}},
        // Two texts in Latin-1 bytes that show alike ("M\ufffdller").
        {"a text rewritten in other bytes that show the same",
         execute("UPDATE Pen SET Location = CAST(X'4DFF6C6C6572' AS TEXT) WHERE PenRecord = 1"), changed,
         "UPDATE Pen SET Location = CAST(X'4DFC6C6C6572' AS TEXT) WHERE PenRecord = 1"},
    };
    // Deleting needs the same care as editing: a deletion by key alone would remove the other
    // program's pen or its newer values.
    for (const bool deleting : {false, true}) {
        for (const auto &o : others) {
            SCOPED_TRACE(std::string(deleting ? "Delete, " : "Update, ") + o.how);
            ui.prompts.clear();
            // The connection is a temporary that closes at the end of the statement, before the
            // editor opens the file.
            if (o.stored)
                execute(o.stored)(*Connect(path));
            auto editor = Open(EditorTable::Pen);
            ASSERT_TRUE(editor);
            if (deleting)
                editor->Delete();   // the first record, the current one
            else
                Type(*editor, 0, "PenName", QStringLiteral("my edit"));
            {
                // The other program acts after the edit was typed and before it is saved, the span
                // in which the editor holds no more than its memory of the record.
                auto other = db::Connection::Open(path);
                ASSERT_TRUE(other);
                o.act(*other);
            }
            // Includes the other program's change, so an equal result after the refusal means that
            // the editor added nothing of its own.
            const std::string before = pens();

            if (o.said.isEmpty()) {
                EXPECT_TRUE(editor->Update());
                EXPECT_TRUE(ui.prompts.isEmpty());
                EXPECT_FALSE(editor->HasUnsavedEdits());
                const QString theirs = QStringLiteral("2|2|Theirs|<null>|30|<null>|<null>");
                // The other program renamed pen 2 and the user worked on pen 1, so both changes
                // must be in the file. A save that wrote back every record as it was read would
                // undo "Theirs".
                const QStringList after = deleting ? QStringList{theirs}
                                                   : QStringList{QStringLiteral("1|1|my edit|<null>|40|<null>|<null>"), theirs};
                EXPECT_EQ(pens(), after.join(QLatin1Char(' ')).toStdString());
            } else {
                EXPECT_FALSE(editor->Update());
                EXPECT_EQ(ui.prompts.size(), 1);
                // EXPECT does not stop the test on a wrong prompt count, so the text is read only
                // when there is a prompt. An edited record is named by its row, a deleted one by
                // its key, since it no longer has a row.
                EXPECT_EQ(ui.prompts.isEmpty() ? QString() : ui.prompts[0].text,
                          (deleting ? QStringLiteral("Deleted record (PenRecord 1): ") : QStringLiteral("Row 1: ")) + o.said);
                EXPECT_EQ(pens(), before);
                // The edit stays as it was made.
                EXPECT_TRUE(editor->HasUnsavedEdits());
                if (deleting) {
                    // A refused deletion stays pending: the record is still in the file but not in
                    // the grid, where pen 2 now stands in row 0.
                    EXPECT_EQ(editor->Model().rowCount(), FixturePens - 1);
                    EXPECT_EQ(Text(*editor, 0, "PenRecord"), QStringLiteral("2"));
                } else {
                    EXPECT_EQ(Text(*editor, 0, "PenName"), QStringLiteral("my edit"));
                }
            }
            editor.reset();
            QFile::remove(path);
            MakeFixtureDatabase(path);
        }
    }
}

// To check that a record is as it was read, its values are compared with the stored ones. Values
// that change on the way through a QString or a short number would make an untouched record look
// changed, and it could then be neither edited nor deleted.
TEST_F(TableEditorTest, ARecordAsReadIsFoundWhateverItsFieldsHold)
{
    // Values that a record read and compared again must find as they are: an empty text (not Null), an
    // empty blob, a number that no short text gives back, a whole number past a double's precision; and
    // texts that another program wrote in Latin-1, which are no UTF-8 ("M\xfcller", "\xe9t\xe9").
    {
        auto c = db::Connection::Open(path);
        // 9007199254740993 is 2^53 + 1, which as a double would become 9007199254740992. The sum
        // 0.1 + 0.2 is 0.30000000000000004, not 0.3. The empty blob sits in a text column, so its
        // type has to be kept as well as its length.
        ASSERT_TRUE(c && c->Execute(QStringLiteral("UPDATE Pen SET Location = '', PenName = zeroblob(0), "
                                                   "TotalFeedFed = 0.1 + 0.2, TotalFeedFedCost = 1e-310, "
                                                   "PenID = 9007199254740993 WHERE PenRecord = 1; "
                                                   "UPDATE Pen SET PenName = CAST(X'4DFC6C6C6572' AS TEXT), "
                                                   "Location = CAST(X'E974E9' AS TEXT) WHERE PenRecord = 2")));
    }
    // The byte FC cannot stand alone in UTF-8, so it shows as U+FFFD. The grid text is thus no
    // copy of what is stored.
    const QString latin1Shown = QStringLiteral("M\uFFFDller");
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "Delete" : "Update");
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        EXPECT_EQ(Text(*editor, 1, "PenName"), latin1Shown);
        if (deleting) {
            // After the first deletion the second pen moves into the current row, so calling
            // Delete again removes that one.
            editor->Delete();
            editor->Delete();
        } else {
            // Both odd records get an ordinary edit in a field that is not odd, so a refusal could
            // only come from comparing the other fields.
            Type(*editor, 0, "Capacity", QStringLiteral("41"));
            Type(*editor, 1, "Capacity", QStringLiteral("41"));
            // Typing the text as it shows leaves the field as stored.
            Type(*editor, 1, "PenName", latin1Shown);
        }
        // Were the shown text written back for PenName, the stored byte FC would be lost; the hex
        // check below would reveal it.
        EXPECT_TRUE(editor->Update());
        EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
        // Two pens with Capacity 41 mean that both edits arrived; after the deletions no pen is
        // left to count.
        EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Pen WHERE Capacity = 41")).toInt(), deleting ? 0 : 2);
        EXPECT_EQ(CountOf(path, QStringLiteral("Pen")), deleting ? 0 : FixturePens);
        EXPECT_FALSE(editor->HasUnsavedEdits());
        // The remaining checks need the records, which are gone in the deletion round.
        if (deleting)
            continue;
        // The fields not edited keep their bytes, and an edit of the record read so is found again.
        EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT typeof(PenName) || ' ' || hex(PenName) || ' ' || typeof(Location) "
                                               "|| ' ' || hex(Location) FROM Pen WHERE PenRecord = 2"))
                      .toString(),
                  QStringLiteral("text 4DFC6C6C6572 text E974E9"));
        // A second edit on the same editor: it has to compare with the record as its own first
        // save left it, Capacity 41 included, or it would refuse its own change.
        Type(*editor, 1, "Location", QStringLiteral("Hill"));
        EXPECT_TRUE(editor->Update());
        EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
        // Location was edited and now holds plain text; PenName was not, and keeps its Latin-1
        // bytes through both saves.
        EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT hex(PenName) || ' ' || Location FROM Pen WHERE PenRecord = 2")).toString(),
                  QStringLiteral("4DFC6C6C6572 Hill"));
    }
}

// Each text is tried under three actions, because comparing, writing one field and deleting depend
// on the stored bytes in different ways. After each action, the fields that were not edited must
// hold the same bytes in the file's encoding.
TEST_F(TableEditorTest, ATextThatNoQStringGivesBackIsKeptInTheFilesOwnEncoding)
{
    // Texts that another program stored so that read into a QString and written back they would differ:
    // UTF-8 that begins with a byte order mark; in files stored as UTF-16 (which the program opens too)
    // a byte order mark, and lone surrogates at the end, before a letter, and a low one alone. Each is in
    // PenName and Location of the first pen; the editor changes the record, changes one of the two
    // fields, and deletes the record.
    const struct {
        const char *how;
        const char *encoding;
        // Byte order depends on the encoding: the letter N is 4E00 in UTF-16le and 004E in
        // UTF-16be. The high surrogate D83D is likewise stored as 3DD8 in the first and as D83D in
        // the second.
        const char *stored;   // the text's bytes in the file's encoding
        QString shown;
    } cases[] = {
        {"UTF-8, a byte order mark", "UTF-8", "EFBBBF4E6F727468", QStringLiteral("North")},
        {"UTF-16le, a byte order mark", "UTF-16le", "FFFE4E00", QStringLiteral("\uFEFFN")},
        {"UTF-16le, a high surrogate at the end", "UTF-16le", "4E003DD8", QStringLiteral("N\uFFFD")},
        {"UTF-16le, a high surrogate before a letter", "UTF-16le", "3DD84E00", QStringLiteral("\uFFFDN")},
        {"UTF-16le, a low surrogate alone", "UTF-16le", "00DC", QStringLiteral("\uFFFD")},
        {"UTF-16be, a high surrogate before a letter", "UTF-16be", "D83D004E", QStringLiteral("\uFFFDN")},
    };
    // The cast to a blob lets hex show the bytes in the file's own encoding; hex of the text
    // itself would give them converted to UTF-8. arg fills in the field name at each place marked
    // %1.
    auto stored = [&](const char *field) {
        return ValueOf(path, QStringLiteral("SELECT typeof(%1) || ' ' || hex(CAST(%1 AS BLOB)) FROM Pen WHERE PenRecord = 1")
                                 .arg(QString::fromLatin1(field)))
            .toString();
    };
    for (const auto &c : cases) {
        for (const char *action : {"Update", "Update of the field", "Delete"}) {
            SCOPED_TRACE(std::string(c.how) + ", " + action);
            ui.prompts.clear();
            // The fixture is already UTF-8, and the encoding of an SQLite database can only be
            // chosen before it has content. Each run therefore starts from a new file.
            QFile::remove(path);
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));   // an empty file is an empty database
            }
            {
                auto other = Connect(path);
                ASSERT_TRUE(other);
                const QString text = QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(c.stored));
                db::Error error;
                ASSERT_TRUE(other->Execute(QStringLiteral("PRAGMA encoding = '%1'").arg(QString::fromLatin1(c.encoding)), {}, &error))
                    << error.description.toStdString();
                // The same odd text goes into both fields. One can then be edited while the other
                // shows whether an untouched field keeps its bytes. The second pen is ordinary and
                // must survive the deletion of the first.
                ASSERT_TRUE(other->Execute(QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER PRIMARY KEY, PenName TEXT, "
                                                          "Location TEXT, Capacity INTEGER); "
                                                          "INSERT INTO Pen VALUES (1, %1, %1, 40), (2, 'South', NULL, 30)")
                                               .arg(text),
                                           {}, &error))
                    << error.description.toStdString();
                ASSERT_EQ(ValueOf(path, QStringLiteral("PRAGMA encoding")).toString(), QString::fromLatin1(c.encoding));
            }
            const QString asStored = QStringLiteral("text ") + QString::fromLatin1(c.stored);
            // Checks the starting point too: the cast must have stored exactly the bytes given, as
            // text.
            ASSERT_EQ(stored("PenName"), asStored);
            auto editor = Open(EditorTable::Pen);
            ASSERT_TRUE(editor);
            // What the grid shows differs from what is stored: the byte order mark of the UTF-8
            // text does not show, and a lone surrogate shows as U+FFFD.
            EXPECT_EQ(Text(*editor, 0, "PenName"), c.shown);
            if (action == std::string("Delete")) {
                editor->Delete();
            } else if (action == std::string("Update")) {
                Type(*editor, 0, "Capacity", QStringLiteral("41"));
                // Typing the text as it shows leaves the field as stored.
                Type(*editor, 0, "PenName", c.shown);
            } else {
                // The field edited here holds an odd text itself. The record must be found by its
                // old bytes and then take the new, plain value.
                Type(*editor, 0, "Location", QStringLiteral("Hill"));
            }
            EXPECT_TRUE(editor->Update());
            EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
            EXPECT_FALSE(editor->HasUnsavedEdits());
            if (action == std::string("Delete")) {
                // Only the ordinary pen remains. Its missing Location shows as "<null>".
                EXPECT_EQ(Dump(path, QStringLiteral("Pen")), QStringList{QStringLiteral("2|South|<null>|30")});
                continue;
            }
            // The fields not edited keep what was stored, and the record read again is found again.
            EXPECT_EQ(stored("PenName"), asStored);
            if (action == std::string("Update")) {
                EXPECT_EQ(stored("Location"), asStored);
            } else {
                EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT Location FROM Pen WHERE PenRecord = 1")).toString(),
                          QStringLiteral("Hill"));
            }
            // Capacity changes only under the first action; in the run that edits Location it must
            // still be 40.
            EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT Capacity FROM Pen WHERE PenRecord = 1")).toInt(),
                      action == std::string("Update") ? 41 : 40);
            // One more edit after the save: the values the editor keeps for comparison must again
            // be the stored ones, or this update would be refused.
            Type(*editor, 0, "Capacity", QStringLiteral("42"));
            EXPECT_TRUE(editor->Update());
            EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
            EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT Capacity FROM Pen WHERE PenRecord = 1")).toInt(), 42);
            EXPECT_EQ(stored("PenName"), asStored);
        }
    }
}

// Another program that reads the file while the editor writes, and the moment the editor's commit is
// through (its wait for the reader has ended) takes the file for itself, so that any reading of the
// editor after its commit gives up.
class TakesTheFileRightAfterTheCommit final : public db::LockWait {
public:
    // The open read holds up the editor's commit, so the editor has to wait, and the waiting is
    // what calls this object. The handler installed before is kept for the destructor; the open
    // read is started first, before this object becomes the handler.
    explicit TakesTheFileRightAfterTheCommit(const QString &path) : path_(path)
    {
        reader_ = Connect(path);
        EXPECT_TRUE(reader_ && reader_->BeginRead());
        previous_ = db::SetLockWait(this);
    }
    // Puts the earlier handler back, so that later waits do not call an object that is gone.
    ~TakesTheFileRightAfterTheCommit() override { db::SetLockWait(previous_); }
    TakesTheFileRightAfterTheCommit(const TakesTheFileRightAfterTheCommit &) = delete;
    TakesTheFileRightAfterTheCommit &operator=(const TakesTheFileRightAfterTheCommit &) = delete;

    // The commit waits for the reader: it lets go.
    bool Wait(int waitedMs) override
    {
        // Only the first wait finds a reader to let go. Ending the read before closing the
        // connection frees the file for the commit.
        if (reader_) {
            reader_->EndRead();
            reader_.reset();
        }
        // Waiting goes on for up to 200 ms. That is plenty for the commit once the reader is gone,
        // and it makes a later reading, which meets the exclusive hold, give up soon instead of
        // delaying the test.
        return waitedMs < 200;
    }
    void Ended() override
    {
        // While the reader is still there, the wait that ended was not the commit's. Once holder
        // is set, the file has been taken, so a later wait that ends must not take it again.
        if (reader_ || holder)
            return;
        holder = Connect(path_);
        // An exclusive transaction keeps the editor from reading until Release closes the
        // connection. It is never committed and writes nothing.
        EXPECT_TRUE(holder && holder->Execute(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    // Lets the file go.
    void Release() { holder.reset(); }

    // Open to the tests, which check it to be sure that the file was in fact taken; otherwise they
    // could pass without the situation ever arising.
    std::unique_ptr<db::Connection> holder;

private:
    QString path_;
    std::unique_ptr<db::Connection> reader_;
    db::LockWait *previous_ = nullptr;
};

// After the commit the changes are stored, whatever happens next. If a failed reading afterwards
// made Update report a failure, the user would press it again and the new record would be stored
// twice.
TEST_F(TableEditorTest, AnUpdateThatAnotherProgramCatchesRightAfterItsCommitIsSavedOnceAndShown)
{
    const struct {
        const char *how;
        // Tells whether row 0 is edited as well, so that an update and an insert share the batch.
        bool editFirst;   // and a new record
    } cases[] = {{"a new record", false}, {"an edit and a new record", true}};
    auto pens = [&] { return Dump(path, QStringLiteral("Pen")).join(QLatin1Char(' ')).toStdString(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ui.prompts.clear();
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        if (c.editFirst)
            Type(*editor, 0, "PenName", QStringLiteral("my edit"));
        editor->Add();
        Type(*editor, FixturePens, "PenName", QStringLiteral("East"));
        // The expected file content, in key order. The new pen gets key 3, and the fields that
        // were not filled in are Null.
        const QStringList saved = {
            c.editFirst ? QStringLiteral("1|1|my edit|<null>|40|<null>|<null>") : QStringLiteral("1|1|North|<null>|40|<null>|<null>"),
            QStringLiteral("2|2|South|<null>|30|<null>|<null>"), QStringLiteral("3|<null>|East|<null>|<null>|<null>|<null>")};
        {
            TakesTheFileRightAfterTheCommit other(path);
            // Success is expected although the file can no longer be read when the commit is
            // through.
            EXPECT_TRUE(editor->Update());
            ASSERT_TRUE(other.holder) << "the other program never took the file";
            // What was saved is shown, the new record with its key, and nothing is pending.
            EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
            // The key of the new record has to be known without a reading after the commit, since
            // such a reading would meet the other program's hold. A row still marked as new would
            // be inserted again by the next Update.
            EXPECT_FALSE(editor->HasUnsavedEdits());
            EXPECT_EQ(editor->Model().rowCount(), FixturePens + 1);
            EXPECT_FALSE(editor->Model().IsNewRow(FixturePens));
            EXPECT_EQ(Text(*editor, FixturePens, "PenRecord"), QStringLiteral("3"));
            // The file has to be free before pens() reads it through a connection of its own.
            other.Release();
        }
        EXPECT_EQ(pens(), saved.join(QLatin1Char(' ')).toStdString());
        // Pressed again, Update writes nothing twice and refuses nothing.
        ui.prompts.clear();
        // A repeated insert would show as a pen with key 4, and a repeated edit could be refused
        // because the record no longer matches what was first read.
        EXPECT_TRUE(editor->Update());
        EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
        EXPECT_EQ(pens(), saved.join(QLatin1Char(' ')).toStdString());
        // And the records shown are those stored: a later edit of the new one is written.
        Type(*editor, FixturePens, "Capacity", QStringLiteral("12"));
        EXPECT_TRUE(editor->Update());
        // The new record is found under key 3, which shows that the key in the grid is the stored
        // one.
        EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT Capacity FROM Pen WHERE PenRecord = 3")).toInt(), 12);
        editor.reset();
        QFile::remove(path);
        MakeFixtureDatabase(path);
    }
}

// The first column is not always a key. Where it repeats, a save that went by PenRecord would
// change two records at once, so the editor needs something else that names exactly one, or has to
// refuse.
TEST_F(TableEditorTest, InATableWithoutAKeyAnUpdateOrADeleteTouchesExactlyTheRecordEdited)
{
    // Pen as a file made elsewhere may hold it: without a key, two records alike; a WITHOUT ROWID table
    // (its primary key tells its records apart); and a table whose own fields bear every name of the
    // rowid, where nothing tells two records alike apart.
    const QString plain = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, PenID INTEGER, PenName TEXT, Location TEXT, "
                                         "Capacity INTEGER, TotalFeedFed DOUBLE, TotalFeedFedCost DOUBLE)");
    // Both records used with this table have PenRecord 1 and differ in PenID, so the whole primary
    // key is needed to tell them apart.
    const QString noRowid = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, PenID INTEGER, PenName TEXT, Location TEXT, "
                                           "Capacity INTEGER, PRIMARY KEY (PenRecord, PenID)) WITHOUT ROWID");
    // SQLite knows the rowid as rowid, oid and _rowid_, and a column of such a name hides it. With
    // all three names taken, SQL has no way left to reach the real rowid.
    const QString rowidNames = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, rowid INTEGER, oid INTEGER, "
                                              "_rowid_ INTEGER, PenName TEXT)");
    const QString notAlone = QStringLiteral("the table has no key, and another record holds the same values as this "
                                            "one, so the record cannot be changed or deleted alone. Nothing was saved.");
    // Update and Delete are listed as separate cases because each can go wrong in its own way: one
    // by changing both alike records, the other by removing both.
    const struct {
        const char *how;
        QString table;
        const char *records;
        bool deleting;
        // Exactly one of two alike records may differ afterwards: for the edit, one North stays
        // and one becomes "my edit"; for the deletion, one North is left.
        QStringList after;   // sorted; empty: nothing is written
        QString said = QString();   // what a refusal says
    } cases[] = {
        {"two alike, Update", plain, "(1, 1, 'North', NULL, 40, NULL, NULL), (1, 1, 'North', NULL, 40, NULL, NULL), "
                                     "(2, 2, 'South', NULL, 30, NULL, NULL)",
         false,
         {"1|1|North|<null>|40|<null>|<null>", "1|1|my edit|<null>|40|<null>|<null>", "2|2|South|<null>|30|<null>|<null>"}},
        {"two alike, Delete", plain, "(1, 1, 'North', NULL, 40, NULL, NULL), (1, 1, 'North', NULL, 40, NULL, NULL), "
                                     "(2, 2, 'South', NULL, 30, NULL, NULL)",
         true,
         {"1|1|North|<null>|40|<null>|<null>", "2|2|South|<null>|30|<null>|<null>"}},
        {"the first field empty, Update", plain, "(NULL, 1, 'North', NULL, 40, NULL, NULL)", false,
         {"<null>|1|my edit|<null>|40|<null>|<null>"}},
        {"WITHOUT ROWID, Update", noRowid, "(1, 1, 'North', NULL, 40), (1, 2, 'North', NULL, 40)", false,
         {"1|1|my edit|<null>|40", "1|2|North|<null>|40"}},
        {"WITHOUT ROWID, Delete", noRowid, "(1, 1, 'North', NULL, 40), (1, 2, 'North', NULL, 40)", true,
         {"1|2|North|<null>|40"}},
        {"fields named as the rowid, Update", rowidNames, "(1, 0, 0, 0, 'North'), (1, 0, 0, 0, 'North')", false, {},
         QStringLiteral("Row 1: ") + notAlone},
        {"fields named as the rowid, Delete", rowidNames, "(1, 0, 0, 0, 'North'), (1, 0, 0, 0, 'North')", true, {},
         QStringLiteral("Deleted record (PenRecord 1): ") + notAlone},
        {"fields named as the rowid, one record", rowidNames, "(1, 0, 0, 0, 'North'), (2, 0, 0, 0, 'North')", false,
         {"1|0|0|0|my edit", "2|0|0|0|North"}},
    };
    // Alike records tie in Dump's order, and an edit changes neither that nor which comes first in
    // a predictable way. Sorting the lines makes the comparison independent of it.
    auto sorted = [&] {
        QStringList pens = Dump(path, QStringLiteral("Pen"));
        pens.sort();
        return pens.join(QLatin1Char(' ')).toStdString();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ui.prompts.clear();
        {
            auto other = Connect(path);
            ASSERT_TRUE(other);
            // Exchanges the Pen table inside the fixture file, leaving the other tables. The
            // editor is opened afterwards, so it learns the new structure from the file.
            ASSERT_TRUE(other->Execute(QStringLiteral("DROP TABLE Pen; ") + c.table + QStringLiteral("; INSERT INTO Pen VALUES ") +
                                       QString::fromLatin1(c.records)));
        }
        const std::string before = sorted();
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        if (c.deleting)
            editor->Delete();
        else
            Type(*editor, 0, "PenName", QStringLiteral("my edit"));
        if (c.said.isEmpty()) {
            EXPECT_TRUE(editor->Update());
            EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
            EXPECT_EQ(sorted(), c.after.join(QLatin1Char(' ')).toStdString());
            EXPECT_FALSE(editor->HasUnsavedEdits());
            // The grid must agree with the file in number as well: deleting one of two alike
            // records takes one row away, not two.
            EXPECT_EQ(editor->Model().rowCount(), c.after.size());
        } else {
            EXPECT_FALSE(editor->Update());
            EXPECT_EQ(ui.prompts.size(), 1);
            // The refusal also covers the case in which the values match more than one record;
            // writing to either would be a guess.
            EXPECT_EQ(ui.prompts.value(0).text, c.said);
            EXPECT_EQ(sorted(), before);
            EXPECT_TRUE(editor->HasUnsavedEdits());
        }
        editor.reset();
        QFile::remove(path);
        MakeFixtureDatabase(path);
    }
}

// A rowid is a reliable name only while the table is not rebuilt. VACUUM may number the rows of a
// table without an integer key anew, so a remembered rowid can point at a different record that is
// perfectly valid.
TEST_F(TableEditorTest, AKeylessTableThatAnotherProgramCompactedIsWrittenOnceItsRecordsAreReadAgain)
{
    // Pen without a key, as a file made elsewhere may hold it, whose first records were deleted before the
    // editor reads it: the other program's compaction then numbers the records from 1 again, so that the
    // rowid read names another record or none. Before compacting, the other program may also change or
    // delete the edited record. Nothing tells the editor which record a rowid now names, so it writes
    // nothing until the records are read again.
    const QString plain = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, PenID INTEGER, PenName TEXT, Location TEXT, "
                                         "Capacity INTEGER, TotalFeedFed DOUBLE, TotalFeedFedCost DOUBLE)");
    // These get rowids 3, 4 and 5 behind two records that are then deleted. After the compaction
    // they have 1, 2 and 3, so the rowid 3 read for North now belongs to East.
    const char *threePens = "(1, 1, 'North', NULL, 40, NULL, NULL), (2, 2, 'South', NULL, 30, NULL, NULL), "
                            "(3, 3, 'East', NULL, 20, NULL, NULL)";
    // Here the values cannot settle the question either, since two records hold the same ones.
    const char *twins = "(1, 1, 'North', NULL, 40, NULL, NULL), (1, 1, 'North', NULL, 40, NULL, NULL), "
                        "(2, 2, 'South', NULL, 30, NULL, NULL), (3, 3, 'East', NULL, 20, NULL, NULL)";
    const QString north = QStringLiteral("1|1|North|<null>|40|<null>|<null>");
    const QString edited = QStringLiteral("1|1|my edit|<null>|40|<null>|<null>");
    const QString south = QStringLiteral("2|2|South|<null>|30|<null>|<null>");
    const QString east = QStringLiteral("3|3|East|<null>|20|<null>|<null>");
    // Given when no record holds the values any more. Whether it was changed or deleted cannot be
    // told, because its rowid no longer says anything.
    const QString changedOrGone = QStringLiteral("the record has been changed or deleted since it was read; another "
                                                 "program or window has changed, deleted or replaced it. Nothing was "
                                                 "saved.");
    const QString uncertain = QStringLiteral(
        "the file's structure has changed since the records were read (a compaction, by another program or by this "
        "one, renumbers the records of a table without a key), so this record cannot be found with certainty. To "
        "change or delete it, press Refresh, answer No to read the records again without your changes, and make your "
        "changes again. Nothing was saved.");
    const struct {
        const char *how;
        const char *records;
        int edit;     // the row whose PenName becomes "my edit", or -1
        int remove;   // the row deleted, or -1
        const char *theirs;   // what the other program does before it compacts, or nothing
        QStringList after;    // sorted
        QString said;         // the refusal; after it, Refresh and (again) the same edits give after
        // False where the record no longer exists once the table is read again, so there is
        // nothing left to repeat the deletion on.
        bool again = true;
    } cases[] = {
        {"Update", threePens, 0, -1, nullptr, {edited, south, east}, QStringLiteral("Row 1: ") + uncertain},
        {"Delete", threePens, -1, 2, nullptr, {north, south}, QStringLiteral("Deleted record (PenRecord 3): ") + uncertain},
        {"Update and Delete", threePens, 0, 2, nullptr, {edited, south},
         QStringLiteral("Deleted record (PenRecord 3): ") + uncertain},
        {"the record changed too", threePens, 0, -1, "UPDATE Pen SET Capacity = 41 WHERE PenName = 'North'",
         {QStringLiteral("1|1|my edit|<null>|41|<null>|<null>"), south, east}, QStringLiteral("Row 1: ") + changedOrGone},
        {"the record deleted too", threePens, -1, 2, "DELETE FROM Pen WHERE PenName = 'East'", {north, south},
         QStringLiteral("Deleted record (PenRecord 3): ") + changedOrGone, false},
        {"one of two alike, Update", twins, 1, -1, nullptr, {north, edited, south, east}, QStringLiteral("Row 2: ") + uncertain},
        {"one of two alike, Delete", twins, -1, 1, nullptr, {north, south, east},
         QStringLiteral("Deleted record (PenRecord 1): ") + uncertain},
    };
    auto sorted = [&] {
        QStringList pens = Dump(path, QStringLiteral("Pen"));
        pens.sort();
        return pens.join(QLatin1Char(' ')).toStdString();
    };
    // The edit comes before the deletion, because a deletion shifts the rows below it. The
    // deletion acts on the current row, so the cursor is put there first.
    auto edit = [&](TableEditor &editor, int row, int remove) {
        if (row >= 0)
            Type(editor, row, "PenName", QStringLiteral("my edit"));
        if (remove >= 0) {
            editor.SetCurrentRow(remove);
            editor.Delete();
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ui.prompts.clear();
        // This connection stays open beside the editor for the whole case, as another running
        // program's would.
        auto other = Connect(path);
        ASSERT_TRUE(other);
        // Two records deleted first: every record read moves down by two, so that none of the two alike
        // is found under either rowid read.
        ASSERT_TRUE(other->Execute(QStringLiteral("DROP TABLE Pen; ") + plain +
                                   QStringLiteral("; INSERT INTO Pen (PenName) VALUES ('Gone'), ('Gone'); "
                                                  "INSERT INTO Pen VALUES ") +
                                   QString::fromLatin1(c.records) + QStringLiteral("; DELETE FROM Pen WHERE PenName = 'Gone'")));
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        edit(*editor, c.edit, c.remove);
        // The change comes before the compaction, so the editor meets both at once when it saves.
        if (c.theirs) {
            ASSERT_TRUE(other->Execute(QString::fromLatin1(c.theirs)));
        }
        db::Error error;
        ASSERT_TRUE(db::Vacuum(*other, &error)) << error.description.toStdString();
        // Before the compaction the smallest rowid was 3. A result of 1 proves that the records
        // were numbered anew; without that the case would show nothing.
        ASSERT_EQ(ValueOf(path, QStringLiteral("SELECT MIN(rowid) FROM Pen")).toInt(), 1);
        const std::string before = sorted();

        EXPECT_FALSE(editor->Update());
        EXPECT_EQ(ui.prompts.size(), 1);
        // Where an edit and a deletion are pending together, the expected message is the one about
        // the deleted record.
        EXPECT_EQ(ui.prompts.value(0).text, c.said);
        EXPECT_EQ(sorted(), before);
        EXPECT_TRUE(editor->HasUnsavedEdits());
        // Read again, the records are found under their new numbers.
        ui.prompts.clear();
        // No drops the pending changes and reads the table again, just as the message advises.
        ui.answers.enqueue(MsgResult::No);
        editor->Refresh();
        EXPECT_EQ(ui.prompts.size(), 1);   // the question about the edits only
        EXPECT_FALSE(editor->HasUnsavedEdits());
        // The same row numbers fit again after the reading, since the compaction keeps the order
        // of the records and the first attempt wrote nothing.
        if (c.again)
            edit(*editor, c.edit, c.remove);
        ui.prompts.clear();
        EXPECT_TRUE(editor->Update());
        EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
        // Where the other program changed the record, its Capacity of 41 is kept beside "my edit":
        // the second attempt started from the newer values.
        EXPECT_EQ(sorted(), c.after.join(QLatin1Char(' ')).toStdString());
        EXPECT_FALSE(editor->HasUnsavedEdits());
        editor.reset();
        // Both connections are closed before the file is removed and made anew for the next case.
        other.reset();
        QFile::remove(path);
        MakeFixtureDatabase(path);
    }
}

// Every field of every record of Pen as stored, one line per record, sorted: a text that is not plain
// printable ASCII shows as its bytes in the file's encoding, a number stored as REAL with all its digits.
QStringList StoredPens(const QString &path)
{
    auto c = Connect(path);
    if (!c)
        return {};
    // The fields are asked from the file, because the cases below use Pen tables with different
    // columns.
    const auto fields = c->Select(QStringLiteral("SELECT name FROM pragma_table_info('Pen') ORDER BY cid"));
    if (!fields)
        return {};
    QStringList shown;
    for (size_t f = 0; f < fields->Count(); ++f) {
        const QString name = QLatin1Char('"') + fields->At(f).Value(0).toString() + QLatin1Char('"');
        // One expression per field. A Null becomes a visible text, because joining with a real
        // Null would make the whole line Null. The 17 digits tell 0.1 + 0.2 from 0.3, and the GLOB
        // pattern matches a text with a character outside the range from space to tilde, which is
        // then shown in hex.
        shown << QStringLiteral("CASE typeof(%1) WHEN 'null' THEN '<null>' WHEN 'integer' THEN %1 "
                                "WHEN 'real' THEN printf('%!.17g', %1) WHEN 'blob' THEN 'blob ' || hex(%1) "
                                "ELSE CASE WHEN %1 GLOB '*[^ -~]*' THEN 'text ' || hex(CAST(%1 AS BLOB)) ELSE %1 END END")
                     .arg(name);
    }
    // The expressions are joined into a single column, so SQLite builds the line and odd texts
    // never pass through a QString on their way here.
    const auto rows = c->Select(QStringLiteral("SELECT ") + shown.join(QStringLiteral(" || '|' || ")) +
                                QStringLiteral(" FROM Pen"));
    if (!rows)
        return {};
    QStringList lines;
    for (const QVariantList &row : rows->rows)
        lines << row.value(0).toString();
    // The select has no order of its own, and the expected lists are sorted too.
    lines.sort();
    return lines;
}

// A table of cases run by one loop: build the file, read it in the editor, make the edits, let the
// other program act, save, compare. Each case either expects the exact content after a save or the
// exact message of a refusal, with the file left as the other program left it.
TEST_F(TableEditorTest, EachEditReachesTheRecordItWasMadeOnOrIsRefusedWithWhatHappened)
{
    // Pen as files made elsewhere may hold it: with an integer key, without a key (rowids only), WITHOUT
    // ROWID, and without a key and with fields that bear every name of the rowid; stored as UTF-8 or UTF-16.
    // The editor reads the records, the user edits and deletes, another program may change, delete or
    // compact meanwhile (its compaction numbers the rowids of a keyless table from 1 again), and Update
    // writes each edit on the record it was made on, or nothing and says why.
    const QString keyed = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER PRIMARY KEY, PenID INTEGER, PenName TEXT, "
                                         "Location TEXT, Capacity INTEGER, TotalFeedFed DOUBLE, TotalFeedFedCost DOUBLE)");
    // With no key, the rowid is the only name a record has beyond its values.
    const QString keyless = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, PenID INTEGER, PenName TEXT, Location TEXT, "
                                           "Capacity INTEGER)");
    const QString noRowid = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, PenID INTEGER, PenName TEXT, Location TEXT, "
                                           "Capacity INTEGER, PRIMARY KEY (PenRecord, PenID)) WITHOUT ROWID");
    // A Capacity field is included here, as in the other tables of this test, because the loop
    // ends with an edit of it.
    const QString rowidNames = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, rowid INTEGER, oid INTEGER, "
                                              "_rowid_ INTEGER, PenName TEXT, Capacity INTEGER)");
    // Two records alike under rowids 1 and 2, and a third.
    const QString twins = QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), (1, 1, 'North', NULL, 40), "
                                         "(2, 2, 'South', NULL, 30)");
    // Three records under rowids 3 to 5, which a compaction numbers 1 to 3.
    const QString threeAfterTwo = QStringLiteral(
        "INSERT INTO Pen (PenName) VALUES ('Gone'), ('Gone'); INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), "
        "(2, 2, 'South', NULL, 30), (3, 3, 'East', NULL, 20); DELETE FROM Pen WHERE PenName = 'Gone'");
    // Two alike and two more, under rowids 3 to 6 (or 2 to 5), numbered 1 to 4 by the compaction.
    const QString twinsAfter = QStringLiteral(
        "INSERT INTO Pen (PenName) VALUES ('Gone'), ('Gone'); INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), "
        "(1, 1, 'North', NULL, 40), (2, 2, 'South', NULL, 30), (3, 3, 'East', NULL, 20); "
        "DELETE FROM Pen WHERE PenName = 'Gone'");
    // Three records under rowids 1 to 3, which a compaction leaves where they are.
    const QString three = QStringLiteral(
        "INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), (2, 2, 'South', NULL, 30), (3, 3, 'East', NULL, 20)");
    // The extra table gives the other program something to index. That changes the file's
    // structure while the records and rowids of Pen stay as they are.
    const QString threeBesideAnother = three + QStringLiteral("; CREATE TABLE Other (a)");
    // A key that is no rowid, and three records under rowids 3 to 5, which a compaction numbers 1 to 3.
    const QString textKey = QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, PenID INTEGER, PenName TEXT PRIMARY KEY, "
                                           "Location TEXT, Capacity INTEGER)");
    const QString textKeyAfterTwo = QStringLiteral(
        "INSERT INTO Pen (PenName) VALUES ('Gone 1'), ('Gone 2'); INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), "
        "(2, 2, 'South', NULL, 30), (3, 3, 'East', NULL, 20); DELETE FROM Pen WHERE PenName LIKE 'Gone%'");
    // With one record deleted in front, the two alike have rowids 2 and 3, and 1 and 2 after the
    // compaction. Rowid 2, read for the first, then names the second, with the very same values,
    // so comparing values under the old rowid would not reveal the mix-up. The text is copied
    // first because replace changes the string it is called on.
    const QString twinsAfterOne = QString(twinsAfter).replace(QStringLiteral("('Gone'), ('Gone')"), QStringLiteral("('Gone')"));
    const QString north = QStringLiteral("1|1|North|<null>|40"), south = QStringLiteral("2|2|South|<null>|30"),
                  east = QStringLiteral("3|3|East|<null>|20");
    const QString gone = QStringLiteral("the record is no longer in the database; another program or window has "
                                        "deleted or replaced it. Nothing was saved.");
    const QString changed = QStringLiteral("the record has been changed since it was read; another program or window "
                                           "has changed or replaced it. Nothing was saved.");
    // Two alike records without a usable rowid: the message says what is in the way, and reading
    // again would not help, so it does not advise a Refresh.
    const QString notAlone = QStringLiteral("the table has no key, and another record holds the same values as this "
                                            "one, so the record cannot be changed or deleted alone. Nothing was saved.");
    // The common ending of the two messages that do advise reading again. It names the button and
    // the answer, because Yes would try the same save once more.
    const QString refresh = QStringLiteral(" To change or delete it, press Refresh, answer No to read the records again "
                                           "without your changes, and make your changes again. Nothing was saved.");
    const QString uncertain = QStringLiteral(
        "the file's structure has changed since the records were read (a compaction, by another program or by this "
        "one, renumbers the records of a table without a key), so this record cannot be found with certainty.") + refresh;
    const QString changedOrGone = QStringLiteral("the record has been changed or deleted since it was read; another "
                                                 "program or window has changed, deleted or replaced it. Nothing was "
                                                 "saved.");
    // For a table whose rowid cannot be reached. If one of two alike records is changed elsewhere,
    // the values now match a single record, but it may be the other one of the two.
    const QString readAlike = QStringLiteral(
        "the table has no key, another record held the same values as this one when they were read, and records have "
        "been changed or deleted since, so it cannot be found alone.") + refresh;
    const QString row1 = QStringLiteral("Row 1: "), row2 = QStringLiteral("Row 2: ");
    const QString deleted1 = QStringLiteral("Deleted record (PenRecord 1): ");

    // One step of the user. The row is the one at the time of the step, so a deletion would shift
    // the rows that later steps name; in the cases here a deletion comes last.
    struct Edit {
        int row;
        const char *field;   // nullptr: the row is deleted
        QString text = QString();
    };
    // The cases are grouped by what names a record: an integer key, a rowid, another key, or
    // nothing but the values. Within a group the other program leaves the file alone, changes it,
    // or compacts it.
    const struct {
        const char *how;
        const char *encoding;
        QString table;
        QString records;
        std::vector<Edit> edits;
        // Runs as several statements where needed. Some cases let a second record take over the
        // values that the edited one was read with; only the rowid or the changed structure can
        // then show that it is a different record.
        const char *theirs;   // what another program does after the editor read the records, or nothing
        bool compacts;        // and then it compacts the file
        // An empty list has two meanings, told apart by said: with a message nothing is to be
        // written, without one the table is expected to be empty, as after deleting its only
        // record.
        QStringList after;    // sorted (see StoredPens); empty when nothing is to be written
        // Also selects the branch of the loop: an empty text means that the save must succeed
        // without any prompt.
        QString said = QString();   // what a refusal says; empty when the edits are saved
    } cases[] = {
        // An integer key: the record under its key, as read.
        {"integer key, edit", "UTF-8", keyed, QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40, 0.5, NULL)"),
         {{0, "PenName", QStringLiteral("my edit")}}, nullptr, false, {"1|1|my edit|<null>|40|0.5|<null>"}},
        {"integer key, changed elsewhere, edit", "UTF-8", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40, 0.5, NULL)"), {{0, "PenName", QStringLiteral("my edit")}},
         "UPDATE Pen SET Capacity = 41", false, {}, row1 + changed},
        {"integer key, deleted elsewhere, Delete", "UTF-8", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40, 0.5, NULL), (2, 2, 'South', NULL, 30, NULL, NULL)"),
         {{0, nullptr}}, "DELETE FROM Pen WHERE PenRecord = 1", false, {}, deleted1 + gone},
        {"integer key, compacted, edit and Delete", "UTF-8", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (5, 1, 'North', NULL, 40, 0.5, NULL), (9, 2, 'South', NULL, 30, NULL, NULL)"),
         {{0, "PenName", QStringLiteral("my edit")}, {1, nullptr}}, nullptr, true, {"5|1|my edit|<null>|40|0.5|<null>"}},
        // Values that must be found as stored: an empty text, an empty blob, numbers that no short text gives
        // back, a whole number past a double's precision, Latin-1 texts (no UTF-8), a text led by a byte order mark.
        {"odd values, edit", "UTF-8", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 9007199254740993, zeroblob(0), '', 40, 0.1 + 0.2, 1e-310)"),
         {{0, "Capacity", QStringLiteral("41")}}, nullptr, false,
         {"1|9007199254740993|blob ||41|0.30000000000000004|9.9999999999999695e-311"}},
        {"odd values, Delete", "UTF-8", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 9007199254740993, zeroblob(0), '', 40, 0.1 + 0.2, 1e-310)"),
         {{0, nullptr}}, nullptr, false, {}},
        {"Latin-1, edit", "UTF-8", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4DFC6C6C6572' AS TEXT), CAST(X'E974E9' AS TEXT), 40, NULL, NULL)"),
         {{0, "Capacity", QStringLiteral("41")}, {0, "PenName", QStringLiteral("M\uFFFDller")}}, nullptr, false,
         {"1|1|text 4DFC6C6C6572|text E974E9|41|<null>|<null>"}},
        {"Latin-1 rewritten elsewhere in other bytes that show alike, edit", "UTF-8", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4DFC6C6C6572' AS TEXT), NULL, 40, NULL, NULL)"),
         {{0, "Capacity", QStringLiteral("41")}}, "UPDATE Pen SET PenName = CAST(X'4DFF6C6C6572' AS TEXT)", false, {},
         row1 + changed},
        {"UTF-8 led by a byte order mark, Delete", "UTF-8", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'EFBBBF4E6F727468' AS TEXT), NULL, 40, NULL, NULL), "
                        "(2, 2, 'South', NULL, 30, NULL, NULL)"),
         {{0, nullptr}}, nullptr, false, {"2|2|South|<null>|30|<null>|<null>"}},
        // UTF-16: byte order marks, lone surrogates, and U+FFFE and U+FFFF, which a conversion turns into U+FFFD.
        {"UTF-16le led by a byte order mark, edit", "UTF-16le", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'FFFE4E00' AS TEXT), NULL, 40, NULL, NULL)"),
         {{0, "Capacity", QStringLiteral("41")}}, nullptr, false, {"1|1|text FFFE4E00|<null>|41|<null>|<null>"}},
        {"UTF-16le with lone surrogates, edit", "UTF-16le", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4E003DD8' AS TEXT), CAST(X'00DC' AS TEXT), 40, NULL, NULL)"),
         {{0, "Capacity", QStringLiteral("41")}}, nullptr, false, {"1|1|text 4E003DD8|text 00DC|41|<null>|<null>"}},
        {"UTF-16be with a lone surrogate, Delete", "UTF-16be", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'D83D004E' AS TEXT), NULL, 40, NULL, NULL)"), {{0, nullptr}},
         nullptr, false, {}},
        {"UTF-16le holding U+FFFE, edit", "UTF-16le", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4100FEFF4200' AS TEXT), CAST(X'4100FFFF' AS TEXT), 40, NULL, NULL)"),
         {{0, "Capacity", QStringLiteral("41")}}, nullptr, false, {"1|1|text 4100FEFF4200|text 4100FFFF|41|<null>|<null>"}},
        {"UTF-16le holding U+FFFE, Delete", "UTF-16le", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4100FEFF4200' AS TEXT), NULL, 40, NULL, NULL), "
                        "(2, 2, 'South', NULL, 30, NULL, NULL)"),
         {{0, nullptr}}, nullptr, false, {"2|2|South|<null>|30|<null>|<null>"}},
        {"UTF-16le led by a byte order mark with a lone surrogate, edit", "UTF-16le", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'FFFE00D84100' AS TEXT), NULL, 40, NULL, NULL)"),
         {{0, "Capacity", QStringLiteral("41")}}, nullptr, false, {"1|1|text FFFE00D84100|<null>|41|<null>|<null>"}},
        {"UTF-16le led by a byte order mark with a lone surrogate, Delete", "UTF-16le", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'FFFE00D84100' AS TEXT), NULL, 40, NULL, NULL)"),
         {{0, nullptr}}, nullptr, false, {}},
        {"UTF-16be led by a byte order mark with a lone surrogate and U+FFFF, edit", "UTF-16be", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'FEFFD800FFFF' AS TEXT), NULL, 40, NULL, NULL)"),
         {{0, "Location", QStringLiteral("Hill")}}, nullptr, false, {"1|1|text FEFFD800FFFF|Hill|40|<null>|<null>"}},
        {"UTF-16le holding U+FFFE, changed elsewhere, edit", "UTF-16le", keyed,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4100FEFF4200' AS TEXT), NULL, 40, NULL, NULL)"),
         {{0, "Capacity", QStringLiteral("41")}}, "UPDATE Pen SET PenName = CAST(X'4100FDFF4200' AS TEXT)", false, {},
         row1 + changed},
        // Without a key: the rowid tells two records alike apart, until another program deletes or changes one.
        {"two alike, edit of the second", "UTF-8", keyless, twins, {{1, "PenName", QStringLiteral("my edit")}}, nullptr,
         false, {"1|1|North|<null>|40", "1|1|my edit|<null>|40", south}},
        {"two alike, Delete", "UTF-8", keyless, twins, {{0, nullptr}}, nullptr, false, {north, south}},
        {"two alike, the first deleted elsewhere, Delete", "UTF-8", keyless, twins, {{0, nullptr}},
         "DELETE FROM Pen WHERE rowid = 1", false, {}, deleted1 + gone},
        {"two alike, the first changed elsewhere, Delete", "UTF-8", keyless, twins, {{0, nullptr}},
         "UPDATE Pen SET Capacity = 41 WHERE rowid = 1", false, {}, deleted1 + changed},
        {"two alike, the first deleted elsewhere, edit", "UTF-8", keyless, twins, {{0, "PenName", QStringLiteral("my edit")}},
         "DELETE FROM Pen WHERE rowid = 1", false, {}, row1 + gone},
        {"two alike, the first changed elsewhere, edit", "UTF-8", keyless, twins, {{0, "PenName", QStringLiteral("my edit")}},
         "UPDATE Pen SET Capacity = 41 WHERE rowid = 1", false, {}, row1 + changed},
        {"two alike both edited, the first changed elsewhere", "UTF-8", keyless, twins,
         {{0, "PenName", QStringLiteral("mine 1")}, {1, "PenName", QStringLiteral("mine 2")}},
         "UPDATE Pen SET Capacity = 41 WHERE rowid = 1", false, {}, row1 + changed},
        {"one record, changed elsewhere into another's values, edit", "UTF-8", keyless,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), (2, 2, 'South', NULL, 30)"),
         {{1, "Capacity", QStringLiteral("31")}},
         "UPDATE Pen SET PenRecord = 9 WHERE rowid = 2; UPDATE Pen SET PenRecord = 2, PenID = 2, PenName = 'South', "
         "Capacity = 30 WHERE rowid = 1",
         false, {}, row2 + changed},
        // Another program changes the file's structure: a compaction, which renumbers the records of a keyless
        // table whose first records were deleted, or only a new table or index elsewhere. A record is written
        // under its rowid when it alone held its values and alone holds them; anything else is refused.
        {"compacted, edit", "UTF-8", keyless, threeAfterTwo, {{0, "PenName", QStringLiteral("my edit")}}, nullptr, true, {},
         row1 + uncertain},
        {"compacted, Delete", "UTF-8", keyless, threeAfterTwo, {{2, nullptr}}, nullptr, true, {},
         QStringLiteral("Deleted record (PenRecord 3): ") + uncertain},
        {"compacted, edit and Delete", "UTF-8", keyless, threeAfterTwo,
         {{0, "PenName", QStringLiteral("my edit")}, {2, nullptr}}, nullptr, true, {},
         QStringLiteral("Deleted record (PenRecord 3): ") + uncertain},
        {"compacted, the record changed too", "UTF-8", keyless, threeAfterTwo, {{0, "PenName", QStringLiteral("my edit")}},
         "UPDATE Pen SET Capacity = 41 WHERE PenName = 'North'", true, {}, row1 + changedOrGone},
        {"compacted, the record deleted too", "UTF-8", keyless, threeAfterTwo, {{2, nullptr}},
         "DELETE FROM Pen WHERE PenName = 'East'", true, {}, QStringLiteral("Deleted record (PenRecord 3): ") + changedOrGone},
        {"compacted, an edit gives a record the values that a later one was read with", "UTF-8",
         QStringLiteral("CREATE TABLE Pen (Farm TEXT, PenRecord INTEGER, PenName TEXT, Capacity INTEGER)"),
         QStringLiteral("INSERT INTO Pen (PenName) VALUES ('Gone'), ('Gone'); INSERT INTO Pen VALUES ('A', 1, 'North', 40), "
                        "('A', 2, 'South', 30); DELETE FROM Pen WHERE PenName = 'Gone'"),
         {{0, "PenRecord", QStringLiteral("2")}, {0, "PenName", QStringLiteral("South")}, {0, "Capacity", QStringLiteral("30")},
          {1, "Capacity", QStringLiteral("31")}},
         nullptr, true, {}, row1 + uncertain},
        {"compacted, nothing moved, an edit gives a record the values that a later one was read with", "UTF-8",
         QStringLiteral("CREATE TABLE Pen (Farm TEXT, PenRecord INTEGER, PenName TEXT, Capacity INTEGER)"),
         QStringLiteral("INSERT INTO Pen VALUES ('A', 1, 'North', 40), ('A', 2, 'South', 30)"),
         {{0, "PenRecord", QStringLiteral("2")}, {0, "PenName", QStringLiteral("South")}, {0, "Capacity", QStringLiteral("30")},
          {1, "Capacity", QStringLiteral("31")}},
         nullptr, true, {"A|2|South|30", "A|2|South|31"}},
        {"compacted, nothing moved, edit and Delete", "UTF-8", keyless, three,
         {{0, "PenName", QStringLiteral("my edit")}, {2, nullptr}}, nullptr, true, {"1|1|my edit|<null>|40", south}},
        {"compacted, one of two alike, edit", "UTF-8", keyless, twinsAfter, {{1, "PenName", QStringLiteral("my edit")}}, nullptr,
         true, {}, row2 + uncertain},
        {"compacted, one of two alike, Delete", "UTF-8", keyless, twinsAfter, {{1, nullptr}}, nullptr, true, {},
         deleted1 + uncertain},
        {"compacted by one, both of two alike edited", "UTF-8", keyless, twinsAfterOne,
         {{0, "PenName", QStringLiteral("mine 1")}, {1, "PenName", QStringLiteral("mine 2")}}, nullptr, true, {},
         row1 + uncertain},
        {"compacted, two alike, one deleted too, edit", "UTF-8", keyless, twinsAfter, {{0, "PenName", QStringLiteral("my edit")}},
         "DELETE FROM Pen WHERE rowid = (SELECT MAX(rowid) FROM Pen WHERE PenName = 'North')", true, {}, row1 + uncertain},
        {"an index made elsewhere, the record deleted and another given its values, edit", "UTF-8", keyless, threeBesideAnother,
         {{0, "Capacity", QStringLiteral("41")}},
         "CREATE INDEX OtherByA ON Other (a); DELETE FROM Pen WHERE rowid = 1; "
         "UPDATE Pen SET PenRecord = 1, PenID = 1, PenName = 'North', Capacity = 40 WHERE rowid = 2",
         false, {}, row1 + uncertain},
        {"an index made elsewhere, the record changed and another given its values, edit", "UTF-8", keyless, threeBesideAnother,
         {{0, "Capacity", QStringLiteral("41")}},
         "CREATE INDEX OtherByA ON Other (a); UPDATE Pen SET Capacity = 99 WHERE rowid = 1; "
         "UPDATE Pen SET PenRecord = 1, PenID = 1, PenName = 'North', Capacity = 40 WHERE rowid = 2",
         false, {}, row1 + uncertain},
        {"the record deleted and another given its values, edit", "UTF-8", keyless, three, {{0, "Capacity", QStringLiteral("41")}},
         "DELETE FROM Pen WHERE rowid = 1; UPDATE Pen SET PenRecord = 1, PenID = 1, PenName = 'North', Capacity = 40 "
         "WHERE rowid = 2",
         false, {}, row1 + gone},
        {"a table made elsewhere, one record, edit", "UTF-8", keyless, three, {{1, "Capacity", QStringLiteral("31")}},
         "CREATE TABLE Elsewhere (a)", false, {north, "2|2|South|<null>|31", east}},
        {"a table made elsewhere, two alike, edit of the second", "UTF-8", keyless, twins,
         {{1, "PenName", QStringLiteral("my edit")}}, "CREATE TABLE Elsewhere (a)", false, {}, row2 + uncertain},
        {"a table made elsewhere, a copy of the record inserted elsewhere, edit", "UTF-8", keyless, three,
         {{0, "PenName", QStringLiteral("my edit")}},
         "CREATE TABLE Elsewhere (a); INSERT INTO Pen SELECT * FROM Pen WHERE rowid = 1", false, {}, row1 + uncertain},
        {"a table made elsewhere, the record deleted, edit", "UTF-8", keyless, three, {{0, "PenName", QStringLiteral("my edit")}},
         "CREATE TABLE Elsewhere (a); DELETE FROM Pen WHERE rowid = 1", false, {}, row1 + changedOrGone},
        // Texts that no parameter gives back, in a keyless table after a change of the structure.
        {"UTF-16le holding U+FFFE, keyless, a table made elsewhere, edit", "UTF-16le", keyless,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4100FEFF4200' AS TEXT), CAST(X'FFFE00D84100' AS TEXT), 40)"),
         {{0, "Capacity", QStringLiteral("41")}}, "CREATE TABLE Elsewhere (a)", false,
         {"1|1|text 4100FEFF4200|text FFFE00D84100|41"}},
        {"Latin-1, keyless, a table made elsewhere, edit", "UTF-8", keyless,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4DFC6C6C6572' AS TEXT), NULL, 40)"),
         {{0, "Capacity", QStringLiteral("41")}}, "CREATE TABLE Elsewhere (a)", false, {"1|1|text 4DFC6C6C6572|<null>|41"}},
        {"Latin-1, keyless, two alike, compacted, edit", "UTF-8", keyless,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, CAST(X'4DFC6C6C6572' AS TEXT), NULL, 40), "
                        "(1, 1, CAST(X'4DFC6C6C6572' AS TEXT), NULL, 40)"),
         {{1, "Capacity", QStringLiteral("41")}}, nullptr, true, {}, row2 + uncertain},
        // A key that is not the rowid names its record whatever a compaction did to the rowids; a key field
        // holding Null names none.
        {"text key, compacted, edit and Delete", "UTF-8", textKey, textKeyAfterTwo,
         {{0, "Capacity", QStringLiteral("41")}, {2, nullptr}}, nullptr, true,
         {"1|1|North|<null>|41", south}},
        {"text key, compacted, changed elsewhere, edit", "UTF-8", textKey, textKeyAfterTwo,
         {{0, "Capacity", QStringLiteral("41")}}, "UPDATE Pen SET Location = 'Hill' WHERE PenName = 'North'", true, {},
         row1 + changed},
        {"text key, compacted, deleted elsewhere, Delete", "UTF-8", textKey, textKeyAfterTwo, {{0, nullptr}},
         "DELETE FROM Pen WHERE PenName = 'North'", true, {}, deleted1 + gone},
        {"text key, a table made elsewhere, the record put back as it was under a new rowid, edit", "UTF-8", textKey,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), (2, 2, 'South', NULL, 30)"),
         {{0, "Capacity", QStringLiteral("41")}},
         "CREATE TABLE Elsewhere (a); DELETE FROM Pen WHERE rowid = 1; INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40)", false,
         {"1|1|North|<null>|41", south}},
        {"text key holding Null, a table made elsewhere, the record put back as it was under a new rowid, edit", "UTF-8",
         textKey, QStringLiteral("INSERT INTO Pen VALUES (1, 1, NULL, NULL, 40), (2, 2, NULL, NULL, 30)"),
         {{0, "Capacity", QStringLiteral("41")}},
         "CREATE TABLE Elsewhere (a); DELETE FROM Pen WHERE rowid = 1; INSERT INTO Pen VALUES (1, 1, NULL, NULL, 40)", false,
         {}, row1 + uncertain},
        // WITHOUT ROWID: the primary key tells the records apart.
        {"WITHOUT ROWID, edit", "UTF-8", noRowid, QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), (1, 2, 'North', NULL, 40)"),
         {{0, "PenName", QStringLiteral("my edit")}}, nullptr, false, {"1|1|my edit|<null>|40", "1|2|North|<null>|40"}},
        {"WITHOUT ROWID, Delete", "UTF-8", noRowid, QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), (1, 2, 'North', NULL, 40)"),
         {{0, nullptr}}, nullptr, false, {"1|2|North|<null>|40"}},
        {"WITHOUT ROWID, changed elsewhere, edit", "UTF-8", noRowid, QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40)"),
         {{0, "PenName", QStringLiteral("my edit")}}, "UPDATE Pen SET Capacity = 41", false, {}, row1 + changed},
        {"WITHOUT ROWID, deleted elsewhere, Delete", "UTF-8", noRowid,
         QStringLiteral("INSERT INTO Pen VALUES (1, 1, 'North', NULL, 40), (2, 2, 'South', NULL, 30)"), {{0, nullptr}},
         "DELETE FROM Pen WHERE PenID = 1", false, {}, deleted1 + gone},
        {"WITHOUT ROWID, UTF-16le key holding U+FFFE, edit", "UTF-16le",
         QStringLiteral("CREATE TABLE Pen (PenRecord INTEGER, PenName TEXT, Capacity INTEGER, PRIMARY KEY (PenRecord, PenName)) "
                        "WITHOUT ROWID"),
         QStringLiteral("INSERT INTO Pen VALUES (1, CAST(X'4100FEFF4200' AS TEXT), 40)"), {{0, "Capacity", QStringLiteral("41")}},
         nullptr, false, {"1|text 4100FEFF4200|41"}},
        // Fields that bear every name of the rowid: nothing but the values tells the records apart.
        {"rowid names, one record, edit", "UTF-8", rowidNames,
         QStringLiteral("INSERT INTO Pen VALUES (1, 0, 0, 0, 'North', 40), (2, 0, 0, 0, 'North', 40)"),
         {{0, "PenName", QStringLiteral("my edit")}}, nullptr, false, {"1|0|0|0|my edit|40", "2|0|0|0|North|40"}},
        {"rowid names, two alike, edit", "UTF-8", rowidNames,
         QStringLiteral("INSERT INTO Pen VALUES (1, 0, 0, 0, 'North', 40), (1, 0, 0, 0, 'North', 40)"),
         {{0, "PenName", QStringLiteral("my edit")}}, nullptr, false, {}, row1 + notAlone},
        {"rowid names, two alike, Delete", "UTF-8", rowidNames,
         QStringLiteral("INSERT INTO Pen VALUES (1, 0, 0, 0, 'North', 40), (1, 0, 0, 0, 'North', 40)"), {{0, nullptr}}, nullptr,
         false, {}, deleted1 + notAlone},
        {"rowid names, two alike, one changed elsewhere, edit", "UTF-8", rowidNames,
         QStringLiteral("INSERT INTO Pen VALUES (1, 0, 0, 0, 'North', 40), (1, 0, 0, 0, 'North', 40)"),
         {{0, "PenName", QStringLiteral("my edit")}},
         "DELETE FROM Pen; INSERT INTO Pen VALUES (1, 0, 0, 0, 'North', 41), (1, 0, 0, 0, 'North', 40)", false, {},
         row1 + readAlike},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ui.prompts.clear();
        // Each case builds its file from nothing, because the encoding and the Pen table differ
        // from case to case and the encoding must be set first.
        QFile::remove(path);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));   // an empty file is an empty database
        }
        {
            auto other = Connect(path);
            ASSERT_TRUE(other);
            db::Error error;
            // The encoding comes in a call of its own, ahead of the first CREATE TABLE, which
            // fixes it for the file.
            ASSERT_TRUE(other->Execute(QStringLiteral("PRAGMA encoding = '%1'").arg(QString::fromLatin1(c.encoding)), {}, &error));
            ASSERT_TRUE(other->Execute(c.table + QStringLiteral("; ") + c.records, {}, &error)) << error.description.toStdString();
        }
        // The records are joined with two spaces, so that the limits between them stay visible in
        // a failure message.
        auto stored = [&] { return StoredPens(path).join(QStringLiteral("  ")).toStdString(); };
        // Kept only for the failure texts: it shows what the editor started from.
        const std::string read = stored();
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        // The steps run in the listed order on one editor and stay pending together, so they are
        // saved as a single batch.
        for (const Edit &e : c.edits) {
            if (e.field) {
                Type(*editor, e.row, e.field, e.text);
            } else {
                editor->SetCurrentRow(e.row);
                editor->Delete();
            }
        }
        if (c.theirs || c.compacts) {
            // Opened only after the edits were made. The block closes the connection again, so the
            // save meets a finished change rather than a held file.
            auto other = Connect(path);
            ASSERT_TRUE(other);
            db::Error error;
            if (c.theirs) {
                ASSERT_TRUE(other->Execute(QString::fromLatin1(c.theirs), {}, &error)) << error.description.toStdString();
            }
            // Compacting comes after the other changes, so gaps that they leave in the rowids are
            // closed too.
            if (c.compacts) {
                ASSERT_TRUE(db::Vacuum(*other, &error)) << error.description.toStdString();
            }
        }
        // Read after the other program has acted; in a refusal the file must still be exactly
        // this.
        const std::string before = stored();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(editor->Update());
            EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
            EXPECT_EQ(stored(), c.after.join(QStringLiteral("  ")).toStdString()) << "read: " << read;
            EXPECT_FALSE(editor->HasUnsavedEdits());
            // What the grid shows is what is stored: an edit of it is found again.
            if (editor->Model().rowCount() > 0) {
                // A save must leave the editor with the new values and names of its records. This
                // further edit would be refused if it still compared with what it had read before.
                // Row 0 exists only when the case left a record.
                Type(*editor, 0, "Capacity", QStringLiteral("7"));
                EXPECT_TRUE(editor->Update());
                EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
            }
        } else {
            EXPECT_FALSE(editor->Update());
            EXPECT_EQ(ui.prompts.size(), 1);
            EXPECT_EQ(ui.prompts.value(0).text, c.said);
            // Equality here rules out half a batch: a case with an edit and a deletion must not
            // have written one of them before the other was refused.
            EXPECT_EQ(stored(), before) << "read: " << read;
            EXPECT_TRUE(editor->HasUnsavedEdits());
        }
    }
}

// A failed reading must be reported as just that. A text about unsaved changes would mislead,
// since with nothing pending, or after No, there was nothing to save.
TEST_F(TableEditorTest, RefreshOnAFileThatAnotherProgramHoldsSaysWhatHappened)
{
    // The records cannot be read again: with nothing pending, or with the edits the user chose not to save,
    // nothing was to be saved; the grid keeps what it showed.
    const QString notRead = QStringLiteral("The database is in use by another program or window; the records were not "
                                           "read again. Try again in a moment.");
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "edits not saved" : "nothing pending");
        ui.prompts.clear();
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        if (pending) {
            Type(*editor, 0, "PenName", QStringLiteral("my edit"));
            // The answer is queued before Refresh is called, because the question comes up inside
            // that call.
            ui.answers.enqueue(MsgResult::No);
        }
        auto holder = Connect(path);
        // Taken after the editor has read its records, so only the second reading meets the held
        // file.
        ASSERT_TRUE(holder && holder->Execute(QStringLiteral("BEGIN EXCLUSIVE")));
        {
            // Installed for this block alone, so that the attempt gives up after a short time and
            // later steps wait as usual.
            ShortLockWait wait(100);
            editor->Refresh();
            // At least one look shows that the reading really met the lock and waited, and did not
            // fail for another reason.
            EXPECT_GT(wait.looks, 0);
        }
        // With an edit pending there are two prompts, the question and then the message; with
        // nothing pending just the message.
        ASSERT_EQ(ui.prompts.size(), pending ? 2 : 1);
        EXPECT_EQ(ui.prompts.last().text, notRead);
        // The edit is still shown although the answer was No: it is dropped only when the records
        // have been read again.
        EXPECT_EQ(Text(*editor, 0, "PenName"), pending ? QStringLiteral("my edit") : QStringLiteral("North"));
        // The file must be free before Dump can read it, and the dump then shows that the edit was
        // not written.
        holder.reset();
        EXPECT_EQ(Dump(path, QStringLiteral("Pen")).first(), QStringLiteral("1|1|North|<null>|40|<null>|<null>"));
    }

    // The edits saved at the user's word, and the file taken by another program the moment the save is
    // through: the records the save read are shown, and nothing is said.
    ui.prompts.clear();
    auto editor = Open(EditorTable::Pen);
    ASSERT_TRUE(editor);
    Type(*editor, 0, "PenName", QStringLiteral("my edit"));
    ui.answers.enqueue(MsgResult::Yes);
    {
        // Made just before Refresh, so that the save inside it is the commit that waits for the
        // reader.
        TakesTheFileRightAfterTheCommit other(path);
        editor->Refresh();
        ASSERT_TRUE(other.holder) << "the other program never took the file";
        other.Release();
    }
    EXPECT_EQ(ui.prompts.size(), 1);   // the question
    // No second prompt is expected. If there is one, this line prints its text in the failure.
    EXPECT_EQ(ui.prompts.value(1).text, QString());
    EXPECT_FALSE(editor->HasUnsavedEdits());
    EXPECT_EQ(Text(*editor, 0, "PenName"), QStringLiteral("my edit"));
    EXPECT_EQ(Dump(path, QStringLiteral("Pen")).first(), QStringLiteral("1|1|my edit|<null>|40|<null>|<null>"));
}

// An open connection stays with the file it opened, even when another file takes over the path.
// Saving there would put the edit into a file nobody opens again, so the editor has to compare its
// file with the one now at the path.
TEST_F(TableEditorTest, AFileReplacedUnderAnOpenEditorIsSaidAndRefreshReadsTheFileNowAtItsPath)
{
    // Another program replaces the database by a rename over it (a compacted copy, or a database made
    // anew), or moves or deletes it, while an editor has it open with an edit not yet saved.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.mdb"));
    // Sums up a file in one text, such as "North 40, South 30", so that one comparison shows which
    // database was read and whether anything was written.
    auto capacities = [](const QString &file) {
        return ValueOf(file, QStringLiteral("SELECT group_concat(PenName || ' ' || Capacity, ', ') FROM "
                                            "(SELECT PenName, Capacity FROM Pen ORDER BY PenRecord)"))
            .toString()
            .toStdString();
    };
    // In two cases another database stands at the path afterwards, in two none does. The messages
    // and what Refresh can do differ accordingly.
    const struct {
        const char *how;
        std::function<void()> theirs;
        bool replaced;   // a database is at the path afterwards
    } cases[] = {
        {"a compacted copy renamed over it",
         [&] {
             auto other = Connect(path);
             ASSERT_TRUE(other);
             db::Error error;
             // Writes a compacted copy to a new file; the database being edited stays as it is
             // until the rename.
             ASSERT_TRUE(db::VacuumInto(*other, elsewhere, &error)) << error.description.toStdString();
             other.reset();
             // The Capacity of South becomes 31 in the copy alone. That value later shows whether
             // Refresh has read the new file or still the old one, which holds 30.
             ASSERT_TRUE(Connect(elsewhere)->Execute(QStringLiteral("UPDATE Pen SET Capacity = 31 WHERE PenName = 'South'")));
             // The C function is used because it puts the file over an existing one, while
             // QFile::rename refuses when the target exists.
             ASSERT_EQ(::rename(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()), 0);
         },
         true},
        {"a database made anew renamed over it",
         [&] {
             // Same fields and the same keys as the fixture, but a different database: a check of
             // the records alone would find pen 1 as it was read and accept the save.
             MakeEmptyDatabase(elsewhere);
             ASSERT_TRUE(Connect(elsewhere)->Execute(QStringLiteral("INSERT INTO Pen (PenID, PenName, Capacity) VALUES "
                                                                    "(1, 'North', 40), (2, 'South', 31)")));
             ASSERT_EQ(::rename(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()), 0);
         },
         true},
        {"moved away", [&] { ASSERT_TRUE(QFile::rename(path, elsewhere)); }, false},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(path);
        // The file left over by the previous case has to go, since VACUUM INTO does not write into
        // a database that already exists.
        QFile::remove(elsewhere);
        MakeFixtureDatabase(path);
        ui.prompts.clear();
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        Type(*editor, 0, "Capacity", QStringLiteral("41"));
        c.theirs();
        // Where the other program's database can be looked at: at the path after a replacement,
        // otherwise where it was moved to. After the deletion there is no such file, and the text
        // stays empty.
        const QString theirFile = c.replaced ? path : elsewhere;
        const std::string theirs = QFile::exists(theirFile) ? capacities(theirFile) : std::string();

        EXPECT_FALSE(editor->Update());
        ASSERT_EQ(ui.prompts.size(), 1);
        // The expected texts come from the program's own message functions; the test checks which
        // of the two is chosen for the situation.
        EXPECT_EQ(ui.prompts.value(0).text,
                  c.replaced ? FileReplacedNothingSavedMessage(path) : FileGoneNothingSavedMessage(path));
        EXPECT_TRUE(editor->HasUnsavedEdits());
        if (QFile::exists(theirFile)) {
            EXPECT_EQ(capacities(theirFile), theirs);   // nothing written to either file
        }

        // Refresh, its question answered No: the records of the file now at the path, or none read.
        ui.prompts.clear();
        // No gives up the edit on the old file. The records read next belong to another database,
        // so the edit could not be carried over.
        ui.answers.enqueue(MsgResult::No);
        editor->Refresh();
        if (c.replaced) {
            EXPECT_EQ(ui.prompts.size(), 1);   // the question about the edits only
            EXPECT_FALSE(editor->HasUnsavedEdits());
            // 31 comes from the new file, so the editor has changed over to the database now at
            // the path.
            EXPECT_EQ(Text(*editor, 1, "Capacity"), QStringLiteral("31"));
            Type(*editor, 0, "Capacity", QStringLiteral("41"));
            ui.prompts.clear();
            EXPECT_TRUE(editor->Update());
            EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
            // Repeating the edit now reaches the new file: 41 is the user's value and 31 the one
            // the other program put there.
            EXPECT_EQ(capacities(path), "North 41, South 31");
        } else {
            ASSERT_EQ(ui.prompts.size(), 2);
            EXPECT_EQ(ui.prompts.value(1).text, FileGoneNotReadAgainMessage(path));
            EXPECT_EQ(Text(*editor, 0, "Capacity"), QStringLiteral("41"));   // the grid keeps what it showed
            // Neither Update nor Refresh may leave a new, empty database at the path; the user
            // would take it for the real one with its records lost.
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

// Opening differs from refreshing in that there are no earlier records to keep showing. No editor
// is returned, and the text says that the records could not be read rather than that they were not
// read again.
TEST_F(TableEditorTest, OpeningOnAFileThatAnotherProgramHoldsSaysThatTheRecordsWereNotRead)
{
    auto holder = Connect(path);
    ASSERT_TRUE(holder && holder->Execute(QStringLiteral("BEGIN EXCLUSIVE")));
    GrowState state = DesignState();
    state.InputCell(40).text = path;
    {
        ShortLockWait wait(100);
        EXPECT_FALSE(OpenTableEditor(state.InputCell(40).text, EditorTable::Pen));
        // Shows that the refusal came from waiting for the held file and not from some other
        // failure.
        EXPECT_GT(wait.looks, 0);
    }
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0].text, QStringLiteral("The database is in use by another program or window; the records could "
                                                 "not be read. Try again in a moment."));
}

// Another program that holds the file when the editor begins to read it, lets go when the editor waits,
// and the moment the editor's first reading is through makes Pen a table WITHOUT ROWID.
class ChangesTheSchemaAfterTheFirstReading final : public db::LockWait {
public:
    // Holding the file from the start makes the editor wait at its first reading, which is what
    // brings this object into play. As the handler is installed last, taking the file does not
    // call it.
    explicit ChangesTheSchemaAfterTheFirstReading(const QString &path) : path_(path)
    {
        holder_ = Connect(path);
        EXPECT_TRUE(holder_ && holder_->Execute(QStringLiteral("BEGIN EXCLUSIVE")));
        previous_ = db::SetLockWait(this);
    }
    ~ChangesTheSchemaAfterTheFirstReading() override { db::SetLockWait(previous_); }
    ChangesTheSchemaAfterTheFirstReading(const ChangesTheSchemaAfterTheFirstReading &) = delete;
    ChangesTheSchemaAfterTheFirstReading &operator=(const ChangesTheSchemaAfterTheFirstReading &) = delete;

    // The first wait of the editor lets the file go and tells it to keep trying, up to 5 seconds,
    // so the reading then succeeds.
    bool Wait(int waitedMs) override
    {
        // Its own change gives up at once on a file that the editor reads.
        if (changing_)
            return false;
        holder_.reset();
        return waitedMs < 5000;
    }
    void Ended() override
    {
        // Nothing is done while the file is still held, and the change is tried just once. tried
        // is set before the work, so a wait that ends during the change does not start it again.
        if (holder_ || tried)
            return;
        tried = true;
        changing_ = true;
        auto other = Connect(path_);
        // Expected to fail where the editor still holds its read; the tests look at the result.
        changed = other && other->Execute(SchemaChange());
        changing_ = false;
    }
    static QString SchemaChange()
    {
        // The rows are kept in a temporary table while Pen is dropped and made again under the
        // same name. Fields and values stay the same and only the rowid disappears, so an editor
        // that had planned to ask for the rowid would fail on the new table.
        return QStringLiteral("CREATE TEMP TABLE OldPen AS SELECT * FROM Pen; DROP TABLE Pen; "
                              "CREATE TABLE Pen (PenRecord INTEGER PRIMARY KEY, PenID INTEGER, PenName TEXT, Location TEXT, "
                              "Capacity INTEGER, TotalFeedFed DOUBLE, TotalFeedFedCost DOUBLE) WITHOUT ROWID; "
                              "INSERT INTO Pen SELECT * FROM OldPen; DROP TABLE OldPen");
    }

    // Together these tell three outcomes apart: the change was never tried, it was tried and held
    // off, or it went through.
    bool tried = false;
    bool changed = false;

private:
    QString path_;
    bool changing_ = false;
    std::unique_ptr<db::Connection> holder_;
    db::LockWait *previous_ = nullptr;
};

// Reading takes two steps, the fields with what names a record, and then the records. If the
// structure could change in between, the second step would work with a description that no longer
// fits, so both must lie within one read of the file.
TEST_F(TableEditorTest, TheFieldsAndTheRecordsAreReadFromOneStateOfTheFile)
{
    // Opened, and read again by Refresh: the change waits until the editor has read both.
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "Refresh" : "opening");
        ui.prompts.clear();
        std::unique_ptr<TableEditor> editor;
        if (refresh) {
            // Opened before the other program appears, so in this round the first reading that it
            // meets is the one made by Refresh.
            editor = Open(EditorTable::Pen);
            ASSERT_TRUE(editor);
        }
        {
            ChangesTheSchemaAfterTheFirstReading other(path);
            if (refresh) {
                editor->Refresh();
            } else {
                editor = std::make_unique<TableEditor>();
                db::Error error;
                EXPECT_TRUE(editor->Open(path, SourceOf(EditorTable::Pen), &error)) << error.description.toStdString();
            }
            // tried shows that the change came at the critical moment, and changed that the
            // editor's read kept it out. Without the first check the second would also hold when
            // nothing had happened at all.
            EXPECT_TRUE(other.tried);
            EXPECT_FALSE(other.changed);
        }
        EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
        ASSERT_TRUE(editor->IsOpen());
        ASSERT_EQ(editor->Model().rowCount(), FixturePens);
        // The records as read are written, and after the change they are read and written again.
        Type(*editor, 0, "PenName", QStringLiteral("my edit"));
        EXPECT_TRUE(editor->Update());
        EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
        // The same change as before now goes through, since the editor does not keep the file
        // between its readings.
        ASSERT_TRUE(Connect(path)->Execute(ChangesTheSchemaAfterTheFirstReading::SchemaChange()));
        // Nothing is pending, so no question is asked; the editor learns that Pen has no rowid any
        // more and names its records by PenRecord.
        editor->Refresh();
        Type(*editor, 1, "PenName", QStringLiteral("my edit too"));
        EXPECT_TRUE(editor->Update());
        EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).text.toStdString();
        // Both edits are there, one written before the change of structure and one after it.
        EXPECT_EQ(Dump(path, QStringLiteral("Pen")), (QStringList{QStringLiteral("1|1|my edit|<null>|40|<null>|<null>"),
                                                                  QStringLiteral("2|2|my edit too|<null>|30|<null>|<null>")}));
        editor.reset();
        QFile::remove(path);
        MakeFixtureDatabase(path);
    }
}

// Text that does not fit its field is passed on as text rather than dropped or turned into 0.
// Update can then refuse it and name what was typed. Empty input gives an invalid QVariant, which
// is stored as Null.
TEST_F(TableEditorTest, TypedTextBecomesTheValueOfItsField)
{
    using K = db::FieldKind;
    const struct {
        K kind;
        // Decides the type of a number without a fraction: "12" becomes the integer 12 in a
        // whole-number field and the double 12.0 otherwise. "2.5" stays 2.5 even in a whole-number
        // field; it is not rounded here, and saving it is refused.
        bool whole;
        const char *text;
        QVariant value;
    } cases[] = {
        {K::Number, false, "", QVariant()},
        {K::Number, false, " 12 ", QVariant(12.0)},
        {K::Number, true, "12", QVariant(qlonglong(12))},
        {K::Number, true, "2.5", QVariant(2.5)},
        {K::Number, false, "twelve", QVariant(QStringLiteral("twelve"))},
        {K::Date, false, "2024-03-01", QVariant(QStringLiteral("2024-03-01"))},
        {K::Date, false, "3/1/2024", QVariant(QStringLiteral("2024-03-01"))},
        {K::Date, false, "soon", QVariant(QStringLiteral("soon"))},
        {K::YesNo, false, "Yes", QVariant(qlonglong(1))},
        {K::YesNo, false, "0", QVariant(qlonglong(0))},
        {K::Text, false, "  Hill Ranch", QVariant(QStringLiteral("  Hill Ranch"))},
    };
    for (const auto &c : cases) {
        // Spaces around a number are ignored, but in a text field they belong to the value. The
        // date "3/1/2024" is read with the month first and becomes "2024-03-01".
        const QVariant v = TableEditorModel::ValueOfText(c.kind, c.whole, QString::fromLatin1(c.text));
        EXPECT_EQ(v.isValid(), c.value.isValid()) << c.text;
        if (c.value.isValid()) {
            // QVariant compares numbers by value, so 12.0 and the integer 12 would count as equal.
            // The type has to be checked on its own.
            EXPECT_EQ(v.typeId(), c.value.typeId()) << c.text;
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// The three answers differ in two things, whether the window may close and whether the file is
// written. The cases share one file, so Yes has to come last: it stores "Changed", while the two
// before it expect to find "North".
TEST_F(TableEditorTest, ClosingWithUnsavedEditsAsks)
{
    const struct {
        MsgResult answer;
        bool closes;
        const char *stored;
    } cases[] = {
        {MsgResult::Cancel, false, "North"},
        {MsgResult::No, true, "North"},
        {MsgResult::Yes, true, "Changed"},
    };
    for (const auto &c : cases) {
        ui.prompts.clear();
        auto editor = Open(EditorTable::Pen);
        ASSERT_TRUE(editor);
        Type(*editor, 0, "PenName", QStringLiteral("Changed"));
        ui.answers.enqueue(c.answer);
        // The result tells the window whether it may close: after Cancel it stays, after No and
        // Yes it goes.
        EXPECT_EQ(editor->QueryClose(), c.closes);
        ASSERT_EQ(ui.prompts.size(), 1);
        EXPECT_EQ(ui.prompts[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT PenName FROM Pen WHERE PenRecord = 1")).toString(),
                  QString::fromLatin1(c.stored));
        if (!c.closes) {
            // After Cancel the user goes on where they were, with the typed text still in the
            // cell.
            EXPECT_EQ(Text(*editor, 0, "PenName"), QStringLiteral("Changed"));
        }
    }
    // Saving fails: the window stays open with its edits.
    ui.prompts.clear();
    auto editor = Open(EditorTable::Pen);
    // Not a number, so the save that Yes asks for must fail.
    Type(*editor, 0, "Capacity", QStringLiteral("many"));
    ui.answers.enqueue(MsgResult::Yes);
    EXPECT_FALSE(editor->QueryClose());
    // The question comes first and the data error second. Closing after a failed save would lose
    // the edits, so QueryClose says no.
    EXPECT_EQ(ui.prompts.size(), 2);
    EXPECT_TRUE(editor->HasUnsavedEdits());
    // Without edits nothing is asked.
    ui.answers.enqueue(MsgResult::No);
    // Clears the unsaved text by reading the table again, so that the last check starts from an
    // editor without edits.
    editor->Refresh();   // asks, and drops them on No
    ui.prompts.clear();
    EXPECT_TRUE(editor->QueryClose());
    EXPECT_TRUE(ui.prompts.isEmpty());
}

// The button gives a new editor each time it is pressed and does not bring back the first. Both
// read the same table in the same order.
TEST_F(TableEditorTest, FeedTwiceGivesTwoEditorsInDietAndFeedOrder)
{
    GrowState state = DesignState();
    GrowController controller(state);
    std::vector<std::unique_ptr<TableEditor>> shown;
    // Takes the place of opening a window. The vector becomes the owner of the editors; without
    // keeping them they would be destroyed at the end of the call.
    controller.showTableEditor = [&](std::unique_ptr<TableEditor> e) { shown.push_back(std::move(e)); };
    state.InputCell(40).text = path;
    controller.TableButton_Click(*EditorTableOfButton(QStringLiteral("Command15")));
    controller.TableButton_Click(*EditorTableOfButton(QStringLiteral("Command15")));
    // A fatal check, since the loop below would pass over an empty vector without checking
    // anything.
    ASSERT_EQ(shown.size(), 2u);
    for (const auto &e : shown) {
        EXPECT_TRUE(e->IsOpen());
        EXPECT_EQ(e->caption, QStringLiteral("Table name: Feed"));
        QStringList order;
        for (int r = 0; r < e->Model().rowCount(); ++r)
            order << Text(*e, r, "DietRecord") + QLatin1Char(':') + Text(*e, r, "FeedName");
        // Sorted by diet and within a diet by feed record, not by name. Silage is record 3 and
        // Corn record 5, so in diet 2 Silage comes first; Hay was inserted first but belongs to
        // diet 3.
        EXPECT_EQ(order, (QStringList{"1:Corn", "1:Soybean meal", "2:Silage", "2:Corn", "3:Hay"}));
    }
    EXPECT_TRUE(ui.prompts.isEmpty());
}

// Ties the buttons to the tables by what the opened editor says in its caption, not by comparing
// the table values alone.
TEST_F(TableEditorTest, EveryTableButtonOpensItsTable)
{
    const struct {
        const char *button;
        const char *caption;
    } buttons[] = {
        {"Command4", "Table name: Pen"},       {"Command9", "Table name: Owner"},   {"Command6", "Table name: Diet"},
        {"Command15", "Table name: Feed"},     {"Command3", "Table name: Animal"},  {"Command8", "Table name: Period"},
        {"Command2", "Table name: Marbling"},
    };
    GrowState state = DesignState();
    state.InputCell(40).text = path;
    for (const auto &b : buttons) {
        const auto table = EditorTableOfButton(QString::fromLatin1(b.button));
        ASSERT_TRUE(table) << b.button;
        auto editor = OpenTableEditor(state.InputCell(40).text, *table);
        ASSERT_TRUE(editor) << b.button;
        EXPECT_EQ(editor->caption, QString::fromLatin1(b.caption));
        // More than one column shows that the fields of the table were really read.
        EXPECT_GT(editor->Model().columnCount(), 1);
    }
    // A button that stands for no table gives no value, so the caller can tell it from the ones
    // that do.
    EXPECT_FALSE(EditorTableOfButton(QStringLiteral("Command5")));
    EXPECT_TRUE(ui.prompts.isEmpty());
}

// Three ways of having no database: a path whose file is gone, no path at all, and a file with
// other content. The first two are noticed before reading and give one short message; the third is
// noticed by the failed reading.
TEST_F(TableEditorTest, NoFileNoEditor)
{
    const QString deleted = dir.filePath(QStringLiteral("gone.mdb"));
    MakeEmptyDatabase(deleted);
    // The file is made and removed again, so the path is well formed and its folder exists; only
    // the file is missing.
    QFile::remove(deleted);
    for (const QString &boxText : {deleted, QString()}) {
        ui.prompts.clear();
        GrowState state = DesignState();
        GrowController controller(state);
        int shown = 0;
        controller.showTableEditor = [&](std::unique_ptr<TableEditor>) { ++shown; };
        state.InputCell(40).text = boxText;
        controller.TableButton_Click(EditorTable::Marbling);
        // The controller must not hand over an editor that has nothing to show.
        EXPECT_EQ(shown, 0);
        ASSERT_EQ(ui.prompts.size(), 1);
        EXPECT_EQ(ui.prompts[0].text, QStringLiteral("Invalid file or file not found."));
        EXPECT_EQ(ui.prompts[0].icon, MsgIcon::Critical);
        // SQLite creates a missing file when it opens one in its usual mode. Looking for a
        // database must not leave an empty one behind.
        EXPECT_FALSE(QFile::exists(deleted));
    }
    // A file that is no database: the data error message and no editor.
    const QString text = dir.filePath(QStringLiteral("notes.mdb"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("These are not records.\n");
    // Closing writes the buffered text to disk, so the editor finds the content and not an empty
    // file, which SQLite would take for an empty database.
    file.close();
    ui.prompts.clear();
    GrowState state = DesignState();
    state.InputCell(40).text = text;
    EXPECT_FALSE(OpenTableEditor(state.InputCell(40).text, EditorTable::Pen));
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_TRUE(ui.prompts[0].text.startsWith(QStringLiteral("Data error event hit err:")));
}

// Open editors and result grids must not block other writers. The test keeps three readers open,
// writes through a fourth connection, and then lets one editor read the change and another save
// its own edit.
TEST_F(TableEditorTest, EditorsAndAResultsModelStayOpenWhileAnotherConnectionWrites)
{
    auto feeds = Open(EditorTable::Feed);
    auto animals = Open(EditorTable::Animal);
    ASSERT_TRUE(feeds && animals);
    Type(*animals, 0, "Age", QStringLiteral("13"));   // pending, not written
    // A results grid's model, on a connection of its own, read whole.
    auto resultsConnection = Connect(path);
    ASSERT_TRUE(resultsConnection);
    QSqlQueryModel results;
    results.setQuery(QStringLiteral("SELECT * FROM Feed"), resultsConnection->Database());
    // Qt's query model reads rows in portions, and a select that is not finished keeps its read on
    // the file, which would hold up the writer below. Reading to the end lets the file go.
    db::FetchAll(results);
    EXPECT_EQ(results.rowCount(), FixtureFeeds);

    auto writer = Connect(path);
    db::Error error;
    // The insert runs in a transaction of its own, so a reader that still held the file would show
    // up as a failed Commit.
    ASSERT_TRUE(writer->Begin(&error)) << error.description.toStdString();
    ASSERT_TRUE(writer->Execute(QStringLiteral("INSERT INTO Feed (DietRecord, FeedName) VALUES (1, 'Salt'), (3, 'Straw')"),
                                {}, &error))
        << error.description.toStdString();
    ASSERT_TRUE(writer->Commit(&error)) << error.description.toStdString();
    writer.reset();

    feeds->Refresh();
    EXPECT_EQ(feeds->Model().rowCount(), FixtureFeeds + 2);
    // Salt belongs to diet 1 and has the highest feed record there, so it comes third, after Corn
    // and Soybean meal. Straw, of diet 3, goes to the end.
    EXPECT_EQ(Text(*feeds, 2, "FeedName"), QStringLiteral("Salt"));
    // The other editor writes its own edit over the same file.
    EXPECT_TRUE(animals->Update());
    // The edit was typed before the other connection wrote. It is still accepted, because what
    // changed was in Feed and not in the animal's record.
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT Age FROM Animal WHERE AnimalRecord = 1")).toDouble(), 13.0);
    EXPECT_TRUE(ui.prompts.isEmpty());
}

// Some work on the file needs the program's other connections closed first. An editor gives its
// connection up when asked, except while it holds unsaved edits, which would be lost with it.
TEST_F(TableEditorTest, TheProgramLetsGoOfEditorsWithoutUnsavedEdits)
{
    auto editor = Open(EditorTable::Pen);
    ASSERT_TRUE(editor);
    int closed = 0;
    // Counts the requests to close the window, so the test sees that a refusal leaves it open and
    // a release closes it once.
    editor->closeWindow = [&] { ++closed; };
    Type(*editor, 0, "PenName", QStringLiteral("Changed"));
    QString refusal;
    // With an edit pending the release is refused as a whole, and the reason is handed back as
    // text for the user.
    EXPECT_FALSE(db::ReleaseConnections(path, &refusal));
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(editor->IsOpen());
    EXPECT_EQ(closed, 0);

    ASSERT_TRUE(editor->Update());
    // The edit is stored now, so nothing stands in the way and the editor closes its table and its
    // window.
    EXPECT_TRUE(db::ReleaseConnections(path, &refusal)) << refusal.toStdString();
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_EQ(closed, 1);
    // Confirms that no connection of the program to this file is left, which is the purpose of the
    // release.
    EXPECT_EQ(db::OpenConnectionCount(path), 0);
}

} // namespace
