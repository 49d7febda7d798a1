#include "UiServices.h"

#include "DesktopOpener.h"
#include "OtherInstanceWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace tarv {
namespace {

QPointer<QWidget> dialogParent;

// True in an instance of the program started beside another one: it counts as beside that one for the
// rest of its life only on a window system that shows no windows of other programs; elsewhere what the
// display shows is followed (see ModalPlacement).
bool besideAnotherInstance = false;

// The window that the last box or dialog was raised from.
QPointer<QWidget> lastOwner;

const char *const StatusWindowProperty = "tarvStatusWindow";

bool StaysOnTop(const QWidget *window) { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// A shown window that the user works in: not a window that only shows how work goes.
bool Owns(const QWidget *window)
{
    return window && window->isVisible() && !window->property(StatusWindowProperty).toBool();
}

// True when a window of the program other than `window` shows and stays on top of the others.
bool AnotherStaysOnTop(const QWidget *window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [window](const QWidget *w) {
        return w != window && w->isVisible() && StaysOnTop(w);
    });
}

// Gives a window that is not shown the parent and on-top flag given, in its place and size.
void Reparent(QWidget *window, QWidget *parent, bool onTop)
{
    if (window->parentWidget() == parent && StaysOnTop(window) == onTop)
        return;
    const QPoint place = window->pos();
    const bool placed = window->testAttribute(Qt::WA_Moved);
    window->setParent(parent, window->windowFlags());
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (placed)
        window->move(place);
}

// Raises and activates a window once it shows. A window manager may map a new window beneath the one
// that has the focus (against focus stealing), and so beneath a window that stays on top; raised, it
// comes to the top of its layer.
//
// A modal window that stays on top while its owner does not is shown to the window manager as a
// transient of the program as a whole, not of its owner: a window manager that raises a modal window's
// owner in its stead (as Openbox does) would otherwise never bring it above the windows on top again,
// and the program that comes back (its main window restored, the quick summary clicked, Alt+Tab) would
// show it beneath them, where it takes no click. Raised on its own, it comes back above them.
class RaiseWhenShown final : public QObject {
public:
    RaiseWhenShown(QWidget *window, bool apartFromOwner) : QObject(window), apart_(apartFromOwner)
    {
        window->installEventFilter(this);
    }

    // True when the window had the focus as it was hidden last.
    bool ActiveWhenHidden() const { return activeWhenHidden_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (!window)
            return false;
        if (event->type() == QEvent::Show) {
            // (Before the window maps: the window system reads it then.)
            if (apart_ && window->windowModality() == Qt::ApplicationModal && window->windowHandle())
                window->windowHandle()->setTransientParent(nullptr);
            QTimer::singleShot(0, window, [window] {
                window->raise();
                window->activateWindow();
            });
        } else if (event->type() == QEvent::Hide) {
            activeWhenHidden_ = window->isActiveWindow();
        }
        return false;
    }

private:
    bool apart_;
    bool activeWhenHidden_ = false;
};

// A box as wide as its text makes it may be too narrow for its title, which the window manager then shortens
// ("T...e"): the box is made wide enough for the title in the desktop's title font, bold, with room for the
// buttons of the title bar.
void RoomForTitle(QMessageBox *box)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int wanted = metrics.horizontalAdvance(box->windowTitle()) + 6 * metrics.height();
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

QWidget *ModalOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget(); Owns(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); Owns(active))
        return active;
    if (Owns(lastOwner))
        return lastOwner;
    return dialogParent;
}

