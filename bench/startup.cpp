// Start-up with a full year of diary: the application object loading the
// start-up user into a program that holds no store yet, beside a plain read of
// the same files and beside a user switch (which also has a previous store to
// let go). Loading the year at start-up should cost no more than the switch.
#include <QApplication>
#include <cstdio>

#include "app/app.h"
#include "bench_support.h"
#include "year_diary.h"

namespace {

using BenchSupport::YearDiary;

// As the program has it when the start-up user is loaded: no store, nothing
// waiting to be let go.
void beforeStartUp()
{
    Globals::gCurrentData.reset();
    QCoreApplication::processEvents();
    Globals::gWhichUser = YearDiary::kUser;
}

void startUp()
{
    const bool ok = App().setCurrentUser();
    if (!ok || !Globals::gCurrentData)
        std::abort();
}

void switchUser()
{
    if (!UserSwitch::loadUser(YearDiary::kUser))
        std::abort();
}

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    QApplication app(argc, argv);   // the application object's windows need one; none is made here
    const YearDiary diary(YearDiary::Logged::EachItsOwn);
    auto idle = [] { QCoreApplication::processEvents(); };
    const double toRead = BenchSupport::pairedRatio("start-up load", startUp, "plain read",
                                                    [&diary] { diary.plainRead(); }, idle, rounds, 1, beforeStartUp);
    const double toSwitch = BenchSupport::pairedRatio("start-up load", startUp, "user switch", switchUser, idle,
                                                      rounds, 1, beforeStartUp);
    std::printf("start-up load / plain read: %.2fx (aim: at most 2.5x, as the switch)\n", toRead);
    std::printf("start-up load / user switch: %.2fx (aim: at most 1x)\n", toSwitch);
    return 0;
}
