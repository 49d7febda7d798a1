// The environment page's file buttons: new, open and save the monthly environment file; the weather file.
#include "GrowController.h"

#include "EnvironmentFile.h"
#include "GrowControls.h"
#include "GrowHandlerSupport.h"
#include "UiServices.h"
#include "common/TARVModule.h"

#include <QFileInfo>

namespace tarv {

namespace {

// Moves the monthly environment table between the window's grid and files, and records which
// weather file is chosen. Opening and saving both pass through an EnvironmentFileContent: the grid
// is filled only after a whole read succeeded, and a file is written only from content that passed
// the cell check. The path in InputCell(Input::EnvironmentFile) changes only once its step has
// gone through, and the view button and save dialogs start from it. An empty name from a dialog
// ends a handler with nothing changed.
FileDialogRequest EnvironmentDialog(const QString &title, const QString &folder)
{
    FileDialogRequest r;
    r.title = title;
    r.folder = folder;
    r.filter = QStringLiteral("All Files (*.*);;Dat Files(*.Dat *.dat)");
    r.selectedFilter = 1;
    return r;
}

} // namespace

bool GrowController::OpenEnvironmentFile(const QString &path)
{
    // No file named is not a failure: the table stays as it is and the caller gets true without a
    // message.
    if (path.isEmpty())
        return true;
    if (!QFileInfo(path).isFile()) {
        // The table keeps its values, its unit and its path: nothing was read.
        Ui().Message(QStringLiteral("File '") + path + QStringLiteral("' not found!"), MsgButtons::OK,
                     MsgIcon::Critical);
        return false;
    }
    // Read into a local first, so a failed read leaves the grid, the unit and the path untouched.
    EnvironmentFileContent content;
    QString msg;
    if (!ReadEnvironmentFile(path, s.ModelSettings, content, msg)) {
        Ui().Message(msg);
        return false;
    }
    s.InputCell(Input::EnvironmentFile).text = path;
    PutEnvironmentIntoGrid(content, s.Fg2);
    // The unit follows the file; the values just read are not converted.
    const bool wasLoading = s.IsLoading;
    s.IsLoading = true;
    // Option5(0) is the metric choice and Option5(1) the English one; EnvSaveAs_Click reads the
    // same control to record the unit when it saves.
    SelectOption(QStringLiteral("Option5"), content.metric ? 0 : 1);
    SetEnvironmentGrid();
    // Puts back the earlier value rather than false, so a call made while the flag is already up
    // does not lower it for its caller.
    s.IsLoading = wasLoading;
    return true;
}

QString GrowController::EnvironmentDialogFolder()
{
    // Works on a copy, so the box keeps its text whatever the lookup does to its argument.
    QString current = s.InputCell(Input::EnvironmentFile).text;
    return FileExistsOrLocate(current, false) ? FolderOfPath(current) : UserFilesDialogFolder();
}

bool GrowController::ConfirmOverwrite(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return Ui().Message(QStringLiteral("The file '") + path + QStringLiteral("' already exists!\nDo you want to overwrite it?"),
                        MsgButtons::YesNo, MsgIcon::Question, ProgramTitle(), 2) == MsgResult::Yes;
}

void GrowController::EnvNew_Click()
{
    // The name of a file still to be written: the save dialog lets the user type a new one.
    const QString name = Ui().SaveFileName(EnvironmentDialog(QStringLiteral("Create Environment Data File"),
                                                             EnvironmentDialogFolder()));
    if (name.isEmpty() || !ConfirmOverwrite(name))
        return;
    // Nothing is written to disk here: the name goes into the box and the table is emptied.
    s.InputCell(Input::EnvironmentFile).text = name;
    // Starts at row 1 because row 0 holds the headings; the grid's own size also bounds both
    // loops, so a smaller grid is not overrun.
    for (int m = 1; m <= EnvironmentMonths && m < s.Fg2.rows; ++m)
        for (int c = EnvironmentColumn::First; c <= EnvironmentColumn::Last && c < s.Fg2.cols; ++c)
            s.Fg2.Cell(m, c).clear();
}

void GrowController::EnvOpen_Click()
{
    const QString name =
        Ui().OpenFileName(EnvironmentDialog(QStringLiteral("Open Environment Data File"), UserFilesDialogFolder()));
    if (!name.isEmpty())
        OpenEnvironmentFile(name);
}

void GrowController::EnvSaveAs_Click()
{
    const EnvironmentFileContent content =
        EnvironmentOfGrid(s.Fg2, s.Control(QStringLiteral("Option5(0)")).value == 1);
    // Checked before asking for a name, so a refused table never reaches the overwrite question.
    // Row 0 can stand for "no such cell" because it holds headings, not values.
    if (const CellPlace cell = UnwritableEnvironmentCell(content); cell.row > 0) {
        Ui().Message(QStringLiteral("The value of ") + s.Fg2.Cell(cell.row, 0) + QStringLiteral(", ") +
                         s.Fg2.Cell(0, cell.col) +
                         QStringLiteral(" holds a double quote, which an environment file cannot hold. "
                                        "The file was not saved."),
                     MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    const QString name =
        Ui().SaveFileName(EnvironmentDialog(QStringLiteral("Save Environment Data File"), EnvironmentDialogFolder()));
    if (name.isEmpty() || !ConfirmOverwrite(name))
        return;
    QString msg;
    if (!WriteEnvironmentFile(name, content, msg)) {
        Ui().Message(QStringLiteral("File '") + name + QStringLiteral("' could not be saved: ") + msg, MsgButtons::OK,
                     MsgIcon::Critical);
        return;
    }
    // Set only after the write succeeded, so after a failure the box still names the earlier file.
    s.InputCell(Input::EnvironmentFile).text = name;
    Ui().Message(QStringLiteral("File '") + name + QStringLiteral("' has been saved successfully"), MsgButtons::OK,
                 MsgIcon::Information);
}

void GrowController::Command14_Click()
{
    QString path = s.InputCell(Input::EnvironmentFile).text;
    if (FileExistsOrLocate(path, false))
        OpenWithDefaultProgram(path);
}

void GrowController::WeatherFileOpen_Click()
{
    FileDialogRequest r;
    r.title = QStringLiteral("Open Weather Data File");
    r.folder = UserFilesDialogFolder();
    r.filter = QStringLiteral("All Files (*.*);;Txt Files(*.Txt *.txt)");
    r.selectedFilter = 1;
    const QString name = Ui().OpenFileName(r);
    // A name that is not an existing file is dropped without a message, and the box keeps its
    // earlier path.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return;
    s.InputCell(Input::WeatherFile).text = name;
}

void GrowController::WeatherFileView_Click()
{
    QString path = s.InputCell(Input::WeatherFile).text;
    if (FileExistsOrLocate(path, false))
        OpenWithDefaultProgram(path);
}

} // namespace tarv
