#include "Printer.h"

#include "RuntimeError.h"
#include "UiServices.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarv {
namespace {

[[noreturn]] void PrinterFailure(const QString &description)
{
    rt::Raise(ErrPrinter, description.toStdString(), "Printer");
}

QPageLayout::Orientation QtOrientation(PageOrientation orientation)
{
    return orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The key under which the queue's own job options (pages per sheet, banners, page set) travel with a
// printer's settings.
constexpr auto QueueJobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Copies what printer setup chooses from one printer's settings to another's.
void CopySettings(QPrinter &from, QPrinter &to)
{
    to.setOutputFormat(from.outputFormat());
    if (from.outputFormat() == QPrinter::NativeFormat)
        to.setPrinterName(from.printerName());
    else
        to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setPageOrder(from.pageOrder());
    if (const QVariant options = from.printEngine()->property(QueueJobOptions); options.isValid())
        to.printEngine()->setProperty(QueueJobOptions, options);
}

// The default paper of a queue in portrait, with the printable area the queue gives for it.
QPageLayout QueueDefaultPage(const QString &queue)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(queue);
    const QPageSize paper = QPrinterInfo::printerInfo(queue).defaultPageSize();
    if (paper.isValid())
        printer.setPageSize(paper);
    printer.setPageOrientation(QPageLayout::Portrait);
    return printer.pageLayout();
}

PrintQueue DesktopQueue()
{
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (standard.isNull())
        return {};
    return {standard.printerName(), QString(), QueueDefaultPage(standard.printerName())};
}

// Whether the print service that holds the queues answers at all (its server or local socket).
bool PrintServiceReachable()
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

[[noreturn]] void PrintServiceUnreachable()
{
    PrinterFailure(QStringLiteral("The print service cannot be reached. Nothing was printed."));
}

// How long printing waits for the print service's answer to its first question.
constexpr int ServiceAnswerMs = 5000;

// Whether this machine prints through a print service at all: a server or a local socket is named (by the
// environment, the client configuration, or the scheduler's socket being there), or the local scheduler is
// installed. Without one no printer is installed, and documents go to PDF files.
bool PrintServiceSetUp()
{
    if (qEnvironmentVariableIsSet("CUPS_SERVER"))
        return true;
    if (qstrcmp(cupsServer(), "localhost") != 0 || ippPort() != IPP_PORT)
        return true;
    return QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd"));
}

// The print service's answer to one short question (its default queue) on a connection of its own, each
// wait limited: the connection, and every read of the answer.
bool ServiceAnswers(const std::string &server, int port, http_encryption_t encryption)
{
    http_t *http = httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, encryption, 1, ServiceAnswerMs, nullptr);
    if (!http)
        return false;
    httpSetTimeout(http, ServiceAnswerMs / 1000.0, nullptr, nullptr);   // no callback: a silent wait ends
    ipp_t *response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");   // takes the request
    // Any answer counts, a refusal of the question too.
    const bool answered = response || httpGetStatus(http) > HTTP_STATUS_NONE;
    ippDelete(response);
    httpClose(http);
    return answered;
}

// Asks the print service whether it answers, before anything looks up its queues: the toolkit's own
// look-ups wait minutes on a service that takes the connection and never answers. The question runs on a
// thread of its own, so the caller waits no longer than the limit whatever the connection does; the thread
// ends by its own limits.
bool PrintServiceAnswers()
{
    struct Question {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<bool> answered;
    };
    const auto question = std::make_shared<Question>();
    // The service named to this thread (the library keeps its settings per thread).
    std::thread([question, server = std::string(cupsServer()), port = ippPort(), encryption = cupsEncryption()] {
        const bool answered = ServiceAnswers(server, port, encryption);
        {
            const std::lock_guard lock(question->mutex);
            question->answered = answered;
        }
        question->done.notify_all();
    }).detach();
    std::unique_lock lock(question->mutex);
    question->done.wait_for(lock, std::chrono::milliseconds(ServiceAnswerMs), [&] { return question->answered.has_value(); });
    return question->answered.value_or(false);
}

void RequirePrintService()
{
    if (!PrintServiceAnswers())
        PrintServiceUnreachable();
}

