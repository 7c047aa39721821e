/*
 * Keeps a page setup as a QPageLayout in points, turns it to and from text, and runs the
 * page-setup and print dialogs. SetupString writes six semicolon-separated fields: a tag, the size
 * key, width, height, orientation, and the four margins joined by commas. SetSetupString reads
 * back only the numeric fields and rejects anything out of range. When a ModalSeam is installed it
 * stands in for both dialogs. A print is drawn on a PrinterGraphics, which owns its QPrinter.
 */
#include "printing.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include "graphics.h"
#include "modalseam.h"

namespace {
const char* const kTag = "kavora-page-1";

// The printer is made before the painter that draws on it and ends after it.
struct PrinterHolder {
    // Held in a base listed before PainterGraphics, so the printer is built first and destroyed
    // last.
    std::unique_ptr<QPrinter> printer;
};

class PrinterGraphics : private PrinterHolder, public PainterGraphics {
public:
    explicit PrinterGraphics(std::unique_ptr<QPrinter> p)
        : PrinterHolder{std::move(p)}, PainterGraphics(printer.get(), printer->resolution() / 72.0)
    {
    }
    void NextPage() override { printer->newPage(); }
    // The painter is active only when it began on the printer, so false means nothing can be
    // drawn.
    bool Started() { return Painter().isActive(); }
};

std::unique_ptr<QPrinter> printerFor(const PrinterSetup& setup)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(setup.PageLayout());
    return printer;
}

std::unique_ptr<Graphics> start(std::unique_ptr<QPrinter> printer)
{
    auto g = std::make_unique<PrinterGraphics>(std::move(printer));
    if (!g->Started()) {
        qWarning("The printer could not start.");
        // Returning null destroys g, and the printer with it.
        return nullptr;
    }
    return g;
}
}

PrinterSetup::PrinterSetup()
    : layout_(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18), QPageLayout::Point)
{
}

std::string PrinterSetup::SetupString() const
{
    // For US Letter, width and height come out as 612 and 792.
    const QSizeF paper = layout_.pageSize().size(QPageSize::Point);
    const QMarginsF m = layout_.margins(QPageLayout::Point);
    const QString text = QStringLiteral("%1;%2;%3;%4;%5;%6,%7,%8,%9")
                             .arg(QLatin1String(kTag), layout_.pageSize().key())
                             .arg(paper.width())
                             .arg(paper.height())
                             .arg(layout_.orientation() == QPageLayout::Landscape ? "landscape" : "portrait")
                             .arg(m.left())
                             .arg(m.top())
                             .arg(m.right())
                             .arg(m.bottom());
    return text.toStdString();
}

void PrinterSetup::SetSetupString(const std::string& text)
{
    const QStringList f = QString::fromStdString(text).split(QLatin1Char(';'));
    // The size key in field 1 is never read back; the size is rebuilt from width and height.
    if (f.size() != 6 || f[0] != QLatin1String(kTag))
        return;
    bool okW = false, okH = false;
    const double w = f[2].toDouble(&okW), h = f[3].toDouble(&okH);
    const QStringList m = f[5].split(QLatin1Char(','));
    // Each side must be a number in (0, 10000] points, and the last field must hold exactly four
    // margins.
    if (!okW || !okH || w <= 0 || h <= 0 || w > 10000 || h > 10000 || m.size() != 4)
        return;
    double margin[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        margin[i] = m[i].toDouble(&ok);
        if (!ok || margin[i] < 0)
            return;
    }
    // FuzzyMatch lets a size close to a standard one become that standard size.
    const QPageSize size(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const auto orientation = f[4] == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout(size, orientation, QMarginsF(), QPageLayout::Point);
    const QSizeF paper = layout.fullRect(QPageLayout::Point).size();
    // The paper is measured in its orientation, so landscape Letter allows left plus right margins
    // up to, but not including, 792.
    if (margin[0] + margin[2] >= paper.width() || margin[1] + margin[3] >= paper.height())
        return;
    // Zero minimum margins let any margins that passed the check above be accepted.
    layout.setMinimumMargins(QMarginsF());
    if (!layout.setMargins(QMarginsF(margin[0], margin[1], margin[2], margin[3])))
        return;
    // Assigned only after every check has passed, so a rejected text leaves the setup unchanged.
    layout_ = layout;
}

bool PrinterSetup::PageSetupDialog(QWidget* parent)
{
    // The seam runs its own page setup on this object, and its answer is returned as is.
    if (ModalSeam* seam = ModalSeam::Current())
        return seam->RunPageSetup(*this);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout_);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only a confirmed dialog writes the printer's page back into the setup.
    layout_ = printer.pageLayout();
    return true;
}

// The origin sits at the printable area, so an 18-point left margin gives -18.
int PrinterSetup::PageLeft() const { return -qRound(layout_.margins(QPageLayout::Point).left()); }
int PrinterSetup::PageTop() const { return -qRound(layout_.margins(QPageLayout::Point).top()); }
int PrinterSetup::PageWidth() const { return qRound(layout_.fullRect(QPageLayout::Point).width()); }
int PrinterSetup::PageHeight() const { return qRound(layout_.fullRect(QPageLayout::Point).height()); }

std::unique_ptr<Graphics> OpenPrinterDialog(PrinterSetup& setup, QWidget* parent)
{
    auto printer = printerFor(setup);
    if (ModalSeam* seam = ModalSeam::Current()) {
        QString pdf;
        if (!seam->RunPrint(pdf))
            return nullptr;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // The setup's layout is applied again after the switch to PDF output.
        printer->setPageLayout(setup.PageLayout());
        return start(std::move(printer));
    }
    QPrintDialog dialog(printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The setup takes the page the user chose before printing starts.
    setup.SetPageLayout(printer->pageLayout());
    return start(std::move(printer));
}
