#pragma once
// The desktop services that windows ask of the platform: message boxes, the input box, the file
// dialogs, the clipboard and opening a document, folder or web page with its default program.
// Everything goes through one replaceable instance so that tests can answer the prompts.

#include <QString>
#include <QStringList>

class QWidget;

namespace tarv {

enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The program's own title for message boxes that name none.
inline QString ProgramTitle() { return QStringLiteral("Tarvane"); }

struct FileDialogRequest {
    QString title;
    QString folder;       // start folder
    QString fileName;     // proposed name (save) or empty
    QString filter;       // "All Files (*.*);;TRH Files (*.TRH)"
    int selectedFilter = 0;   // the entry of `filter` selected when the dialog opens, from 0
};

class UiServices {
public:
    virtual ~UiServices() = default;

    // defaultButton: 1, 2 or 3, counted from the left as the buttons are shown.
    virtual MsgResult Message(const QString &text, MsgButtons buttons = MsgButtons::OK,
                              MsgIcon icon = MsgIcon::None, const QString &title = ProgramTitle(),
                              int defaultButton = 1) = 0;
    // The input box: the typed text, or an empty text when cancelled. With severalLines its box takes
    // several lines across the dialog's width (a statement rather than a name or a number).
    virtual QString InputBox(const QString &prompt, const QString &title = ProgramTitle(),
                             const QString &defaultText = {}, bool severalLines = false) = 0;
    // File dialogs: the chosen path, or an empty text when cancelled.
    virtual QString OpenFileName(const FileDialogRequest &request) = 0;
    virtual QStringList OpenFileNames(const FileDialogRequest &request) = 0;
    virtual QString SaveFileName(const FileDialogRequest &request) = 0;
    virtual QString FolderName(const QString &title, const QString &folder) = 0;
    // Opens a document, a folder or a web address with the desktop's default program.
    // The target is one argument; it is never run as a command line.
    virtual bool OpenWith(const QString &pathOrUrl) = 0;
    // Clipboard text. Setting it gives false when the clipboard did not take the text (read back).
    virtual bool SetClipboardText(const QString &text) = 0;
    virtual QString ClipboardText() = 0;
    // Lets pending window messages run once (no-op in tests).
    virtual void ProcessEvents() = 0;
};

// Opens a document, folder or web address with the desktop's default program. When no program can
// open it, a message names the target and says so; the result is then false.
bool OpenWithDefaultProgram(const QString &pathOrUrl);

// The instance in use: the real desktop services unless a test installed its own.
UiServices &Ui();
// Installs services (nullptr restores the desktop services); returns the previous ones.
UiServices *SetUi(UiServices *services);

// The desktop services' boxes and dialogs open above the window they are raised from (the program's
// modal box or active window) and stay on top while any window of the program does. This is the window
// they belong to when none of the program's windows is active (the main window once it exists).
void SetDialogParent(QWidget *parent);

} // namespace tarv