ModalPlacement::ModalPlacement(QWidget *window) : window_(window)
{
    if (!window || window->isVisible())
        return;
    parent_ = window->parentWidget();
    onTop_ = StaysOnTop(window);
    placed_ = true;
    QWidget *owner = ModalOwner();
    if (owner == window || (owner && window->isAncestorOf(owner)))
        owner = parent_;
    lastOwner = owner;
    owner_ = owner;
    // Above a window of the program that stays on top of the others (or of another instance of the
    // program), a window that does not would be hidden: it takes the keys but no click. Another instance
    // counts while the display shows a window of it as this window opens (not once it has quit); only where
    // the display shows no other program's windows does the start beside another one decide.
    held_ = AnotherStaysOnTop(window) || AnotherInstanceShows().value_or(besideAnotherInstance);
    const bool onTop = onTop_ || held_;
    Reparent(window, owner, onTop);
    apart_ = onTop && !(owner && StaysOnTop(owner->window()));
    raiser_ = new RaiseWhenShown(window, apart_);
}

ModalPlacement::~ModalPlacement()
{
    // The window manager gives the focus back to a closed window's owner only when it knows that owner.
    const bool focusBack = apart_ && raiser_ && static_cast<RaiseWhenShown *>(raiser_.data())->ActiveWhenHidden();
    delete raiser_;
    if (placed_ && window_ && !window_->isVisible())
        Reparent(window_, parent_, onTop_);
    if (focusBack && owner_ && owner_->isVisible() && !owner_->isMinimized())
        owner_->activateWindow();
}

int ExecModal(QDialog *dialog)
{
    QPointer<QDialog> guard(dialog);
    int result = QDialog::Rejected;
    {
        const ModalPlacement placement(dialog);
        result = dialog->exec();
    }
    return guard ? result : QDialog::Rejected;
}

namespace {

class DesktopUiServices final : public UiServices {
public:
    MsgResult Message(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                      int defaultButton) override
    {
        // Made on the heap: the owner it belongs to may close while the box shows.
        QPointer<QMessageBox> box = new QMessageBox;
        box->setWindowTitle(title);
        box->setText(text);
        switch (icon) {
        case MsgIcon::None: box->setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Critical: box->setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box->setIcon(QMessageBox::Information); break;
        }
        struct B { QMessageBox::StandardButton qt; MsgResult result; };
        QList<B> order;
        switch (buttons) {
        case MsgButtons::OK: order = {{QMessageBox::Ok, MsgResult::OK}}; break;
        case MsgButtons::OKCancel: order = {{QMessageBox::Ok, MsgResult::OK}, {QMessageBox::Cancel, MsgResult::Cancel}}; break;
        case MsgButtons::AbortRetryIgnore:
            order = {{QMessageBox::Abort, MsgResult::Abort}, {QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Ignore, MsgResult::Ignore}};
            break;
        case MsgButtons::YesNoCancel:
            order = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}, {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
        case MsgButtons::YesNo: order = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}}; break;
        case MsgButtons::RetryCancel: order = {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}}; break;
        }
        for (const B &b : order)
            box->addButton(b.qt);
        if (defaultButton >= 1 && defaultButton <= order.size())
            box->setDefaultButton(order[defaultButton - 1].qt);
        RoomForTitle(box);
        ExecModal(box);
        const QAbstractButton *clicked = box ? box->clickedButton() : nullptr;
        MsgResult result = order.constLast().result;
        bool answered = false;
        for (const B &b : order)
            if (box && clicked && clicked == box->button(b.qt)) {
                result = b.result;
                answered = true;
            }
        delete box;
        if (answered)
            return result;
        // Closed with Escape or the window's close box.
        for (const B &b : order)
            if (b.result == MsgResult::Cancel || b.result == MsgResult::No)
                return b.result;
        return order.constLast().result;
    }

    QString InputBox(const QString &prompt, const QString &title, const QString &defaultText,
                     bool severalLines) override
    {
        QPointer<QInputDialog> dialog = new QInputDialog;
        dialog->setWindowTitle(title);
        dialog->setLabelText(prompt);
        dialog->setInputMode(QInputDialog::TextInput);
        dialog->setTextValue(defaultText);
        if (severalLines) {
            dialog->setOption(QInputDialog::UsePlainTextEditForTextInput);
            // Room for a statement of a few lines; the box spans the dialog.
            const QFontMetrics metrics(dialog->font());
            dialog->resize(qMax(dialog->sizeHint().width(), metrics.averageCharWidth() * 72),
                           dialog->sizeHint().height() + metrics.lineSpacing() * 4);
        }
        const bool ok = ExecModal(dialog) == QDialog::Accepted;
        const QString text = ok && dialog ? dialog->textValue() : QString();
        delete dialog;
        return text;
    }

    QString OpenFileName(const FileDialogRequest &r) override
    {
        return FileDialog(r.title, startPath(r), r.filter, selectedFilter(r), QFileDialog::ExistingFile).value(0);
    }
    QStringList OpenFileNames(const FileDialogRequest &r) override
    {
        return FileDialog(r.title, startPath(r), r.filter, selectedFilter(r), QFileDialog::ExistingFiles);
    }
    QString SaveFileName(const FileDialogRequest &r) override
    {
        // Overwriting is confirmed by the callers in the program's own words.
        return FileDialog(r.title, startPath(r), r.filter, selectedFilter(r), QFileDialog::AnyFile,
                          QFileDialog::AcceptSave, QFileDialog::DontConfirmOverwrite)
            .value(0);
    }
    QString FolderName(const QString &title, const QString &folder) override
    {
        return FileDialog(title, folder, QString(), QString(), QFileDialog::Directory, QFileDialog::AcceptOpen,
                          QFileDialog::ShowDirsOnly)
            .value(0);
    }
    void OpenWith(const QString &pathOrUrl, std::function<void()> noProgram) override
    {
        StartDesktopOpener(pathOrUrl, std::move(noProgram));
    }
    bool SetClipboardText(const QString &text) override
    {
        QClipboard *clipboard = QApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->setText(text);
        return clipboard->text() == text;
    }
    QString ClipboardText() override { return QApplication::clipboard()->text(); }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

