#pragma once
// The seam every modal window, page set-up dialog and print dialog passes
// through. The program runs them for real. A test makes a ModalScript, queues
// the answers in the order the dialogs will appear, and reads what was shown:
//
//   ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
//   script.Answer([](Window& w) { w.findChild<QPushButton*>("OKPB")->click(); });
//   window->deleteItemPB->click();          // shows a message window modally
//   EXPECT_EQ(script.Shown().at(0).texts.at(0), "Delete this item?");
//
// While a script exists, no dialog ever waits in a real modal loop: a window
// shown modally runs the next answer, which must close it. A dialog with no
// matching answer, an answer that leaves its window open, and answers never used
// by the end of the script are failures, reported to the failure callback
// (default: qFatal, so nothing hangs or passes silently). Message boxes (MsgBox)
// are recorded here too when the GUI handler is installed; tests that use the
// core recorder (Seam::Record) see them there instead.
#include <functional>
#include <string>
#include <vector>
#include <QString>

class Window;
class PrinterSetup;

class ModalScript {
public:
    using Failure = std::function<void(const std::string&)>;
    explicit ModalScript(Failure onFailure = {});
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The next modal window: the answer gets the window and must close it.
    ModalScript& Answer(std::function<void(Window&)> answer);
    // The next page set-up dialog: confirmed or cancelled; `change` may alter
    // the page setup before a confirmation.
    ModalScript& AnswerPageSetup(bool ok, std::function<void(PrinterSetup&)> change = {});
    // The next print dialog: confirmed pages go to the PDF file set by PrintTo.
    ModalScript& AnswerPrint(bool ok);
    void PrintTo(const QString& pdfPath) { pdfPath_ = pdfPath; }

    struct Record {
        std::string what;                 // window class, "MsgBox", "PageSetup" or "Print"
        std::vector<std::string> texts;   // label texts of the window, or the message
    };
    const std::vector<Record>& Shown() const { return shown_; }
    size_t Pending() const { return answers_.size(); }

    // The script in force, nullptr in the program.
    static ModalScript* Current();

    // Used by the platform layer.
    void RunWindow(Window& w);
    bool RunPageSetup(PrinterSetup& setup);
    bool RunPrint(QString& pdfPath);
    void RecordMessage(const std::string& text);

private:
    struct Queued {
        enum Kind { WindowKind, PageSetupKind, PrintKind } kind;
        std::function<void(Window&)> window;
        std::function<void(PrinterSetup&)> change;
        bool ok = false;
    };
    bool next(Queued::Kind kind, const std::string& what, Queued& out);
    void fail(const std::string& message);

    Failure onFailure_;
    std::vector<Queued> answers_;
    std::vector<Record> shown_;
    QString pdfPath_;
};
