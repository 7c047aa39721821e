#include "modalseam.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <QLabel>
#include "platform/core/text.h"
#include "window.h"

namespace {
ModalScript* current = nullptr;

std::string className(const Window& w)
{
    const char* raw = typeid(w).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

const char* kindName(int kind)
{
    switch (kind) {
    case 0: return "a modal window";
    case 1: return "a page set-up dialog";
    default: return "a print dialog";
    }
}
}

ModalScript::ModalScript(Failure onFailure) : onFailure_(std::move(onFailure))
{
    if (current)
        fail("a second ModalScript while one is in force");
    current = this;
}

ModalScript::~ModalScript()
{
    if (current == this)
        current = nullptr;
    if (!answers_.empty())
        fail(std::to_string(answers_.size()) + " queued answer(s) never used; the first was for "
             + kindName(answers_.front().kind));
}

ModalScript* ModalScript::Current() { return current; }

ModalScript& ModalScript::Answer(std::function<void(Window&)> answer)
{
    answers_.push_back({Queued::WindowKind, std::move(answer), {}, true});
    return *this;
}

ModalScript& ModalScript::AnswerPageSetup(bool ok, std::function<void(PrinterSetup&)> change)
{
    answers_.push_back({Queued::PageSetupKind, {}, std::move(change), ok});
    return *this;
}

ModalScript& ModalScript::AnswerPrint(bool ok)
{
    answers_.push_back({Queued::PrintKind, {}, {}, ok});
    return *this;
}

void ModalScript::fail(const std::string& message)
{
    const std::string text = "ModalScript: " + message;
    if (onFailure_)
        onFailure_(text);
    else
        qFatal("%s", text.c_str());
}

bool ModalScript::next(Queued::Kind kind, const std::string& what, Queued& out)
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

void ModalScript::RunWindow(Window& w)
{
    Record record{className(w), {}};
    for (const QLabel* label : w.findChildren<QLabel*>())
        record.texts.push_back(FromTyped(label->text()));
    shown_.push_back(record);
    Queued answer;
    if (!next(Queued::WindowKind, "modal window " + record.what, answer)) {
        w.forceClosed();
        return;
    }
    QPointer<Window> alive(&w);
    if (answer.window)
        answer.window(w);
    if (alive && w.IsOpen()) {
        fail("the answer left modal window " + record.what + " open");
        w.forceClosed();
    }
}

bool ModalScript::RunPageSetup(PrinterSetup& setup)
{
    shown_.push_back({"PageSetup", {}});
    Queued answer;
    if (!next(Queued::PageSetupKind, "a page set-up dialog", answer))
        return false;
    if (answer.ok && answer.change)
        answer.change(setup);
    return answer.ok;
}

bool ModalScript::RunPrint(QString& pdfPath)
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

void ModalScript::RecordMessage(const std::string& text)
{
    shown_.push_back({"MsgBox", {text}});
}
