#pragma once
// The tests' answers to the modal seam. A test makes a ModalScript, queues the
// answers in the order the dialogs will appear, and reads what was shown:
//
//   ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
//   script.Answer([](Window& w) { w.findChild<QPushButton*>("OKPB")->click(); });
//   window->deleteItemPB->click();          // shows a message window modally
//   EXPECT_EQ(script.Shown().at(0).texts.at(0), "Delete this item?");
//
// While a script exists, a window shown modally runs the next answer, which must
// close it. A dialog with no matching answer, an answer that leaves its window
// open, and answers never used by the end of the script are failures, reported
// to the failure callback (default: qFatal, so nothing hangs or passes
// silently). Questions are answered the same way (AnswerQuestion), through the
// box's buttons or keys. Message boxes (MsgBox) are recorded here too when the GUI handler
// is installed; tests that use the core recorder (seam_recorder.h) see them
// there instead.
#include <cxxabi.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QString>
#include "platform/core/text.h"
#include "platform/gui/modalseam.h"
#include "platform/gui/window.h"

class ModalScript : public ModalSeam {
public:
    using Failure = std::function<void(const std::string&)>;
    explicit ModalScript(Failure onFailure = {}) : onFailure_(std::move(onFailure))
    {
        if (ModalSeam::Current())
            fail("a second ModalScript while one is in force");
        ModalSeam::Install(this);
    }
    ~ModalScript() override
    {
        if (ModalSeam::Current() == this)
            ModalSeam::Install(nullptr);
        if (!answers_.empty())
            fail(std::to_string(answers_.size()) + " queued answer(s) never used; the first was for "
                 + kindName(answers_.front().kind));
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The next modal window: the answer gets the window and must close it.
    ModalScript& Answer(std::function<void(Window&)> answer)
    {
        answers_.push_back({Queued::WindowKind, std::move(answer), {}, true, {}});
        return *this;
    }
    // The next page set-up dialog: confirmed or cancelled; `change` may alter
    // the page setup before a confirmation.
    ModalScript& AnswerPageSetup(bool ok, std::function<void(PrinterSetup&)> change = {})
    {
        answers_.push_back({Queued::PageSetupKind, {}, std::move(change), ok, {}});
        return *this;
    }
    // The next print dialog: confirmed pages go to the PDF file set by PrintTo.
    ModalScript& AnswerPrint(bool ok)
    {
        answers_.push_back({Queued::PrintKind, {}, {}, ok, {}});
        return *this;
    }
    // The next question (question.h): the answer gets the box, shown, and
    // must close it, by its buttons or keys.
    ModalScript& AnswerQuestion(std::function<void(QDialog&)> answer)
    {
        answers_.push_back({Queued::QuestionKind, {}, {}, false, std::move(answer)});
        return *this;
    }
    void PrintTo(const QString& pdfPath) { pdfPath_ = pdfPath; }

    struct Record {
        std::string what;                 // window class, "MsgBox", "Question", "PageSetup" or "Print"
        std::vector<std::string> texts;   // label texts of the window, or the message (a question's)
    };
    const std::vector<Record>& Shown() const { return shown_; }
    size_t Pending() const { return answers_.size(); }

    void RunWindow(Window& w) override
    {
        Record record{className(w), {}};
        for (const QLabel* label : w.findChildren<QLabel*>())
            record.texts.push_back(FromTyped(label->text()));
        shown_.push_back(record);
        Queued answer;
        if (!next(Queued::WindowKind, "modal window " + record.what, answer))
            return;
        QPointer<Window> alive(&w);
        if (answer.window)
            answer.window(w);
        if (alive && w.IsOpen())
            fail("the answer left modal window " + record.what + " open");
    }
    bool RunPageSetup(PrinterSetup& setup) override
    {
        shown_.push_back({"PageSetup", {}});
        Queued answer;
        if (!next(Queued::PageSetupKind, "a page set-up dialog", answer))
            return false;
        if (answer.ok && answer.change)
            answer.change(setup);
        return answer.ok;
    }
    bool RunPrint(QString& pdfPath) override
    {
        shown_.push_back({"Print", {}});
        Queued answer;
        if (!next(Queued::PrintKind, "a print dialog", answer))
            return false;
        if (answer.ok && pdfPath_.isEmpty()) {
            fail("a print was confirmed but no PDF file was set with PrintTo");
            return false;
        }
        pdfPath = pdfPath_;
        return answer.ok;
    }
    void ShowMessage(const std::string& text) override { shown_.push_back({"MsgBox", {text}}); }
    void RunQuestion(const std::string& text, QDialog& box) override
    {
        shown_.push_back({"Question", {text}});
        Queued answer;
        if (!next(Queued::QuestionKind, "a question", answer))
            return;
        box.show();
        if (answer.question)
            answer.question(box);
        if (box.isVisible()) {
            fail("the answer left the question open");
            box.reject();
        }
    }

private:
    struct Queued {
        enum Kind { WindowKind, PageSetupKind, PrintKind, QuestionKind } kind;
        std::function<void(Window&)> window;
        std::function<void(PrinterSetup&)> change;
        bool ok = false;
        std::function<void(QDialog&)> question;
    };

    static std::string className(const Window& w)
    {
        const char* raw = typeid(w).name();
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(raw);
    }
    static const char* kindName(Queued::Kind kind)
    {
        switch (kind) {
        case Queued::WindowKind: return "a modal window";
        case Queued::PageSetupKind: return "a page set-up dialog";
        case Queued::QuestionKind: return "a question";
        default: return "a print dialog";
        }
    }
    void fail(const std::string& message)
    {
        const std::string text = "ModalScript: " + message;
        if (onFailure_)
            onFailure_(text);
        else
            qFatal("%s", text.c_str());
    }
    bool next(Queued::Kind kind, const std::string& what, Queued& out)
    {
        if (answers_.empty()) {
            fail("no answer queued for " + what);
            return false;
        }
        if (answers_.front().kind != kind) {
            fail(std::string("the next answer is for ") + kindName(answers_.front().kind) + ", but " + what
                 + " was shown");
            return false;
        }
        out = std::move(answers_.front());
        answers_.erase(answers_.begin());
        return true;
    }

    Failure onFailure_;
    std::vector<Queued> answers_;
    std::vector<Record> shown_;
    QString pdfPath_;
};