// A queue's answer to a job: why it refuses jobs now, empty when it takes them.
QString QueueRefusal(const QString &queue)
{
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", name.constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");   // takes the request
    QString refusal;
    if (!response && !PrintServiceReachable()) {
        ippDelete(response);
        PrintServiceUnreachable();
    }
    if (!response || cupsLastError() >= IPP_STATUS_ERROR_BAD_REQUEST) {
        refusal = QString::fromUtf8(cupsLastErrorString());
    } else if (ipp_attribute_t *accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
               accepting && !ippGetBoolean(accepting, 0)) {
        ipp_attribute_t *message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
        const char *text = message ? ippGetString(message, 0, nullptr) : nullptr;
        refusal = text && *text ? QString::fromUtf8(text) : QStringLiteral("it is set to reject jobs");
    }
    ippDelete(response);
    return refusal;
}

[[noreturn]] void RefusedBy(const QString &queue, QString why)
{
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    PrinterFailure(QStringLiteral("The printer \"%1\" does not accept the document: %2. Nothing was printed.").arg(queue, why));
}

// A line of text wider than the printable width by no more than this share is drawn narrower to fit.
constexpr qreal LeastCondensing = 0.85;

// A piece of text drawn on one printed line: at the current position, or at the start of the next line.
struct Piece {
    QString text;
    qreal scale = 1;   // below 1: drawn that much narrower to fit
    bool onNextLine = false;
};

// How a text without line breaks flows from x across printed lines `right` wide: the pieces drawn, the
// line breaks taken, and where the next text goes on (blanks at its end advance without a piece). A text
// too wide to draw narrower goes on at the start of the next line after the last word that fits (or
// character, when one word is wider than the line).
struct Flow {
    std::vector<Piece> pieces;
    int breaks = 0;
    qreal x = 0;
};

Flow FlowText(QString rest, qreal x, qreal right, const QFontMetricsF &metrics)
{
    auto width = [&metrics](const QString &text) { return metrics.horizontalAdvance(text); };
    Flow flow;
    bool nextLine = false;
    auto breakLine = [&] {
        x = 0;
        nextLine = true;
        ++flow.breaks;
    };
    while (!rest.isEmpty()) {
        QString visible = rest;
        while (visible.endsWith(QLatin1Char(' ')))
            visible.chop(1);
        if (visible.isEmpty()) {
            x += width(rest);
            break;
        }
        const qreal needed = width(visible);
        const qreal room = right - x;
        if (needed <= room + 0.5) {
            flow.pieces.push_back({visible, 1, nextLine});
            x += width(rest);
            break;
        }
        if (room >= needed * LeastCondensing) {
            flow.pieces.push_back({visible, room / needed, nextLine});
            x += room;
            break;
        }
        qsizetype fit = 0;
        while (fit < visible.size() && width(visible.left(fit + 1)) <= room + 0.5)
            ++fit;
        if (fit == 0 && x > 0) {
            breakLine();
            continue;
        }
        fit = std::max<qsizetype>(fit, 1);
        qsizetype next = fit;
        if (const qsizetype blank = visible.left(fit + 1).lastIndexOf(QLatin1Char(' ')); blank > 0) {
            fit = blank;
            next = blank + 1;
        }
        flow.pieces.push_back({visible.left(fit), 1, nextLine});
        rest = rest.mid(next);
        breakLine();
    }
    flow.x = x;
    return flow;
}

} // namespace

struct QtPrinter::State {
    std::function<PrintQueue()> defaultQueue;
    // What setup chose (made on first use); never shown in a dialog itself.
    mutable std::unique_ptr<QPrinter> chosenSettings;
    bool chosen = false;        // setup chose a printer or a PDF file
    bool paperChosen = false;   // setup chose a paper other than the queue's default
    PageOrientation orientation = PageOrientation::Portrait;
    QFont font{QStringLiteral("Courier New"), 10};
    QString documentName;
    mutable std::unique_ptr<QPrinter> measuring;   // measures text before a document starts

    std::unique_ptr<QPrinter> printer;   // the open document's
    std::unique_ptr<QPainter> painter;
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    qreal ascent = 0;

    QPrinter &Settings() const
    {
        if (!chosenSettings)
            chosenSettings = std::make_unique<QPrinter>(QPrinter::HighResolution);
        return *chosenSettings;
    }

