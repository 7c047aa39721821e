#pragma once
// Printing. PrinterSetup is a page setup (paper, orientation, margins) in units
// of 1/72 inch; SetupString is its text form, kept by the program between the
// page set-up and the print. The page's Graphics has its origin at the top left
// of the printable area, so PageLeft and PageTop are minus the margins and
// PageWidth/PageHeight the whole paper.
//
// Both dialogs are modal and go through the modal seam (modalseam.h); a print
// the seam confirms goes to the PDF file it names.
#include <memory>
#include <string>
#include <QPageLayout>

class Graphics;
class QWidget;

class PrinterSetup {
public:
    PrinterSetup();   // US Letter, portrait, quarter-inch margins

    std::string SetupString() const;
    // A text that is not a setup string of this program leaves the setup as it is.
    void SetSetupString(const std::string& text);

    // The page set-up dialog; true when the user confirmed it.
    bool PageSetupDialog(QWidget* parent = nullptr);

    int HorizontalResolution() const { return 72; }
    int VerticalResolution() const { return 72; }
    int PageLeft() const;
    int PageTop() const;
    int PageWidth() const;
    int PageHeight() const;

    const QPageLayout& PageLayout() const { return layout_; }
    void SetPageLayout(const QPageLayout& layout) { layout_ = layout; }

private:
    QPageLayout layout_;
};

// The print dialog for a setup: the first page's Graphics (NextPage starts
// another), or nullptr when the user cancelled or the printer could not start.
// The setup takes the page the user chose. The pages print when the Graphics is
// destroyed.
std::unique_ptr<Graphics> OpenPrinterDialog(PrinterSetup& setup, QWidget* parent = nullptr);
