#pragma once
// The desktop services that windows ask of the platform: message boxes, the input box, the file
// dialogs, the clipboard and opening a document, folder or web page with its default program.
// Everything goes through one replaceable instance so that tests can answer the prompts.

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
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
    // Opens a document, a folder or a web address with the desktop's default program, and returns at once.
    // The target is one argument; it is never run as a command line. `noProgram` runs when no program took
    // it: at once when the desktop's opener is missing, else whenever the opener ends saying so by its exit
    // status (see DesktopOpener.h).
    virtual void OpenWith(const QString &pathOrUrl, std::function<void()> noProgram) = 0;
    // Clipboard text. Setting it gives false when the clipboard did not take the text (read back).
    virtual bool SetClipboardText(const QString &text) = 0;
    virtual QString ClipboardText() = 0;
    // Lets pending window messages run once (no-op in tests).
    virtual void ProcessEvents() = 0;
};

// Opens a document, folder or web address with the desktop's default program, and returns at once. When
// no program can open it, a message names the target and says so, whenever that is known: the box is
// raised then, from the window the user works in then.
void OpenWithDefaultProgram(const QString &pathOrUrl);

// The instance in use: the real desktop services unless a test installed its own.
UiServices &Ui();
// Installs services (nullptr restores the desktop services); returns the previous ones.
UiServices *SetUi(UiServices *services);

// Every modal window of the program (the boxes and file dialogs above, print setup, the print selection,
// the editors and tools shown modal) opens by one rule, so that none opens beneath a window of the
// program: it belongs to the window the user works in, and it stays on top while any other window of the
// program does or another instance of the program shows a window on this display as it opens (any window of
// it may come to stay on top; where the display shows no other program's windows, while this instance was
// started beside another one), above those windows whenever the program
// comes back (its main window restored, the window on top clicked, Alt+Tab). The window the user works
// in is the program's modal window or active window; right after a box has closed (before its window is
// active again), the window the box was raised from; else the main window. A window that only shows how work goes (the progress window) is never that window: a box
// raised under it opens over the window the user works in.

// The window a modal window is raised from now, by that rule; nullptr before the main window exists.
QWidget *ModalOwner();

// Gives a modal window, before it shows, its owner and its stacking by that rule; a window that shows
// already keeps its place. When the placement ends (the window closed or hidden), the window gets back
// the parent and the on-top flag it had, so that a window kept between uses (the print selection, the
// shared text window) does not end with an owner that closes before it.
class ModalPlacement {
public:
    explicit ModalPlacement(QWidget *window);
    ~ModalPlacement();
    ModalPlacement(const ModalPlacement &) = delete;
    ModalPlacement &operator=(const ModalPlacement &) = delete;

    // True when the rule holds the window on top while it shows, whatever its own on-top flag says (the
    // window then says so where it offers that flag).
    bool HeldOnTop() const { return held_; }

private:
    QPointer<QWidget> window_;
    QPointer<QObject> raiser_;   // raises the window once it shows
    QPointer<QWidget> parent_;   // the parent it had
    QPointer<QWidget> owner_;    // the window it belongs to while placed
    bool onTop_ = false;         // the on-top flag it had
    bool placed_ = false;        // false for a window that showed already
    bool apart_ = false;         // on top while its owner is not: no transient of its owner
    bool held_ = false;          // held on top by the rule
};

// Shows a dialog modal by that rule and gives its result; a dialog taken away while it shows (with its
// owner) counts as rejected.
int ExecModal(QDialog *dialog);

// This is the window the boxes and dialogs belong to when none of the program's windows is active (the
// main window once it exists).
void SetDialogParent(QWidget *parent);

// Marks a window that only shows how work goes: no modal window takes it as its owner.
void MarkStatusWindow(QWidget *window);

// Marks this instance of the program as started beside another one. Where the display shows no other
// program's windows (no X display), its modal windows (the question whether to start at all included) then
// stay on top for the rest of its life, so that none opens beneath a window of the other instance that stays
// on top (its quick summary); where it shows them, each modal window follows what it shows as it opens.
void SetBesideAnotherInstance(bool beside);

} // namespace tarv