    // Where the next document goes and its page in portrait: the chosen printer or file, else the
    // default queue, as they are now.
    PrintQueue Next() const
    {
        PrintQueue queue;
        if (chosen) {
            QPrinter &settings = Settings();
            const bool native = settings.outputFormat() == QPrinter::NativeFormat;
            queue.name = native ? settings.printerName() : QString();
            queue.page = native && !paperChosen ? QueueDefaultPage(queue.name) : settings.pageLayout();
        } else {
            queue = defaultQueue ? defaultQueue() : DesktopQueue();
        }
        if (queue.page.isValid())
            queue.page.setOrientation(QPageLayout::Portrait);
        return queue;
    }

    // Whether printer setup looks up the print service's queues: the printers its dialog lists and the
    // settings it starts from. The desktop's queues wherever a print service is set up; with the queue
    // given in its stead, only when that queue or the one chosen in setup is a print service's.
    bool SetupLooksUpQueues() const
    {
        if (chosen && Settings().outputFormat() == QPrinter::NativeFormat)
            return true;
        if (defaultQueue)
            return !defaultQueue().name.isEmpty();
        return PrintServiceSetUp();
    }

    // Next(), once the print service has answered wherever the next document's queue is looked up from
    // it: a service out of reach or silent ends the printing here, before the look-ups.
    PrintQueue NextAnswered() const
    {
        if (chosen) {
            if (Settings().outputFormat() == QPrinter::NativeFormat)
                RequirePrintService();
            return Next();
        }
        if (defaultQueue) {
            const PrintQueue queue = Next();   // the queue given, not looked up
            if (!queue.name.isEmpty())
                RequirePrintService();
            return queue;
        }
        if (PrintServiceSetUp())
            RequirePrintService();
        return Next();
    }

    // The page of the open document, else of the next, in the current orientation.
    QPageLayout Page() const
    {
        QPageLayout page;
        if (printer)
            page = printer->pageLayout();
        else if (const PrintQueue next = NextAnswered(); next.page.isValid())
            page = next.page;
        else
            page = Measuring().pageLayout();
        page.setOrientation(QtOrientation(orientation));
        return page;
    }

    QPrinter &Measuring() const
    {
        if (!measuring) {
            measuring = std::make_unique<QPrinter>(QPrinter::HighResolution);
            measuring->setOutputFormat(QPrinter::PdfFormat);
        }
        return *measuring;
    }

    // The printable area of the page in the device's pixels and the font's metrics on the device.
    struct TextArea {
        QRectF area;
        qreal lineHeight = 0;
        qreal advance = 0;
    };
    TextArea Area() const
    {
        // The page first: a printer made for measuring looks up the desktop's default queue, which waits
        // only on a print service that has answered.
        const QPageLayout page = Page();
        QPrinter &device = printer ? *printer : Measuring();
        const QFontMetricsF metrics(QFont(font, &device), &device);
        return {page.paintRectPixels(device.resolution()), metrics.lineSpacing(), metrics.horizontalAdvance(QLatin1Char('0'))};
    }

    void Begin()
    {
        if (painter)
            return;
        const PrintQueue queue = NextAnswered();
        auto document = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (chosen) {
            CopySettings(Settings(), *document);
        } else if (!queue.name.isEmpty()) {
            document->setOutputFormat(QPrinter::NativeFormat);
            document->setPrinterName(queue.name);
        } else if (!queue.file.isEmpty()) {
            document->setOutputFormat(QPrinter::PdfFormat);
            document->setOutputFileName(queue.file);
        } else {
            FileDialogRequest request;
            request.title = QStringLiteral("Print to PDF file");
            request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            request.filter = QStringLiteral("PDF Files (*.pdf)");
            QString file = Ui().SaveFileName(request);
            if (file.isEmpty())
                PrinterFailure(QStringLiteral("No printer is installed and no PDF file was chosen"));
            if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                file += QLatin1String(".pdf");
            document->setOutputFormat(QPrinter::PdfFormat);
            document->setOutputFileName(file);
        }
        // A queue the print service does not list makes the document a PDF file without a name: the
        // service may be out of reach.
        if (!queue.name.isEmpty() && document->outputFormat() != QPrinter::NativeFormat && !PrintServiceReachable())
            PrintServiceUnreachable();
        if (document->outputFormat() == QPrinter::NativeFormat)
            if (const QString why = QueueRefusal(document->printerName()); !why.isEmpty())
                RefusedBy(document->printerName(), why);
        if (queue.page.isValid())
            document->setPageLayout(queue.page);
        document->setPageOrientation(QtOrientation(orientation));
        if (!documentName.isEmpty())
            document->setDocName(documentName);
        auto started = std::make_unique<QPainter>();
        if (!started->begin(document.get())) {
            if (!queue.name.isEmpty() && !PrintServiceReachable())
                PrintServiceUnreachable();
            PrinterFailure(QStringLiteral("The printer could not start the document"));
        }
        printer = std::move(document);
        painter = std::move(started);
        ApplyFont();
        x = 0;
        y = 0;
    }

