/*
 * Keeps the window's content in one InfoState that the controller and the widget share. Text from
 * an opener or from typing goes through InfoController, which saves a text that has grown too long
 * to a file and puts a short note in its place. refresh() then copies the state into the controls,
 * with refreshing_ raised so that their change signals do not come back as user input. Places are
 * computed in twips and turned into pixels by applyLayout(). Closing the window deletes it, so a
 * pointer that may outlive it should be a QPointer.
 */
#include "frmInfo.h"

#include "Printer.h"
#include "RuntimeError.h"
#include "SharedText.h"
#include "UiServices.h"
#include "WindowPictures.h"
#include "WindowSupport.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

namespace tarv {

// Sizes below the minimum are raised first, so no rectangle can get a negative size. The default
// 5685 x 3540 becomes 5800 x 4050, which gives the text 5415 x 2652 twips and puts Check1 at 3000,
// 228 below the end of the text.
InfoLayout LayoutInfo(int outerWidth, int outerHeight)
{
    InfoLayout l;
    const int w = outerWidth < InfoMinWidth ? InfoMinWidth : outerWidth;
    const int h = outerHeight < InfoMinHeight ? InfoMinHeight : outerHeight;
    l.width = w;
    l.height = h;
    l.txtInfo = QRect(120, 120, w - 385, h - 1398);
    l.check1 = QRect(120, h - 1050, 1500, 252);
    l.check2 = QRect(120, h - 810, 1500, 252);
    l.check3 = QRect(1620, h - 1050, 1500, 252);
    l.command5 = QRect(w - 2560, h - 1050, 400, 400);
    l.command4 = QRect(w - 2080, h - 1050, 400, 400);
    l.command3 = QRect(w - 1600, h - 1050, 400, 400);
    l.command2 = QRect(w - 1120, h - 1050, 400, 400);
    l.command1 = QRect(w - 640, h - 1050, 400, 400);
    return l;
}

InfoController::InfoController(InfoState &state) : state_(state) {}

void InfoController::SetText(const QString &text)
{
    state_.text = text;
    Guard();
}

void InfoController::AppendText(const QString &text)
{
    state_.text += text;
    Guard();
}

// Moves an overlong text out to a file: 32000 characters still pass, 32001 start a save. If that
// save fails the long text stays whole, and the next set or append tries again.
void InfoController::Guard()
{
    if (state_.text.size() <= InfoTextGuardLength)
        return;
    // Automatic naming is switched on, and stays on, so that Save() picks the name itself and no
    // file dialog opens. Save() also sets the caption, which is why the message built after it
    // names the new file.
    state_.check2 = 1;
    // The text is replaced only once it is safely in a file.
    if (Save())
        state_.text = QStringLiteral("!!!!! Text saved to ") + state_.caption + QStringLiteral(" !!!!!\n\n");
}

bool InfoController::Return()
{
    if (state_.text.isEmpty())
        return true;
    if (Ui().Message(QStringLiteral("Do you want to save the information?"), MsgButtons::YesNo, MsgIcon::None,
                     QStringLiteral("Info")) != MsgResult::Yes)
        return true;
    return Save();
}

QString InfoController::NextNotesFileName() const
{
    QString folder = notesFolder.isEmpty() ? UserFilesFolderPath() : notesFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    for (int number = 0;; ++number) {
        const QString name = folder + QStringLiteral("Notes") + QString::number(number).rightJustified(4, QLatin1Char('0'))
                             + QStringLiteral(".TXT");
        if (!FileExistsPlain(name))
            return name;
    }
}

// Up to 20 characters the path appears whole, beyond that by its last 20, where the file name
// stands. With the tag "Notes editor", C:/Data/Notes0000.TXT has 21 characters and gives "Notes
// editor (...:/Data/Notes0000.TXT)".
QString InfoController::SavedCaption(const QString &tag, const QString &path)
{
    if (path.size() <= 20)
        return tag + QStringLiteral(" (") + path + QLatin1Char(')');
    return tag + QStringLiteral(" (...") + path.right(20) + QLatin1Char(')');
}

bool InfoController::Save()
{
    QString path;
    if (state_.check2 == 1) {
        path = NextNotesFileName();
    } else {
        FileDialogRequest request;
        request.title = QStringLiteral("Save");
        request.folder = UserFilesFolderPath(false);
        request.filter = QStringLiteral("All Files (*.*);;Text Files(*.TXT *.txt)");
        request.selectedFilter = 1;
        path = Ui().SaveFileName(request);
        if (path.isEmpty())
            return false;
        if (FileExistsPlain(path)
            && Ui().Message(QStringLiteral("The file '") + path + QStringLiteral("' already exists!\n")
                                + QStringLiteral("Do you want to overwrite it?"),
                            MsgButtons::YesNo, MsgIcon::Question, ProgramTitle(), 2)
                   != MsgResult::Yes)
            return false;
    }

    WaitCursor wait;
    QStringList lines;
    lines << QStringLiteral("TARV - InfoNotes (") + DateTimeText(now()) + QLatin1Char(')') << QString();
    QString body = state_.text;
    // Without this step a CR would stay at the end of each line of a text with CR LF. It works on
    // a copy, so the window's text keeps its own line ends.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines << body.split(QLatin1Char('\n'));
    QString error;
    if (!WriteTextLines(path, lines, error)) {
        Ui().Message(error, MsgButtons::OK, MsgIcon::None, ProgramTitle());
        return false;
    }
    // The caption is built from the tag, not from the old caption, so repeated saves do not pile
    // up file names in it.
    state_.caption = SavedCaption(state_.tag, path);
    return true;
}

// An rt::RuntimeError raised while the job is built or closed leads to KillDoc() before the
// message, so the job is dropped without waiting for the user's answer.
void InfoController::Print()
{
    WaitCursor wait;
    PrinterDevice &printer = Printer();
    try {
        printer.SetDocumentName(QStringLiteral("TARV - ") + state_.caption);
        printer.SetFont(QStringLiteral("Courier New"), 10);
        // Each block ends with the printer's own line break after the two of the heading.
        printer.WriteLine(QStringLiteral("TARV - ") + state_.caption + QStringLiteral(" on") + DateTimeText(now())
                          + QStringLiteral("\n\n"));
        printer.WriteLine(state_.text);
        printer.EndDoc();
    } catch (const rt::RuntimeError &error) {
        printer.KillDoc();
        Ui().Message(QString::fromStdString(error.description()), MsgButtons::OK, MsgIcon::None, ProgramTitle());
    }
}

void InfoController::Copy()
{
    Ui().SetClipboardText(QString());
    ReportCopied(Ui().SetClipboardText(state_.text));
}

void InfoController::Clean()
{
    if (Ui().Message(QStringLiteral("Do you want to erase the current notes?"), MsgButtons::YesNo,
                     MsgIcon::Question)
        == MsgResult::Yes)
        SetText(QString());
}

// ---------------------------------------------------------------------------------------------

namespace {
QPointer<frmInfo> defaultInfo;

QToolButton *PictureButton(QWidget *parent, ButtonPicture picture, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(ButtonIcon(picture));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAutoRaise(false);
    return button;
}
} // namespace

frmInfo::frmInfo(QWidget *parent) : QWidget(parent, Qt::Window), controller_(state_)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(state_.caption);
    setFont(WindowFont());

