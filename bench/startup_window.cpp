// Start-up to an idle main window with a full year of diary, beside a bare Qt 6
// window started and quit the same way. Each round starts this program twice as
// a child process: once running the program's own start-up over a user with a
// full year (the clock on a day of that year), once showing a bare window. Each
// child shows its window from its event loop's first event and quits the first
// time the loop would wait with that window shown; the parent times each child
// from its start to its end. The children use Qt's plain Unix event loop, whose
// "about to wait" comes only once nothing is left to do.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "app/app.h"
#include "common/globals.h"
#include "platform/core/date.h"
#include "platform/core/folderitem.h"
#include "startup/startup.h"
#include "window_bench.h"
#include "year_diary.h"

extern char** environ;

namespace {

using namespace BenchSupport;

// Quits the event loop the first time it would wait with the window that
// `shown` gives on screen.
template <class Shown>
void quitWhenIdle(Shown shown)
{
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [shown] {
        const QWidget* w = shown();
        if (w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
            QCoreApplication::exit(0);
    });
}

// As the program's main does, over the application and preferences folders given.
int runProgram(int argc, char** argv, const char* appFolder, const char* prefsFolder)
{
    KavoraApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kavora"));
    SpecialFolder::SetApplicationFolder(QString::fromLocal8Bit(appFolder));
    SpecialFolder::SetPreferences(QString::fromLocal8Bit(prefsFolder));
    SpecialFolder::SetResources(QStringLiteral(KAVORA_RESOURCES_DIR));
    Date::SetClock([] { return Date::Fields{YearDiary::kYear, 6, 15, 9, 30, 0}; });
    InstallGuiSeams();
    _Startup();
    quitWhenIdle([] { return App().loadedUser().empty() ? nullptr : App().myMainW.data(); });
    const int status = application.Run();
    delete &App();
    return status;
}

int runBare(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(589, 329);
    QTimer::singleShot(0, &window, [&window] { window.show(); });
    quitWhenIdle([&window] { return &window; });
    return application.exec();
}

// The bare window with what any window that shows words pays for on top: a
// menu bar and a line of text, so the font set-up, shaping and drawing of text.
int runBareWithText(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(589, 329);
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    window.setCentralWidget(new QLabel(QStringLiteral("Mon, Jun 15, 2009")));
    QTimer::singleShot(0, &window, [&window] { window.show(); });
    quitWhenIdle([&window] { return &window; });
    return application.exec();
}

// Starts this program with these arguments and waits for its end.
void runChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child %s failed\n", args.at(1).c_str());
        std::abort();
    }
}

}

int main(int argc, char** argv)
{
    offscreenUnlessSet();
    qputenv("QT_NO_GLIB", "1");
    if (argc == 4 && std::strcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv, argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--bare-with-text") == 0)
        return runBareWithText(argc, argv);

    const int rounds = roundsArg(argc, argv);
    QCoreApplication parent(argc, argv);
    const YearDiary diary(YearDiary::Logged::FromLists);
    QTemporaryDir prefs;
    SpecialFolder::SetPreferences(prefs.path());
    Globals::gStartUser = Globals::gWhichUser = YearDiary::kUser;
    Globals::gUserName = {std::string(), YearDiary::kUser};
    Globals::gUserCount = 1;
    if (!App().writePrefs() || !App().saveUserList()) {
        std::printf("the preferences or the user list could not be written\n");
        return 1;
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::vector<std::string> program{self, "--program", diary.dir.path().toStdString(), prefs.path().toStdString()};
    const std::vector<std::string> bare{self, "--bare"};
    const std::vector<std::string> bareWithText{self, "--bare-with-text"};
    pairedRatio("start-up to an idle main window, a full year", [&] { runChild(program); },
                "a bare Qt window started and quit the same way", [&] { runChild(bare); }, {}, rounds);
    // What part of that any window with a menu and words pays, for comparison.
    pairedRatio("a bare Qt window with a menu bar and a line of text", [&] { runChild(bareWithText); },
                "a bare Qt window started and quit the same way", [&] { runChild(bare); }, {}, rounds);
    pairedRatio("start-up to an idle main window, a full year", [&] { runChild(program); },
                "a bare Qt window with a menu bar and a line of text", [&] { runChild(bareWithText); }, {}, rounds);
    return 0;
}