    void ApplyFont()
    {
        painter->setFont(QFont(font, printer.get()));
        const QFontMetricsF metrics(painter->font(), printer.get());
        lineHeight = metrics.lineSpacing();
        ascent = metrics.ascent();
    }

    qreal Right() const { return printer->pageLayout().paintRectPixels(printer->resolution()).width(); }

    void StartPage()
    {
        printer->setPageOrientation(QtOrientation(orientation));
        if (!printer->newPage())
            PrinterFailure(QStringLiteral("The printer could not start a new page"));
        x = 0;
        y = 0;
    }

    void NextLine()
    {
        x = 0;
        y += lineHeight;
    }

    void BreakPageIfFull()
    {
        const qreal bottom = printer->pageLayout().paintRectPixels(printer->resolution()).height();
        if (y > 0 && y + lineHeight > bottom)
            StartPage();
    }

    // Draws a piece of one line at the current position, inside the printable width.
    void DrawPiece(const QString &text)
    {
        if (text.isEmpty())
            return;
        const Flow flow = FlowText(text, x, Right(), QFontMetricsF(painter->font(), printer.get()));
        BreakPageIfFull();
        for (const Piece &piece : flow.pieces) {
            if (piece.onNextLine) {
                NextLine();
                BreakPageIfFull();
            }
            if (piece.scale < 1) {
                painter->save();
                painter->translate(x, y + ascent);
                painter->scale(piece.scale, 1);
                painter->drawText(QPointF(0, 0), piece.text);
                painter->restore();
            } else {
                painter->drawText(QPointF(x, y + ascent), piece.text);
            }
        }
        x = flow.x;
    }

    void Close()
    {
        painter.reset();
        printer.reset();
    }
};

QtPrinter::QtPrinter(std::function<PrintQueue()> defaultQueue) : d_(std::make_unique<State>())
{
    d_->defaultQueue = std::move(defaultQueue);
    d_->font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
}

QtPrinter::~QtPrinter() = default;

bool QtPrinter::ChoosePrinter()
{
    // The print service is asked before the dialog and its settings look up its queues, which waits
    // minutes on a service that takes the connection and never answers.
    if (d_->SetupLooksUpQueues() && !PrintServiceAnswers()) {
        Ui().Message(QStringLiteral("The print service cannot be reached."), MsgButtons::OK, MsgIcon::None, ProgramTitle());
        return false;
    }
    // The dialog edits a copy: Cancel leaves the printer as it was.
    QPrinter copy(QPrinter::HighResolution);
    const PrintQueue next = d_->Next();
    if (d_->chosen) {
        CopySettings(d_->Settings(), copy);
    } else if (!next.name.isEmpty()) {
        copy.setOutputFormat(QPrinter::NativeFormat);
        copy.setPrinterName(next.name);
    }
    if (next.page.isValid())
        copy.setPageLayout(next.page);
    copy.setPageOrientation(QtOrientation(d_->orientation));
    const QPageSize shown = copy.pageLayout().pageSize();
    // Made on the heap and opened by the rule of every modal window: the owner it belongs to may close
    // while the dialog shows.
    QPointer<QPrintDialog> dialog = NewPrinterSetupDialog(&copy);
    const bool accepted = ExecModal(dialog) == QDialog::Accepted;
    delete dialog;
    if (!accepted)
        return false;
    CopySettings(copy, d_->Settings());
    d_->chosen = true;
    if (!copy.pageLayout().pageSize().isEquivalentTo(shown))
        d_->paperChosen = true;
    d_->orientation = copy.pageLayout().orientation() == QPageLayout::Landscape ? PageOrientation::Landscape
                                                                                  : PageOrientation::Portrait;
    return true;
}

