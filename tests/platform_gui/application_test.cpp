#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <string>
#include "platform/core/dialogs.h"
#include "seam_recorder.h"
#include "platform/gui/application.h"
#include "platform/gui/window.h"

namespace {
const char* const kChildVariable = "KAVORA_ERROR_CATCH_CHILD";

// The program the child runs: a real Application whose error escapes an event
// handler, either inside a modal window's nested loop or in the Open event.
class ChildWindow : public Window {
public:
    ChildWindow() { SetFrame(Frame::Modal); }
};

class ChildApplication : public Application {
public:
    using Application::Application;
    std::string scenario;

protected:
    void Event_Open() override
    {
        if (scenario == "open")
            throw std::runtime_error("boom");
        QTimer::singleShot(0, [] { throw NilObjectException(); });
        Window::Make<ChildWindow>()->ShowModal();
        std::puts("the modal loop returned");
    }
};

int childMain(const char* scenario)
{
    static int argc = 1;
    static char name[] = "child";
    static char* argv[] = {name, nullptr};
    ChildApplication app(argc, argv);
    app.scenario = scenario;
    Seam::SetMsgBoxHandler([](const std::string& text) {
        std::fputs(("MSGBOX[" + text + "]").c_str(), stdout);
        std::fflush(stdout);
    });
    app.Run();
    std::puts("the event loop returned");
    return 0;
}

// The person's actions as a real Application counts them: what each event
// sent to a field did to the count, one word each ("+1" or "0"), the last
// two sent while a message box is shown.
int actionsMain()
{
    static int argc = 1;
    static char name[] = "child";
    static char* argv[] = {name, nullptr};
    Application app(argc, argv);
    QLineEdit field;
    std::string said;
    const auto send = [&](QEvent&& event) {
        const uint64_t before = PersonsAction::Current();
        QCoreApplication::sendEvent(&field, &event);
        said += PersonsAction::Current() == before ? " 0" : " +1";
    };
    const auto press = [] {
        return QMouseEvent(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
    };
    send(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    send(QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
    send(press());
    send(QCloseEvent());   // closed by the program, not from the window's frame
    Seam::SetMsgBoxHandler([&](const std::string&) {
        send(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        send(press());
    });
    MsgBox("Pressed in the box");
    std::fputs(said.c_str(), stdout);
    return 0;
}

// When started as the child, this program runs the scenario before the test
// runner ever starts.
const bool kIsChild = [] {
    if (const char* scenario = std::getenv(kChildVariable))
        std::exit(std::string(scenario) == "actions" ? actionsMain() : childMain(scenario));
    return false;
}();

struct ChildResult {
    int status;
    QString output;
};

ChildResult runChild(const char* scenario)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, scenario);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    child.waitForFinished(-1);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    return {child.exitCode(), QString::fromUtf8(child.readAllStandardOutput())};
}
}

TEST(UnhandledError, MessageNamesNilObjectsOrAnyOtherError)
{
    struct Case {
        std::exception_ptr error;
        std::string first;
    } cases[] = {
        {std::make_exception_ptr(NilObjectException()), "A Nil Object Exception error has Occurred"},
        {std::make_exception_ptr(std::runtime_error("x")), "A Error has Occurred"},
        {std::make_exception_ptr(42), "A Error has Occurred"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Application::UnhandledMessage(c.error), c.first + "\rThe Program will Quit");
}

TEST(UnhandledError, ShowsTheMessageThenEndsWithAFailureStatus)
{
    Seam::Recorder& rec = Seam::Record();
    std::vector<int> exits;
    Application::SetExitHandler([&](int status) { exits.push_back(status); });
    Application::HandleUnhandled(std::make_exception_ptr(NilObjectException()));
    Application::SetExitHandler(nullptr);
    EXPECT_EQ(rec.messages, std::vector<std::string>{"A Nil Object Exception error has Occurred\rThe Program will Quit"});
    EXPECT_EQ(exits, std::vector<int>{1});
    Seam::Reset();
}

TEST(UnhandledError, ARealProgramQuitsFromInsideAModalLoop)
{
    const ChildResult modal = runChild("modal");
    EXPECT_EQ(modal.status, 1);
    EXPECT_EQ(modal.output, "MSGBOX[A Nil Object Exception error has Occurred\rThe Program will Quit]");

    const ChildResult open = runChild("open");
    EXPECT_EQ(open.status, 1);
    EXPECT_EQ(open.output, "MSGBOX[A Error has Occurred\rThe Program will Quit]");
}

// A key or button pressed begins an action of the person, so that what one
// action meets many times is said once; a release or a close the program
// makes does not, nor a key or button pressed in a message box, whose OK
// ends what the action said.
TEST(PersonsActions, AKeyOrButtonPressedBeginsOneButNotInAMessageBox)
{
    const ChildResult actions = runChild("actions");
    EXPECT_EQ(actions.status, 0);
    EXPECT_EQ(actions.output, " +1 0 +1 0 0 0");
}
