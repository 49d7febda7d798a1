/*
 * Runs a small stay-on-top window around one DownloadClient. The hidden Label2 labels carry the
 * inputs; when the window becomes active, their text is copied into the client, which then starts
 * the transfer or fetches the file's length. The client answers through signals that the
 * constructor ties to the status line, the progress bar and the handlers for completion, error and
 * disconnection. These share blnDownloading: starting sets it, every way of ending clears it, and
 * while it is set an activation leaves the client alone.
 */
#include "frmWebUpdate.h"

#include "DownloadClient.h"
#include "Twips.h"
#include "common/TARVModule.h"
#include "UiServices.h"
#include "VbText.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tarv {
namespace {

const QString kTitle = QStringLiteral("TARV WebUpdate");

QLabel *BoldLabel(QWidget *parent, const QString &colour = {})
{
    auto *label = new QLabel(parent);
    // Starts from the label's own font, so that only the weight changes.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QString frmWebUpdate::FormatKilobytes(qint64 bytes)
{
    // Divides as a double to keep the fraction: 1536 bytes give "1.50 Kb".
    return FormatPicture(double(bytes) / 1024.0, "#,##0.00") + QStringLiteral(" Kb");
}

QString frmWebUpdate::DownloadProgressText(qint64 received, qint64 remaining)
{
    // The total must not be zero, since the share is divided by it; the DownloadProgress handler
    // returns before calling with such a total. With 524288 bytes received and 1572864 remaining
    // the text ends in "512.00Kb / 2048.00Kb (25.0%)".
    const double total = double(received) + double(remaining);
    return QStringLiteral("Downloading Data...") + FormatPicture(double(received) / 1024.0, "0.00") + QStringLiteral("Kb / ")
           + FormatPicture(total / 1024.0, "0.00") + QStringLiteral("Kb (") + FormatPicture(double(received) / total, "###.0%")
           + QLatin1Char(')');
}

frmWebUpdate::frmWebUpdate(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    // Closing deletes the window, so it has to be created with new, and a pointer to it must not
    // be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);

    Label3 = new QLabel(QStringLiteral("Remote File:"), this);
    lblRemoteFile = BoldLabel(this);
    Label1 = new QLabel(QStringLiteral("Installed version:"), this);
    Label8 = BoldLabel(this);
    Label5 = new QLabel(QStringLiteral("Web version:"), this);
    Label6 = BoldLabel(this);
    Label7 = new QLabel(QStringLiteral("File Length:"), this);
    lblFileLength = BoldLabel(this);
    Label4 = new QLabel(QStringLiteral("Status:"), this);
    lblStatus = BoldLabel(this, QStringLiteral("red"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    cmdStart = new QPushButton(QStringLiteral("Start"), this);
    cmdStart->setToolTip(QStringLiteral("Start download"));
    cmdCancel = new QPushButton(QStringLiteral("Stop"), this);
    cmdCancel->setToolTip(QStringLiteral("Stop download"));
    Command1 = new QPushButton(QStringLiteral("Return"), this);
    Command1->setToolTip(QStringLiteral("Return"));
    cmdGetInfo = new QPushButton(QStringLiteral("Info"), this);
    cmdGetInfo->setToolTip(QStringLiteral("File information"));
    cmdGetInfo->hide();
    // Hidden and left out of the layout: these labels only store text, read back on activation and
    // on completion.
    for (auto &label : Label2) {
        label = new QLabel(this);
        label->hide();
    }

    auto *grid = new QGridLayout;
    const std::pair<QLabel *, QLabel *> rows[] = {
        {Label3, lblRemoteFile}, {Label1, Label8}, {Label5, Label6}, {Label7, lblFileLength}, {Label4, lblStatus}};
    int row = 0;
    for (const auto &[caption, value] : rows) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    // Holds the place of the hidden bar so that the buttons keep their size and place.
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(Command1);
    buttons->addWidget(cmdGetInfo);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cmdStart, &QPushButton::clicked, this, &frmWebUpdate::cmdStart_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWebUpdate::cmdCancel_Click);
    connect(Command1, &QPushButton::clicked, this, &frmWebUpdate::Command1_Click);
    connect(cmdGetInfo, &QPushButton::clicked, this, &frmWebUpdate::cmdGetInfo_Click);

    // As a child of the window the client needs no delete of its own. Its signals are connected
    // here, before an activation can give it work.
    mobjDownload = new DownloadClient(this);
    blnDownloading = false;
    connect(mobjDownload, &DownloadClient::ContactingServer, this, [this] { ShowStatus(QStringLiteral("Contacting Server...")); });
    connect(mobjDownload, &DownloadClient::Connected, this, [this] { ShowStatus(QStringLiteral("Connected")); });
    connect(mobjDownload, &DownloadClient::SendingServerRequest, this,
            [this] { ShowStatus(QStringLiteral("Sending Server Request...")); });
    connect(mobjDownload, &DownloadClient::SendProgress, this, [this](qint64 sent, qint64 remaining) {
        ShowStatus(QStringLiteral("Sending Data...") + FormatKilobytes(sent) + QStringLiteral(" / ")
                   + FormatKilobytes(sent + remaining));
    });
    connect(mobjDownload, &DownloadClient::SendCompleted, this, [this] { ShowStatus(QStringLiteral("Send Complete")); });
    connect(mobjDownload, &DownloadClient::DownloadStarted, this,
            [this] { ShowStatus(QStringLiteral("Downloading Data...")); });
    connect(mobjDownload, &DownloadClient::DownloadProgress, this, [this](qint64 received, qint64 remaining) {
        // Without a positive total there is no share to show, and both divisions that follow would
        // fail on zero.
        if (received + remaining <= 0)
            return;
        ShowStatus(DownloadProgressText(received, remaining));
        // Multiplying before the integer division keeps the percentage: 300 of 1200 bytes give
        // 30000 / 1200 = 25, where 300 / 1200 would give 0.
        ProgressBar1->setValue(int(received * 100 / (received + remaining)));
    });
    connect(mobjDownload, &DownloadClient::DownloadCompleted, this, &frmWebUpdate::mobjDownload_DownloadCompleted);
    connect(mobjDownload, &DownloadClient::FileInfoRetrieved, this,
            [this] { lblFileLength->setText(FormatKilobytes(mobjDownload->FileLength())); });
    connect(mobjDownload, &DownloadClient::Error, this, &frmWebUpdate::mobjDownload_Error);
    connect(mobjDownload, &DownloadClient::Disconnected, this, &frmWebUpdate::mobjDownload_Disconnected);

    // 7200 x 2500 twips (or what the controls need), not resizable, centred across and a seventh of
    // the screen down.
    layout->activate();
    resize(TwipsToPixels(7200, 2500));
    setFixedSize(size());
    // The screen's own origin is added because a second screen need not begin at 0. On a 1920 x
    // 1080 screen starting at x = 1920, a window 480 wide goes to x = 1920 + 720 = 2640 and y =
    // 154.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + area.height() / 7);
    }
}

// The QWidget base deletes the client only after this class's part has been destroyed; cutting the
// signals first keeps a late one from running a handler on what is left.
frmWebUpdate::~frmWebUpdate()
{
    // The download component goes with the window; a running transfer ends without a file.
    mobjDownload->disconnect(this);
}

void frmWebUpdate::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event comes when the window loses the activation as well as when it gains it; only the
    // gain counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmWebUpdate::Form_Activate()
{
    // Set ahead of the early return, so that an activation during a transfer is recorded too.
    activated_ = true;
    if (blnDownloading)
        return;
    // The client must have its host, port and paths before either request below. Labels changed
    // during a transfer take effect at the first activation after it.
    mobjDownload->SetRemoteHost(Label2[0]->text());
    mobjDownload->SetRemotePort(remotePort_);
    mobjDownload->SetRemoteFile(Label2[1]->text());
    mobjDownload->SetLocalPath(Label2[2]->text());
    if (AutoStartDownload)
        cmdStart_Click();
    else
        mobjDownload->GetFileInfo();
    Label6->setText(Label2[3]->text());
    Label8->setText(Label2[4]->text());
}

void frmWebUpdate::cmdStart_Click()
{
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // Set before the call, so that an error or disconnection reported while StartDownload is still
    // running has the last word and leaves the flag false.
    blnDownloading = true;
    mobjDownload->StartDownload();
}

void frmWebUpdate::cmdCancel_Click()
{
    mobjDownload->StopDownload();
    ProgressBar1->hide();
    blnDownloading = false;
}

void frmWebUpdate::Command1_Click()
{
    // The transfer is not stopped separately: closing deletes the window, and the client goes with
    // it.
    blnDownloading = false;
    close();
}

void frmWebUpdate::cmdGetInfo_Click()
{
    mobjDownload->GetFileInfo();
}

void frmWebUpdate::ShowStatus(const QString &text)
{
    lblStatus->setText(text);
    // Paints at once instead of waiting for the event loop, so a stage is seen even when more work
    // follows directly.
    lblStatus->repaint();
}

// The flag is cleared last, so an activation that arrives while the message is up or the folder is
// being opened still returns early from Form_Activate.
void frmWebUpdate::mobjDownload_DownloadCompleted()
{
    ShowStatus(QStringLiteral("Download Complete"));
    Ui().Message(QStringLiteral("Download complete!\r\n\r\nThe file was saved at '") + Label2[2]->text()
                     + QLatin1Char('\''),
                 MsgButtons::OK, MsgIcon::Information, kTitle);
    ProgressBar1->hide();
    // Only the folder is opened; the archive itself is never started.
    OpenWithDefaultProgram(Label2[2]->text());
    blnDownloading = false;
}

// The error's source is not shown, and the status line keeps the last stage reached. The flag
// again falls only after the message.
void frmWebUpdate::mobjDownload_Error(qint64 number, const QString &, const QString &description)
{
    Ui().Message(QStringLiteral("ERROR: ") + QString::number(number) + QStringLiteral(" - ") + description,
                 MsgButtons::OK, MsgIcon::Critical, kTitle);
    ProgressBar1->hide();
    blnDownloading = false;
}

// May follow a completion, an error or a stop: hiding the bar and clearing the flag a second time
// changes nothing.
void frmWebUpdate::mobjDownload_Disconnected()
{
    ShowStatus(QStringLiteral("Disconnected"));
    ProgressBar1->hide();
    blnDownloading = false;
}

} // namespace tarv