    TxtInfo = new QPlainTextEdit(this);
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    TxtInfo->setFont(font);
    TxtInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TxtInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtInfo->setReadOnly(true);

    Check1 = new QCheckBox(QStringLiteral("Allow editing?"), this);
    Check2 = new QCheckBox(QStringLiteral("Auto name?"), this);
    Check3 = new QCheckBox(QStringLiteral("Always on top?"), this);
    Command5 = PictureButton(this, ButtonPicture::Clean, QStringLiteral("Clean"));
    Command4 = PictureButton(this, ButtonPicture::Copy, QStringLiteral("Copy"));
    Command3 = PictureButton(this, ButtonPicture::Save, QStringLiteral("Save"));
    Command2 = PictureButton(this, ButtonPicture::Print, QStringLiteral("Print"));
    Command1 = PictureButton(this, ButtonPicture::Return, QStringLiteral("Return"));

    // After SetText() the state differs from the typed text only if Guard() replaced it, and then
    // the controls are filled from the state again. Otherwise the title alone is updated and the
    // cursor stays where the user types.
    connect(TxtInfo, &QPlainTextEdit::textChanged, this, [this] {
        if (refreshing_)
            return;
        const QString typed = TxtInfo->toPlainText();
        followEnd_ = true;   // the user writes on; a text the guard replaced keeps its end in view
        controller_.SetText(typed);
        if (state_.text != typed)
            refresh();
        else
            setWindowTitle(state_.caption);
    });
    connect(Check1, &QCheckBox::stateChanged, this, [this](int value) {
        if (!refreshing_)
            SetCheck1(value == Qt::Checked ? 1 : value == Qt::PartiallyChecked ? 2 : 0);
    });
    connect(Check2, &QCheckBox::stateChanged, this, [this](int value) {
        if (!refreshing_)
            SetCheck2(value == Qt::Checked ? 1 : value == Qt::PartiallyChecked ? 2 : 0);
    });
    connect(Check3, &QCheckBox::stateChanged, this, [this](int value) {
        if (!refreshing_)
            SetCheck3(value == Qt::Checked ? 1 : value == Qt::PartiallyChecked ? 2 : 0);
    });
    connect(Command5, &QToolButton::clicked, this, [this] { controller_.Clean(); refresh(); });
    connect(Command4, &QToolButton::clicked, this, [this] { controller_.Copy(); });
    connect(Command3, &QToolButton::clicked, this, [this] { controller_.Save(); refresh(); });
    connect(Command2, &QToolButton::clicked, this, [this] { controller_.Print(); });
    // refresh() runs before the close, so a window that stays open after a failed save shows the
    // current state. The local named close hides the method, hence this->close().
    connect(Command1, &QToolButton::clicked, this, [this] {
        const bool close = controller_.Return();
        refresh();
        if (close)
            this->close();
    });

