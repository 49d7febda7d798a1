/*
 * Shows a single small window with the program's version, a description, a legal notice and one
 * text box that switches between disclaimer and publications. ShowAbout creates the window or
 * brings the open one forward; the constructor fills it from the text functions and lays it out in
 * twips. The buttons switch the text, start the system information program or close the window.
 * Enter and Escape close it too, whichever child has the focus. Closing deletes the window, and
 * the shared pointer to it then clears itself.
 */
#include "frmAbout.h"

#include "Twips.h"
#include "UiServices.h"
#include "WindowPictures.h"
#include "WindowSupport.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>

namespace tarv {

QString AboutVersionText(const AppVersion &version)
{
    // The parts are joined as plain numbers without padding, so 2, 0 and 13 give "Version 2.0.13".
    return QStringLiteral("Version ") + QString::number(version.major) + QLatin1Char('.')
           + QString::number(version.minor) + QLatin1Char('.') + QString::number(version.revision);
}

QString AboutDescription()
{
    return QStringLiteral("The Tarvane (TARV) is a program designed to predict performance and to allocate feed "
                          "to pen fed individual cattle");
}

QString PublicationList()
{
    // The numbers are typed into the entries, so inserting or moving one means renumbering those
    // after it by hand.
    const QStringList references = {
        QStringLiteral(" 1. Lofgreen, G. P., and W. N. Garrett. 1968. A system for expressing net energy "
                       "requirements and feed values for growing and finishing beef cattle. J. Anim. Sci. "
                       "27:793-806."),
        QStringLiteral(" 2. National Research Council. 1981. Effect of Environment on Nutrient Requirements of "
                       "Domestic Animals. National Academy Press, Washington, DC."),
        QStringLiteral(" 3. Oltjen, J. W., A. C. Bywater, R. L. Baldwin, and W. N. Garrett. 1986. Development of a "
                       "dynamic model of beef cattle growth and composition. J. Anim. Sci. 62:86-97."),
        QStringLiteral(" 4. National Research Council. 1987. Predicting Feed Intake of Food-Producing Animals. "
                       "National Academy Press, Washington, DC."),
        QStringLiteral(" 5. USDA. 1997. Official United States Standards for Grades of Carcass Beef. Agricultural "
                       "Marketing Service, United States Department of Agriculture, Washington, DC."),
        QStringLiteral(" 6. National Research Council. 2000. Nutrient Requirements of Beef Cattle. 7th revised "
                       "edition, update 2000. National Academy Press, Washington, DC."),
        QStringLiteral(" 7. Williams, C. B., and T. G. Jenkins. 2003. A dynamic model of metabolizable energy "
                       "utilization in growing and mature cattle. I. Metabolizable energy utilization for "
                       "maintenance and support metabolism. J. Anim. Sci. 81:1371-1381."),
    };
    // A blank line separates the entries; none follows the last.
    return references.join(QStringLiteral("\n\n"));
}

QString LegalNotice()
{
    return QStringLiteral("Warning: this program is protected by copyright law.\n"
                          "Unauthorised copying or distribution is prohibited.");
}

bool StartSysInfo(const QStringList &searchPaths)
{
    // An empty list of search paths makes Qt look through the PATH of the environment instead. The
    // result is an empty string when nothing is found.
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(SystemInfoProgram), searchPaths);
    // Success means only that the process was started; it runs on its own and its exit is not
    // watched. A program not found and one that fails to start both end in the message below.
    if (!program.isEmpty() && QProcess::startDetached(program, QStringList()))
        return true;
    Ui().Message(QStringLiteral("System Information Is Unavailable At This Time"), MsgButtons::OK);
    return false;
}

// ---------------------------------------------------------------------------------------------

namespace {

// A guarded pointer, because the window deletes itself on closing: it turns null then, which tells
// ShowAbout to build a new one.
QPointer<frmAbout> about;

QPlainTextEdit *ReadOnlyText(QWidget *parent, const QString &text)
{
    auto *box = new QPlainTextEdit(text, parent);
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Nothing is cut off without this bar, since a plain text box wraps its lines at its own width
    // by default.
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return box;
}

// The position is in twips while the icon size is in pixels. The button belongs to the parent,
// which deletes it.
QToolButton *PictureButton(QWidget *parent, ButtonPicture picture, const QString &tip, int left, int top)
{
    auto *button = new QToolButton(parent);
    button->setIcon(ButtonIcon(picture));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setGeometry(TwipsRect(left, top, 400, 400));
    return button;
}

} // namespace