void QtPrinter::SetOrientation(PageOrientation orientation) { d_->orientation = orientation; }

PageOrientation QtPrinter::Orientation() const { return d_->orientation; }

void QtPrinter::SetFont(const QString &name, double pointSize, bool bold)
{
    QFont &font = d_->font;
    font = QFont(name);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setPointSizeF(pointSize > 0 ? pointSize : 10);
    font.setBold(bold);
    if (d_->painter)
        d_->ApplyFont();
}

void QtPrinter::SetDocumentName(const QString &name)
{
    if (!d_->painter)
        d_->documentName = name;
}

void QtPrinter::Write(const QString &text)
{
    d_->Begin();
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList pieces = plain.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            d_->NextLine();
        d_->DrawPiece(pieces[i]);
    }
}

void QtPrinter::NewPage()
{
    d_->Begin();
    d_->StartPage();
}

int QtPrinter::LinesPerPage() const
{
    const State::TextArea text = d_->Area();
    return text.lineHeight > 0 ? int(text.area.height() / text.lineHeight) : 0;
}

int QtPrinter::CharactersPerLine() const
{
    const State::TextArea text = d_->Area();
    return text.advance > 0 ? int(text.area.width() / text.advance) : 0;
}

std::vector<int> QtPrinter::LinesTaken(const QStringList &lines) const
{
    QPrinter &device = d_->printer ? *d_->printer : d_->Measuring();
    const QFontMetricsF metrics(QFont(d_->font, &device), &device);
    const qreal right = d_->Page().paintRectPixels(device.resolution()).width();
    std::vector<int> taken;
    taken.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        taken.push_back(1 + FlowText(line, 0, right, metrics).breaks);
    return taken;
}

void QtPrinter::EndDoc()
{
    if (!d_->painter)
        return;
    const bool queued = d_->printer->outputFormat() == QPrinter::NativeFormat;
    const QString queue = d_->printer->printerName();
    if (queued) {
        // The queue may have stopped taking jobs since the document started.
        if (const QString why = QueueRefusal(queue); !why.isEmpty()) {
            KillDoc();
            RefusedBy(queue, why);
        }
    }
    const bool ended = d_->painter->end();
    // The queue's answer to the job is the last one the print service gave on this thread.
    const ipp_status_t answer = cupsLastError();
    const QString why = QString::fromUtf8(cupsLastErrorString());
    d_->Close();
    d_->documentName.clear();
    if (!ended)
        PrinterFailure(QStringLiteral("The printer could not finish the document"));
    if (queued && answer >= IPP_STATUS_ERROR_BAD_REQUEST) {
        if (answer == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && !PrintServiceReachable())
            PrintServiceUnreachable();
        RefusedBy(queue, why);
    }
}

void QtPrinter::KillDoc()
{
    if (!d_->painter)
        return;
    d_->printer->abort();
    d_->painter->end();
    d_->Close();
    d_->documentName.clear();
}

QString QtPrinter::ChosenPrinterName() const
{
    return d_->chosen && d_->Settings().outputFormat() == QPrinter::NativeFormat ? d_->Settings().printerName() : QString();
}

QString QtPrinter::ChosenFileName() const
{
    return d_->chosen && d_->Settings().outputFormat() == QPrinter::PdfFormat ? d_->Settings().outputFileName() : QString();
}

QPageLayout QtPrinter::NextPage() const { return d_->Page(); }

namespace {

PrinterDevice *current = nullptr;

PrinterDevice &Desktop()
{
    static QtPrinter desktop;
    return desktop;
}

} // namespace

QPrintDialog *NewPrinterSetupDialog(QPrinter *printer, QWidget *parent)
{
    auto *dialog = new QPrintDialog(printer, parent);
    dialog->setWindowTitle(QStringLiteral("Print Setup"));
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
        if (QPushButton *confirm = buttons->button(QDialogButtonBox::Ok))
            confirm->setText(QStringLiteral("OK"));
    return dialog;
}

PrinterDevice &Printer() { return current ? *current : Desktop(); }

PrinterDevice *SetPrinter(PrinterDevice *printer)
{
    PrinterDevice *previous = current ? current : &Desktop();
    current = printer;
    return previous;
}

} // namespace tarv