    // The default size is below the minimum, so setMinimumSize() enlarges the window. A hidden
    // window gets its resize event only when it is shown, so applyLayout() is called by hand
    // below.
    resize(InnerSizeOfOuterTwips(state_.width, state_.height));
    setMinimumSize(InnerSizeOfOuterTwips(InfoMinWidth, InfoMinHeight));
    refresh();
    applyLayout();
}

frmInfo::~frmInfo() = default;

// The tag is set along with the caption because Save() builds the next caption from it. The
// returned pointer is good only until the user closes the window.
frmInfo *OpenNotesEditor()
{
    auto *notes = new frmInfo();
    notes->SetCaption(QStringLiteral("Notes editor"));
    notes->SetTag(QStringLiteral("Notes editor"));
    notes->SetCheck1(1);
    notes->SetCheck2(1);
    notes->ShowModeless();
    return notes;
}

frmInfo &frmInfo::Default()
{
    if (!defaultInfo)
        defaultInfo = new frmInfo();
    return *defaultInfo;
}

frmInfo *frmInfo::DefaultIfOpen() { return defaultInfo; }

void frmInfo::refresh()
{
    refreshing_ = true;
    // The text is replaced only if it differs, because setPlainText() also drops the cursor
    // position, the selection and the undo history.
    if (TxtInfo->toPlainText() != state_.text) {
        TxtInfo->setPlainText(state_.text);
        // A log that grows follows its end; a text put in whole is read from its start.
        TxtInfo->moveCursor(followEnd_ ? QTextCursor::End : QTextCursor::Start);
        if (!followEnd_)
            TxtInfo->horizontalScrollBar()->setValue(0);
    }
    TxtInfo->setReadOnly(!controller_.Editable());
    Check1->setCheckState(state_.check1 == 0 ? Qt::Unchecked : state_.check1 == 1 ? Qt::Checked : Qt::PartiallyChecked);
    Check2->setCheckState(state_.check2 == 0 ? Qt::Unchecked : state_.check2 == 1 ? Qt::Checked : Qt::PartiallyChecked);
    // Held on top while it is modal, the window shows its box ticked, and the box cannot be cleared then.
    Check3->setCheckState(heldOnTop_ || state_.check3 == 1 ? Qt::Checked
                          : state_.check3 == 0             ? Qt::Unchecked
                                                           : Qt::PartiallyChecked);
    Check3->setEnabled(!heldOnTop_);
    setWindowTitle(state_.caption);
    refreshing_ = false;
}

