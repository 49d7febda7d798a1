#pragma once
// frmInfo: the text window. Shows logs, messages, summaries and the user's notes, with Clean, Copy,
// Save, Print and Return, "Allow editing?", "Auto name?" and "Always on top?".
//
// InfoState and InfoController hold everything the window does; frmInfo only shows the state and
// forwards the user's actions. Openers work on the window (frmInfo::SetText, AppendText, SetCaption,
// SetTag, SetCheck1..3, SetOuterSize, ShowModeless/ShowModal).

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QToolButton;

namespace tarv {

struct InfoState {
    QString text;                        // TxtInfo
    QString caption = QStringLiteral("Info");
    QString tag;                         // base title for the caption after Save
    int check1 = 0;                      // "Allow editing?"
    int check2 = 0;                      // "Auto name?"
    int check3 = 0;                      // "Always on top?"
    int width = 5685;                    // outer size in twips
    int height = 3540;
};

// Places of the controls for an outer window size in twips (the window's resize rules).
struct InfoLayout {
    int width = 0, height = 0;           // the window's outer size after the minimum is applied
    QRect txtInfo, check1, check2, check3;
    QRect command5, command4, command3, command2, command1;   // Clean, Copy, Save, Print, Return
};
InfoLayout LayoutInfo(int outerWidth, int outerHeight);

inline constexpr int InfoMinWidth = 5800;
inline constexpr int InfoMinHeight = 4050;
inline constexpr int InfoTextGuardLength = 32000;

class InfoController {
public:
    explicit InfoController(InfoState &state);

    // The folder of automatic notes files (empty: the user files folder).
    QString notesFolder;
    // The clock of the dates written into files and printouts.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // Text set or appended by an opener or typed by the user; runs the text guard.
    void SetText(const QString &text);
    void AppendText(const QString &text);

    void SetCheck1(int value) { state_.check1 = value; }
    void SetCheck2(int value) { state_.check2 = value; }
    void SetCheck3(int value) { state_.check3 = value; }
    bool Editable() const { return state_.check1 != 0; }
    bool Topmost() const { return state_.check3 == 1; }

    // Return: asks to save a non-empty text. True when the window may close: nothing to save,
    // the user answered No, or the save succeeded. A cancelled or failed save keeps the window.
    bool Return();
    // Save: true when the file was written; the caption then names it.
    bool Save();
    void Print();
    void Copy();
    void Clean();

    // The next free automatic notes file name.
    QString NextNotesFileName() const;
    // The caption that names a saved file.
    static QString SavedCaption(const QString &tag, const QString &path);

private:
    void Guard();

    InfoState &state_;
};

class frmInfo : public QWidget {
    Q_OBJECT
public:
    explicit frmInfo(QWidget *parent = nullptr);
    ~frmInfo() override;

    // The shared default instance: created (hidden) on first use, discarded when closed.
    static frmInfo &Default();
    // The shared default instance when it exists, else nullptr (nothing is created).
    static frmInfo *DefaultIfOpen();

    InfoState &state() { return state_; }
    InfoController &controller() { return controller_; }

    // Opener's operations. Text set whole is shown from its first line and column; appended text
    // keeps the end of the text in view.
    void SetText(const QString &text);
    void AppendText(const QString &text);
    QString Text() const { return state_.text; }
    void SetCaption(const QString &caption);
    void SetTag(const QString &tag) { state_.tag = tag; }
    void SetCheck1(int value);
    void SetCheck2(int value);
    void SetCheck3(int value);
    void SetOuterSize(int widthTwips, int heightTwips);
    void ShowModeless();
    void ShowModal();

    // Controls, for the window's own wiring and tests.
    QPlainTextEdit *TxtInfo = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QCheckBox *Check3 = nullptr;
    QToolButton *Command5 = nullptr;   // Clean
    QToolButton *Command4 = nullptr;   // Copy
    QToolButton *Command3 = nullptr;   // Save
    QToolButton *Command2 = nullptr;   // Print
    QToolButton *Command1 = nullptr;   // Return

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyTopmost();
    void applyLayout();

    InfoState state_;
    InfoController controller_;
    bool refreshing_ = false;
    bool modal_ = false;
    // Shown modal above another window of the program that stays on top: held on top while it shows.
    bool heldOnTop_ = false;
    // Appended text keeps the end in view; text set whole is shown from its first line and column.
    bool followEnd_ = false;
};

// The Tools menu's notes editor: a new text window, editable, saving under automatic names.
frmInfo *OpenNotesEditor();

} // namespace tarv
