#include "Printer.h"

#include "RuntimeError.h"
#include "UiServices.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

namespace tarv {
namespace {

[[noreturn]] void PrinterFailure(const char *description)
{
    rt::Raise(ErrPrinter, description, "Printer");
}

// Prints through Qt: to the printer chosen in the setup dialog, else the desktop's default
// printer, else to a PDF file that the user names when the document starts.
class DesktopPrinter final : public PrinterDevice {
public:
    bool ChoosePrinter() override
    {
        const std::unique_ptr<QPrintDialog> dialog(NewPrinterSetupDialog(&settings()));
        if (dialog->exec() != QDialog::Accepted)
            return false;
        chosen_ = true;
        return true;
    }

    void SetOrientation(PageOrientation orientation) override { orientation_ = orientation; }
    PageOrientation Orientation() const override { return orientation_; }

    void SetFont(const QString &name, double pointSize, bool bold) override
    {
        font_ = QFont(name);
        font_.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
        font_.setPointSizeF(pointSize > 0 ? pointSize : 10);
        font_.setBold(bold);
        if (painter_)
            applyFont();
    }

    void Write(const QString &text) override
    {
        begin();
        QString plain = text;
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList pieces = plain.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                x_ = 0;
                y_ += lineHeight_;
            }
            if (!pieces[i].isEmpty()) {
                breakPageIfFull();
                painter_->drawText(QPointF(x_, y_ + ascent_), pieces[i]);
                x_ += QFontMetricsF(painter_->font(), printer_.get()).horizontalAdvance(pieces[i]);
            }
        }
    }

    void NewPage() override
    {
        begin();
        startPage();
    }

    int LinesPerPage() const override
    {
        if (!painter_ || lineHeight_ <= 0)
            return 0;
        return int(printer_->pageLayout().paintRectPixels(printer_->resolution()).height() / lineHeight_);
    }

    int CharactersPerLine() const override
    {
        QPrinter &printer = const_cast<DesktopPrinter *>(this)->settings();
        QPageLayout layout = printer.pageLayout();
        layout.setOrientation(orientation_ == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const qreal width = layout.paintRectPixels(printer.resolution()).width();
        const qreal advance = QFontMetricsF(QFont(font_, &printer), &printer).horizontalAdvance(QLatin1Char('0'));
        return advance > 0 ? int(width / advance) : 0;
    }
    void EndDoc() override
    {
        if (!painter_)
            return;
        const bool ended = painter_->end();
        painter_.reset();
        if (!ended)
            PrinterFailure("The printer could not finish the document");
    }

    void KillDoc() override
    {
        if (!painter_)
            return;
        printer_->abort();
        painter_->end();
        painter_.reset();
    }

private:
    QPrinter &settings()
    {
        if (!printer_)
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        return *printer_;
    }

    void begin()
    {
        if (painter_)
            return;
        QPrinter &printer = settings();
        if (!chosen_) {
            const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
            if (!standard.isNull()) {
                printer.setOutputFormat(QPrinter::NativeFormat);
                printer.setPrinterName(standard.printerName());
            } else {
                FileDialogRequest request;
                request.title = QStringLiteral("Print to PDF file");
                request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
                request.filter = QStringLiteral("PDF Files (*.pdf)");
                QString file = Ui().SaveFileName(request);
                if (file.isEmpty())
                    PrinterFailure("No printer is installed and no PDF file was chosen");
                if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                    file += QLatin1String(".pdf");
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file);
            }
        }
        printer.setPageOrientation(orientation_ == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                               : QPageLayout::Portrait);
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(&printer))
            PrinterFailure("The printer could not start the document");
        painter_ = std::move(painter);
        applyFont();
        x_ = 0;
        y_ = 0;
    }

    void applyFont()
    {
        painter_->setFont(QFont(font_, printer_.get()));
        const QFontMetricsF metrics(painter_->font(), printer_.get());
        lineHeight_ = metrics.lineSpacing();
        ascent_ = metrics.ascent();
    }

    void startPage()
    {
        printer_->setPageOrientation(orientation_ == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait);
        if (!printer_->newPage())
            PrinterFailure("The printer could not start a new page");
        x_ = 0;
        y_ = 0;
    }

    void breakPageIfFull()
    {
        const qreal bottom = printer_->pageLayout().paintRectPixels(printer_->resolution()).height();
        if (y_ > 0 && y_ + lineHeight_ > bottom)
            startPage();
    }

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    QFont font_{QStringLiteral("Courier New"), 10};
    PageOrientation orientation_ = PageOrientation::Portrait;
    bool chosen_ = false;
    qreal x_ = 0;
    qreal y_ = 0;
    qreal lineHeight_ = 0;
    qreal ascent_ = 0;
};

PrinterDevice *current = nullptr;

PrinterDevice &Desktop()
{
    static DesktopPrinter desktop;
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
