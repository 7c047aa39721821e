#pragma once
// The seam every modal window, page set-up dialog, print dialog, message box
// and question passes through. The program runs them for real. While a test
// has installed a seam, each goes to it instead, so no dialog ever waits in a
// real modal loop.
#include <string>
#include <QString>

class QDialog;
class Window;
class PrinterSetup;

class ModalSeam {
public:
    // The seam in force, nullptr in the program.
    static ModalSeam* Current();
    // nullptr takes the seam away.
    static void Install(ModalSeam* seam);

    // A window shown modally; one still open afterwards is closed without its events.
    virtual void RunWindow(Window& w) = 0;
    // True when the page set-up was confirmed; the seam may alter the setup.
    virtual bool RunPageSetup(PrinterSetup& setup) = 0;
    // True when the print was confirmed; the pages go to the PDF file named.
    virtual bool RunPrint(QString& pdfPath) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // A message that asks (see question.h): `box` is the box made for
    // `text`; the seam answers it as the person would, through its buttons
    // or keys, and the answer closes it.
    virtual void RunQuestion(const std::string& text, QDialog& box) = 0;

protected:
    virtual ~ModalSeam() = default;
};