void frmInfo::SetText(const QString &text)
{
    followEnd_ = false;
    controller_.SetText(text);
    refresh();
}

void frmInfo::AppendText(const QString &text)
{
    followEnd_ = true;
    controller_.AppendText(text);
    refresh();
}

void frmInfo::SetCaption(const QString &caption)
{
    state_.caption = caption;
    setWindowTitle(caption);
}

void frmInfo::SetCheck1(int value)
{
    controller_.SetCheck1(value);
    refresh();
}

void frmInfo::SetCheck2(int value)
{
    controller_.SetCheck2(value);
    refresh();
}

void frmInfo::SetCheck3(int value)
{
    controller_.SetCheck3(value);
    refresh();
    applyTopmost();
}

// Qt hides a window when its flags change, so place, size and visibility are read first and
// restored afterwards. The early return spares the window this when the flag is already right.
void frmInfo::applyTopmost()
{
    const bool wanted = controller_.Topmost();
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == wanted)
        return;
    // Neither the place nor the size change; a window that was never placed is placed when it is shown.
    const QPoint place = pos();
    const QSize inner = size();
    const bool shown = isVisible();
    const bool placed = testAttribute(Qt::WA_Moved);
    setWindowFlag(Qt::WindowStaysOnTopHint, wanted);
    resize(inner);
    if (placed)
        move(place);
    else
        setAttribute(Qt::WA_Moved, false);
    if (shown)
        show();
}

void frmInfo::SetOuterSize(int widthTwips, int heightTwips)
{
    state_.width = widthTwips;
    state_.height = heightTwips;
    resize(InnerSizeOfOuterTwips(widthTwips, heightTwips));
    applyLayout();
}

void frmInfo::ShowModeless()
{
    if (!isVisible())
        PlaceOnScreen(this);
    show();
    raise();
    activateWindow();
}

// Blocks the caller by running events until the window is hidden or destroyed. The placement lives
// in the inner block so that it ends before the window is made non-modal again.
void frmInfo::ShowModal()
{
    QPointer<frmInfo> self(this);
    {
        const ModalPlacement placement(this);
        // Above another window of the program that stays on top (or beside another instance), the placement
        // keeps this one on top too, or it would be lost beneath: its "Always on top?" box says so while it
        // shows.
        heldOnTop_ = placement.HeldOnTop();
        refresh();
        setWindowModality(Qt::ApplicationModal);
        if (!isVisible())
            PlaceOnScreen(this);
        show();
        QEventLoop loop;
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        // self turns null if the window is destroyed while events run, so it is tested before
        // isVisible() and again before any member is touched.
        while (self && self->isVisible()) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!self)
            return;
        // With the flag cleared, the last refresh() lets Check3 show the stored check3 again,
        // which holding the window on top never changed.
        heldOnTop_ = false;
    }
    setWindowModality(Qt::NonModal);
    refresh();
}

void frmInfo::applyLayout()
{
    const QSize outer = OuterTwipsOfInner(size());
    const InfoLayout l = LayoutInfo(outer.width(), outer.height());
    // With keepSize the width and height are converted by themselves, so a 400-twip button gets
    // the same number of pixels wherever the window's size puts it.
    auto place = [](QWidget *w, const QRect &r, bool keepSize) {
        if (keepSize)
            w->setGeometry(TwipsToPixels(r.left()), TwipsToPixels(r.top()), TwipsToPixels(r.width()),
                           TwipsToPixels(r.height()));
        else
            w->setGeometry(TwipsRect(r.left(), r.top(), r.width(), r.height()));
    };
    place(TxtInfo, l.txtInfo, false);
    place(Check1, l.check1, true);
    place(Check2, l.check2, true);
    place(Check3, l.check3, true);
    place(Command5, l.command5, true);
    place(Command4, l.command4, true);
    place(Command3, l.command3, true);
    place(Command2, l.command2, true);
    place(Command1, l.command1, true);
}

void frmInfo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A minimized window is skipped, so state_ keeps the size from before. changeEvent() lays the
    // controls out when the window comes back.
    if (isMinimized())
        return;
    const QSize outer = OuterTwipsOfInner(size());
    state_.width = outer.width();
    state_.height = outer.height();
    applyLayout();
}

void frmInfo::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        applyLayout();
}

} // namespace tarv
