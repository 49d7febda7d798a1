#pragma once
// frmStatus: the one progress window ("Task status") that long operations drive: a progress bar
// from 0 to 1, an optional line of text and an optional picture, in the lower right corner of the
// screen and always on top.
//
// Drivers: frmStatus::Touch() (the first touch creates and shows the window), then the setters;
// frmStatus::Unload() when the work is finished or fails. The next touch starts from the defaults.
// Work that can be cancelled offers "Cancel" in place of "Hide"; the window is application-modal
// meanwhile, so that nothing else of the program takes input under that work.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tarv {

struct StatusState {
    double progress = 0;          // 0 to 1
    bool progressVisible = true;
    QString text;
    bool textVisible = false;
    bool pictureVisible = false;
    bool cancellable = false;       // "Cancel" in place of "Hide", application-modal
    bool cancelRequested = false;   // "Cancel" pressed (or the window asked to close) since then
};

class frmStatus : public QWidget {
    Q_OBJECT
public:
    // The one instance: created, placed, made topmost and shown on the first touch.
    static frmStatus &Touch();
    // The same for work that can be cancelled (or no longer): a window it loads is modal from its
    // first showing, before it lets pending messages run.
    static frmStatus &Touch(bool cancellable);
    static bool Loaded();
    // Closes the window; every control goes back to its default.
    static void Unload();

    const StatusState &state() const { return state_; }

    void SetProgress(double fraction);
    void SetProgressVisible(bool visible);
    void SetText(const QString &text);
    void SetTextVisible(bool visible);
    void SetPictureVisible(bool visible);
    // The picture shown in PictureInfo: 1 or 2.
    void SetPicture(int image);
    // Shows the window without waiting (harmless when shown).
    void ShowModeless();
    // "Hide": the window stays loaded; later updates show with the next ShowModeless.
    void HideWindow();
    // Offers "Cancel" (application-modal) or "Hide" again; a change clears a pending request.
    void SetCancellable(bool cancellable);

    // Outer place of the window on a screen of the given size, in twips.
    static QPoint PlaceOnScreen(int screenWidthTwips, int screenHeightTwips);

    QProgressBar *ProgressBar = nullptr;
    QLineEdit *TextInfo = nullptr;
    QLabel *PictureInfo = nullptr;
    QPushButton *Command1 = nullptr;        // "Hide"
    QPushButton *CancelButton = nullptr;    // "Cancel", in its place while work can be cancelled

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    frmStatus();
    void Load();
    void Cancel_Click();

    StatusState state_;
    bool unloading_ = false;
};

inline constexpr int StatusWidthTwips = 5415;
inline constexpr int StatusHeightTwips = 1050;

} // namespace tarv