private:
    // A file dialog as the file dialog functions of the toolkit make it, above the window it is raised
    // from: the chosen files, none when cancelled.
    static QStringList FileDialog(const QString &title, const QString &path, const QString &filter,
                                  const QString &selectedFilter, QFileDialog::FileMode mode,
                                  QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen,
                                  QFileDialog::Options options = {})
    {
        QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title, path, filter);
        dialog->setFileMode(mode);
        dialog->setAcceptMode(accept);
        dialog->setOptions(options);
        if (!selectedFilter.isEmpty())
            dialog->selectNameFilter(selectedFilter);
        const bool ok = ExecModal(dialog) == QDialog::Accepted;
        QStringList files;
        if (ok && dialog)
            for (const QUrl &url : dialog->selectedUrls())
                files << url.toLocalFile();
        delete dialog;
        return files;
    }
    static QString selectedFilter(const FileDialogRequest &r)
    {
        const QStringList entries = r.filter.split(QStringLiteral(";;"));
        return r.selectedFilter >= 0 && r.selectedFilter < entries.size() ? entries[r.selectedFilter] : QString();
    }
    static QString startPath(const FileDialogRequest &r)
    {
        if (r.fileName.isEmpty())
            return r.folder;
        if (r.folder.isEmpty())
            return r.fileName;
        return r.folder + QLatin1Char('/') + r.fileName;
    }
};

DesktopUiServices desktop;
UiServices *current = &desktop;

} // namespace

UiServices &Ui() { return *current; }

UiServices *SetUi(UiServices *services)
{
    UiServices *previous = current;
    current = services ? services : &desktop;
    return previous;
}

void SetDialogParent(QWidget *parent) { dialogParent = parent; }

void MarkStatusWindow(QWidget *window) { window->setProperty(StatusWindowProperty, true); }

void SetBesideAnotherInstance(bool beside) { besideAnotherInstance = beside; }

void OpenWithDefaultProgram(const QString &pathOrUrl)
{
    Ui().OpenWith(pathOrUrl, [pathOrUrl] {
        Ui().Message(QStringLiteral("No program could open '") + pathOrUrl + QStringLiteral("'."), MsgButtons::OK,
                     MsgIcon::Exclamation);
    });
}

} // namespace tarv
