/*
 * Converts between net and metabolizable energy in a fixed-size dialog whose widgets mirror one
 * state object. An edit or click goes to the controller, and Refresh then copies the state back
 * into the widgets, so results and inputs change together. Setting a widget from code emits the
 * same signals as a user's action, so Refresh raises syncing_ and the handlers return at once
 * while it is up.
 */
#include "frmMEandNE.h"

#include "Twips.h"
#include "UiServices.h"
#include "WindowSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace tarv {

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &text, QRect rect, bool bordered = false)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(rect);
    if (bordered)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

// The result boxes reach as far right as their frames allow (the "NE type" frame, the frame's border);
// their text keeps a pixel from the box's line.
constexpr int ResultWidth = 825;
constexpr int ResultIndent = 1;

QLabel *MakeResultLabel(QWidget *parent, int top)
{
    // The box starts empty and gets its text from Refresh. Its right edge is 1080 + 825 = 1905
    // twips, just short of the "NE type" frame at 1920 and of the 1935 width of the net energy
    // frame.
    QLabel *label = MakeLabel(parent, QString(), TwipsRect(1080, top, ResultWidth, 285), true);
    label->setIndent(ResultIndent);
    return label;
}

} // namespace

frmMEandNE::frmMEandNE(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("ME and NE Conversion"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(WindowFont());
    setStyleSheet(CaptionOnLineFrames());
    // The last two figures are the right and bottom edges of the Close button: 4920 + 1000 = 5920
    // and 1920 + 400 = 2320. Moving that button means changing them too.
    setFixedSize(FixedInnerSize(6000, 2385, 5920, 2320));

    Frame1 = new QGroupBox(QStringLiteral("Finding Metabolizable Energy"), this);
    Frame1->setGeometry(TwipsRect(120, 120, 3615, 1455));
    Label1 = MakeLabel(Frame1, QStringLiteral("NE value?"), TwipsRect(120, 360, 975, 255));
    Text1 = new QLineEdit(Frame1);
    Text1->setGeometry(TwipsRect(1080, 360, 615, 285));
    Label2 = MakeLabel(Frame1, QStringLiteral("ME value:"), TwipsRect(120, 840, 855, 255));
    Label3 = MakeResultLabel(Frame1, 840);
    Frame3 = new QGroupBox(QStringLiteral("NE type"), Frame1);
    Frame3->setGeometry(TwipsRect(1920, 240, 1575, 1095));
    Option1[3] = new QRadioButton(QStringLiteral("Maintenance"), Frame3);
    Option1[3]->setGeometry(TwipsRect(120, 360, 1335, 255));
    Option1[2] = new QRadioButton(QStringLiteral("Growth"), Frame3);
    Option1[2]->setGeometry(TwipsRect(120, 720, 855, 255));

    Frame4 = new QGroupBox(QStringLiteral("Finding Net Energy"), this);
    Frame4->setGeometry(TwipsRect(3960, 120, 1935, 1455));
    Label4 = MakeLabel(Frame4, QStringLiteral("ME value?"), TwipsRect(120, 360, 975, 255));
    Text2 = new QLineEdit(Frame4);
    Text2->setGeometry(TwipsRect(1080, 360, 615, 285));
    Label5 = MakeLabel(Frame4, QStringLiteral("NEm value:"), TwipsRect(120, 720, 855, 255));
    Label6 = MakeResultLabel(Frame4, 720);
    Label7 = MakeLabel(Frame4, QStringLiteral("NEg value:"), TwipsRect(120, 1080, 855, 255));
    Label8 = MakeResultLabel(Frame4, 1080);

    Frame2 = new QGroupBox(QStringLiteral("Unit"), this);
    Frame2->setGeometry(TwipsRect(120, 1680, 2295, 615));
    Option1[0] = new QRadioButton(QStringLiteral("Mcal/kg"), Frame2);
    Option1[0]->setGeometry(TwipsRect(120, 240, 975, 255));
    Option1[1] = new QRadioButton(QStringLiteral("Mcal/lb"), Frame2);
    Option1[1]->setGeometry(TwipsRect(1200, 240, 975, 255));

    Check1 = new QCheckBox(QStringLiteral("Ionophore?"), this);
    Check1->setGeometry(TwipsRect(2640, 2040, 1215, 255));
    Command2 = new QPushButton(QStringLiteral("&Close"), this);
    Command2->setGeometry(TwipsRect(4920, 1920, 1000, 400));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box would
    // then press Close.
    Command2->setAutoDefault(false);

    // Two independent choices: the unit and the NE type.
    auto *units = new QButtonGroup(this);
    units->addButton(Option1[0]);
    units->addButton(Option1[1]);
    auto *types = new QButtonGroup(this);
    types->addButton(Option1[2]);
    types->addButton(Option1[3]);

    for (int i = 0; i < 4; ++i) {
        // A change of choice toggles two buttons, one off and one on. Dropping the "off" signal
        // gives the controller one call per choice, with i as the index in Option1: 0 and 1 for
        // the unit, 2 and 3 for the NE type.
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || syncing_)
                return;
            controller_.OptionChosen(i);
            Refresh();
        });
    }
    // textChanged also fires when code outside Refresh sets the text, so such a change passes
    // through the controller like typing.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (syncing_)
            return;
        controller_.Text1Changed(text);
        Refresh();
    });
    connect(Text2, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (syncing_)
            return;
        controller_.Text2Changed(text);
        Refresh();
    });
    connect(Check1, &QCheckBox::toggled, this, [this](bool checked) {
        if (syncing_)
            return;
        controller_.IonophoreClicked(checked);
        Refresh();
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);

    // The three result boxes are alike: a result fits when it fits in one.
    controller_.resultFits = [this](const QString &text) {
        // contentsRect leaves out the box's border, and the indent comes off as well: a contents
        // width of 53 pixels leaves 52 for the text. The controller gets this test as a callback,
        // so it can judge widths without knowing the widgets.
        return Label3->fontMetrics().horizontalAdvance(text) <= Label3->contentsRect().width() - ResultIndent;
    };

    Refresh();

    // Centred on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The screen's own left and top are added because the primary screen need not start at 0,
        // 0. With no screen the window keeps its default position.
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void frmMEandNE::Refresh()
{
    syncing_ = true;
    // Refresh runs after each keystroke, and setText moves the cursor to the end. Writing only a
    // differing text keeps the cursor in place while the user types in the middle of a number.
    if (Text1->text() != state_.text1)
        Text1->setText(state_.text1);
    if (Text2->text() != state_.text2)
        Text2->setText(state_.text2);
    Label3->setText(state_.label3);
    Label6->setText(state_.label6);
    Label8->setText(state_.label8);
    // Checking one button of an exclusive group unchecks the other, so the unwanted one needs no
    // call.
    Option1[state_.perLb ? 1 : 0]->setChecked(true);
    Option1[state_.growth ? 2 : 3]->setChecked(true);
    Check1->setChecked(state_.ionophore);
    syncing_ = false;
}

void ShowMEandNEConversion(QWidget *parent)
{
    // The state is a member of this local window, so each opening starts from a fresh
    // MEandNEState.
    frmMEandNE window(parent);
    ExecModal(&window);
}

} // namespace tarv
