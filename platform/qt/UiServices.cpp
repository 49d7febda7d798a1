#include "UiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace tarv {
namespace {

QPointer<QWidget> dialogParent;

bool StaysOnTop(const QWidget *window) { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// The window that the last box or dialog was raised from.
QPointer<QWidget> lastOwner;

// The window a box or dialog is raised from and opens above: the program's modal box or active window;
// right after a box has closed (before its window is active again), the window the box was raised from;
// else the main window.
QWidget *DialogOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (lastOwner && lastOwner->isVisible())
        return lastOwner;
    return dialogParent;
}

// A box stays on top as long as any window of the program does: a window that stays on top of the others
// would otherwise hide the box, which then takes the keys but no click.
void KeepAbove(QWidget *box)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.begin(), windows.end(),
                    [box](const QWidget *w) { return w != box && w->isVisible() && StaysOnTop(w); }))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Shows a box made by the caller, modal and above its owner, and gives its result. A box taken away while
// it shows (with its owner) counts as cancelled.
int Run(QDialog *box)
{
    QPointer<QDialog> guard(box);
    lastOwner = box->parentWidget();
    KeepAbove(box);
    const int result = box->exec();
    return guard ? result : QDialog::Rejected;
}

class DesktopUiServices final : public UiServices {
public:
    MsgResult Message(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                      int defaultButton) override
    {
        // Made on the heap: the owner it belongs to may close while the box shows.
        QPointer<QMessageBox> box = new QMessageBox(DialogOwner());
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
        Run(box);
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
        QPointer<QInputDialog> dialog = new QInputDialog(DialogOwner());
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
        const bool ok = Run(dialog) == QDialog::Accepted;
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
    bool OpenWith(const QString &pathOrUrl) override
    {
        const QUrl url = pathOrUrl.contains(QStringLiteral("://")) ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl);
        return QDesktopServices::openUrl(url);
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
        QPointer<QFileDialog> dialog = new QFileDialog(DialogOwner(), title, path, filter);
        dialog->setFileMode(mode);
        dialog->setAcceptMode(accept);
        dialog->setOptions(options);
        if (!selectedFilter.isEmpty())
            dialog->selectNameFilter(selectedFilter);
        const bool ok = Run(dialog) == QDialog::Accepted;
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

bool OpenWithDefaultProgram(const QString &pathOrUrl)
{
    if (Ui().OpenWith(pathOrUrl))
        return true;
    Ui().Message(QStringLiteral("No program could open '") + pathOrUrl + QStringLiteral("'."), MsgButtons::OK,
                 MsgIcon::Exclamation);
    return false;
}

} // namespace tarv
