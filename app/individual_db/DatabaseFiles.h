#pragma once
// The individual-management database as a file: the template Default.MDB beside the program, the
// test whether a file is a working database, making a new one from the template, compaction in place
// and the compaction of a closing scenario window.
//
// A file is never replaced half-made: a new database is written beside its target under a work name and
// checked; only when whole is it copied into an existing database in one transaction under the engine's
// lock, or renamed over any other target. Compaction never replaces the file.

#include "Database.h"

#include <QString>

#include <functional>

namespace tarv {

// The folder of the template: the environment variable TARV_PROGRAM_FOLDER when set, else the folder
// of the program file.
QString TemplateFolder();
// TemplateFolder() + "/Default.MDB".
QString TemplatePath();

// The name rule: the upper-cased path contains "DEFAULT.MDB".
bool HasTemplateName(const QString &path);
// The same file as TemplatePath(), named as it is or through a link or another spelling.
bool IsTemplatePath(const QString &path);
// The template itself: the same file as TemplatePath() (also through a link or another spelling), or a
// file that carries the template's mark. A file that another program or window holds longer than the
// wait cannot be read for its mark: false, and *held is set.
bool IsTemplateFile(const QString &path, bool *held = nullptr);

// Whether path names a working database: a whole SQLite file that holds the program's tables with every
// field the template gives them, and is not the template. A file whose last change was cut off (the
// program killed while it wrote, its journal left beside it) is first brought back to where it was
// before that change, as the engine does for a connection that may write. Otherwise false, and *why says
// in a few words what is wrong ("not an SQLite file", "the table Animal has no field iBW").
bool IsWorkingDatabase(const QString &path, QString *why = nullptr);
// What IsWorkingDatabase finds, telling apart a file that another program or window holds longer than
// the wait (Busy, *why is db::BusyMessage()): such a file is sound as far as anyone can tell and is
// judged no further. The checks wait for that program as every command does. What a killed New of path
// left beside it goes first (see CreateDatabaseFromTemplate).
enum class DatabaseVerdict { Working, Refused, Busy };
DatabaseVerdict ExamineDatabase(const QString &path, QString *why = nullptr);
// What the database tab's Open and path box say of a file that another program or window holds longer
// than the wait: it could not be checked (the check saves nothing, so nothing is said of saving).
QString UncheckedDatabaseMessage();
// The refusal of a file that is no working database: "Invalid file or file not found." and on the next
// line the path and why.
QString InvalidDatabaseMessage(const QString &path, const QString &why);

// Called with the name of each step of the file operations before it starts ("copy", "unmark", "sync",
// "replace"; compaction: "examine", "compact", "check"), and with "done" when the operation has
// succeeded. Both operations show the hourglass pointer while they work.
using StepHook = std::function<void(const char *step)>;

// Makes target a new working database: a copy of the template without its mark. The program's own
// connections to an existing target are released first (refused when a window has unsaved edits).
// An existing database gets the new content in place, under the engine's lock, so that another program
// that has it open waits for it and then works on the new content; one that holds it longer than the
// wait makes it give up with db::BusyMessage(). Any other file is replaced by the new one.
// On failure the target is as it was, nothing else is left on disk, and *error says why. The new
// database is written into a hidden work file beside target (".NAME.new"), locked while it is written;
// the work files that a killed New of target left go first, each when its lock can be taken.
bool CreateDatabaseFromTemplate(const QString &target, db::Error *error = nullptr, const StepHook &hook = {});

// Compacts the database file in place, keeping its path. A missing file or an empty path shows
// "Database not found" when showMessages is set and still gives true. Only a working database (as
// IsWorkingDatabase says) is compacted; any other file fails the first step, with the path and why, and
// is left alone. Before anything changes the whole file is checked (integrity): a file damaged
// otherwise than in its indexes is refused ("the database is damaged"); indexes that do not hold their
// tables' rows as they are are rebuilt before the compaction, and the success message says so. A file
// that another program or window holds longer than the wait fails a step with db::BusyMessage().
// The file is compacted where it is, by the engine under its own locking, never replaced:
// connections to it that stay open (table editors of this program, other programs on the same file)
// wait while it works and then see the compacted file; a connection that holds the file longer than the
// wait makes the compaction give up with db::BusyMessage(). It is then checked (the quick check). A failure
// leaves the database as it was: with showMessages the error box lets the user retry the step, abort
// (false) or ignore (true, not compacted); without it the result is false. Unless quiet, success shows
// "Database compacted successfully". The hourglass pointer is shown from the start of the work to the
// end. A work file "CompactedDB." and the database's file name beside it, which earlier versions of the
// program compacted into and a killed compaction left, is removed first.
bool CompactDatabaseFile(const QString &path, bool showMessages, bool quiet, const StepHook &hook = {});

// The compaction of a scenario window's closing: compacts the file quietly (the table editors that
// other windows keep open on it stay open) and shows each stage through status (its text and progress 0, 0.3, 0.6, 1.0),
// then closeStatus. Reports nothing; the database stays as it was when compaction fails.
void CompactDatabaseOnClosing(const QString &path, const std::function<void(const QString &text, double progress)> &status,
                              const std::function<void()> &closeStatus);

// The main window's "&Recreate MDB": replaces a chosen file by a new database from the template.
void RecreateDatabaseFile();
// The main window's "&Compact database": compacts a chosen database file.
void CompactChosenDatabaseFile();

} // namespace tarv