frmAbout::frmAbout(const QString &disclaimer, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    // Closing destroys the window, so a caller must not keep the pointer from ShowAbout beyond
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tarvane"));
    setFont(WindowFont());
    // The last two numbers are the right and bottom edges of the legal notice: 120 + 5775 and 6000
    // + 855. The width becomes the larger of 6100 - 120 and 5895 + 120, so 6015 twips; the height
    // the larger of 7485 - 450 and 6855 + 120, so 7035. Moving the notice means changing them too.
    setFixedSize(FixedInnerSize(6100, 7485, 5895, 6855));

    picIcon = new QLabel(this);
    picIcon->setPixmap(ProgramPicture(QSize(TwipsToPixels(1560), TwipsToPixels(1410))));
    picIcon->setGeometry(TwipsRect(120, 120, 1560, 1410));

    lblTitle = new QLabel(QStringLiteral("Tarvane"), this);
    QFont title(QStringLiteral("Tahoma"), 12);
    title.setBold(true);
    lblTitle->setFont(title);
    lblTitle->setStyleSheet(QStringLiteral("color: blue;"));
    lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblTitle->setGeometry(TwipsRect(1920, 240, 3960, 480));

    lblVersion = new QLabel(AboutVersionText(ProgramVersion()), this);
    QFont version(QStringLiteral("MS Sans Serif"), 8);
    // The constructor of QFont takes whole points only, so the fractional size has to be set
    // afterwards and replaces the 8.
    version.setPointSizeF(8.25);
    version.setBold(true);
    version.setStyleHint(QFont::SansSerif);
    lblVersion->setFont(version);
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblVersion->setGeometry(TwipsRect(1920, 720, 3960, 225));

    lblDescription = new QLabel(AboutDescription(), this);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setStyleSheet(QStringLiteral("color: black;"));
    lblDescription->setGeometry(TwipsRect(1920, 1080, 3960, 810));

    lblDisclaimer = ReadOnlyText(this, disclaimer);
    lblDisclaimer->setGeometry(TwipsRect(120, 2160, 5280, 3628));
    lblPublication = ReadOnlyText(this, PublicationList());
    // This place lies below the window's inner height of 7035 twips; TogglePublications moves the
    // box up before showing it.
    lblPublication->setGeometry(TwipsRect(120, 7320, 5280, 3628));
    lblPublication->hide();

    Command1 = PictureButton(this, ButtonPicture::Publications, QStringLiteral("Publications/Disclaimer"), 5520, 4440);
    cmdSysInfo = PictureButton(this, ButtonPicture::SystemInfo, QStringLiteral("System information"), 5520, 4920);
    cmdOK = PictureButton(this, ButtonPicture::Return, QStringLiteral("Return"), 5520, 5400);

    Text1 = new QPlainTextEdit(LegalNotice(), this);
    Text1->setReadOnly(true);
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(button); }"));
    Text1->setGeometry(TwipsRect(120, 6000, 5775, 855));

    // Enter and Escape anywhere in the window press "Return".
    for (QWidget *child : {static_cast<QWidget *>(lblDisclaimer), static_cast<QWidget *>(lblPublication),
                           static_cast<QWidget *>(Text1), static_cast<QWidget *>(Command1),
                           static_cast<QWidget *>(cmdSysInfo), static_cast<QWidget *>(cmdOK)})
        child->installEventFilter(this);

    connect(Command1, &QToolButton::clicked, this, &frmAbout::TogglePublications);
    // The search paths are read at the click, not here, so a change made after construction still
    // counts. The result can be dropped because StartSysInfo reports a failure itself.
    connect(cmdSysInfo, &QToolButton::clicked, this, [this] { StartSysInfo(sysInfoSearchPaths); });
    connect(cmdOK, &QToolButton::clicked, this, &QWidget::close);

    // Centres on the full primary screen, not just its work area; without a screen the placing is
    // left to the system.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void frmAbout::TogglePublications()
{
    // The tag names the text that the next click brings up: "Pub" shows the publications and
    // becomes "Dis". Any other value shows the disclaimer and sets "Pub" again.
    if (command1Tag_ == QLatin1String("Pub")) {
        lblDisclaimer->hide();
        // Only the height changes: both boxes have the same left edge and size, so the list covers
        // exactly the place of the disclaimer.
        lblPublication->move(lblPublication->x(), TwipsToPixels(2160));
        lblPublication->show();
        command1Tag_ = QStringLiteral("Dis");
    } else {
        command1Tag_ = QStringLiteral("Pub");
        lblDisclaimer->show();
        lblPublication->hide();
    }
}

// Handles keys that reach the window itself; those pressed in a child with an installed filter are
// caught earlier, in eventFilter. Both lists of keys must stay alike.
void frmAbout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // The cast is valid only because the event type was checked first.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            close();
            // Swallows the key, so that the child, a focused button for instance, does not act on
            // it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmAbout::paintEvent(QPaintEvent *)
{
    // The etched separator under the title block.
    QPainter painter(this);
    // At 2040 twips the line runs between the description, which ends at 1080 + 810 = 1890, and
    // the text box starting at 2160.
    const int y = TwipsToPixels(2040);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawLine(TwipsToPixels(120), y, TwipsToPixels(5880), y);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(TwipsToPixels(105), y + 1, TwipsToPixels(5880), y + 1);
}

frmAbout *ShowAbout(const QString &disclaimer)
{
    // While the window is open, the existing one is reused and the disclaimer passed in is
    // ignored; it counts only when a new window is built.
    if (!about)
        about = new frmAbout(disclaimer);
    about->show();
    about->raise();
    about->activateWindow();
    return about;
}

} // namespace tarv
