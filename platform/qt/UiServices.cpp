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

namespace tarv {
namespace {

QPointer<QWidget> dialogParent;

class DesktopUiServices final : public UiServices {
public:
    MsgResult Message(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                      int defaultButton) override
    {
        QMessageBox box(dialogParent);
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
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
            box.addButton(b.qt);
        if (defaultButton >= 1 && defaultButton <= order.size())
            box.setDefaultButton(order[defaultButton - 1].qt);
        box.exec();
        auto *clicked = box.clickedButton();
        for (const B &b : order)
            if (clicked == box.button(b.qt))
                return b.result;
        // Closed with Escape or the window's close box.
        for (const B &b : order)
            if (b.result == MsgResult::Cancel || b.result == MsgResult::No)
                return b.result;
        return order.constLast().result;
    }

    QString InputBox(const QString &prompt, const QString &title, const QString &defaultText,
                     bool severalLines) override
    {
        if (!severalLines) {
            bool ok = false;
            QString text = QInputDialog::getText(dialogParent, title, prompt, QLineEdit::Normal, defaultText, &ok);
            return ok ? text : QString();
        }
        QInputDialog dialog(dialogParent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
        dialog.setTextValue(defaultText);
        // Room for a statement of a few lines; the box spans the dialog.
        const QFontMetrics metrics(dialog.font());
        dialog.resize(qMax(dialog.sizeHint().width(), metrics.averageCharWidth() * 72),
                      dialog.sizeHint().height() + metrics.lineSpacing() * 4);
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    }

    QString OpenFileName(const FileDialogRequest &r) override
    {
        QString selected = selectedFilter(r);
        return QFileDialog::getOpenFileName(dialogParent, r.title, startPath(r), r.filter, &selected);
    }
    QStringList OpenFileNames(const FileDialogRequest &r) override
    {
        QString selected = selectedFilter(r);
        return QFileDialog::getOpenFileNames(dialogParent, r.title, startPath(r), r.filter, &selected);
    }
    QString SaveFileName(const FileDialogRequest &r) override
    {
        // Overwriting is confirmed by the callers in the program's own words.
        QString selected = selectedFilter(r);
        return QFileDialog::getSaveFileName(dialogParent, r.title, startPath(r), r.filter, &selected,
                                            QFileDialog::DontConfirmOverwrite);
    }
    QString FolderName(const QString &title, const QString &folder) override
    {
        return QFileDialog::getExistingDirectory(dialogParent, title, folder);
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
