// Start-up with a full year of diary: the application object loading the
// start-up user into a program that holds no store yet, beside a plain read of
// the same files and beside a user switch (which also has a previous store to
// let go). Loading the year at start-up should cost no more than the switch.
// Then a start whose July is a sparse 3.4 GB file beside a start over the
// ordinary July: the huge month is refused from its first bytes, so that start
// should take well under a second and under 50 MB more memory.
#include <QApplication>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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

    // July as it is, and July as a sparse 3.4 GB file, each put in place by a
    // rename before its start.
    int refusals = 0;
    Seam::SetMsgBoxHandler([&refusals](const std::string&) { ++refusals; });
    const std::string month = Globals::gUserMonthlyLog[7]->NativePath().toStdString();
    const std::string ordinary = month + ".ordinary", huge = month + ".huge";
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, 3'400'000'000) != 0 || ::close(fd) != 0 || std::rename(month.c_str(), ordinary.c_str()) != 0)
        std::abort();
    auto startOver = [&month](const std::string& file) {
        return [&month, file] {
            beforeStartUp();
            if (std::rename(file.c_str(), month.c_str()) != 0)
                std::abort();
            startUp();
            if (std::rename(month.c_str(), file.c_str()) != 0)
                std::abort();
        };
    };
    auto peakMB = [] {
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss) / 1024;
    };
    for (int i = 0; i < 3; ++i)
        startOver(ordinary)();
    const double ordinaryPeak = peakMB();
    const double toOrdinary = BenchSupport::pairedRatio("start-up load, July a sparse 3.4 GB file", startOver(huge),
                                                        "start-up load, July as it is", startOver(ordinary), idle,
                                                        rounds);
    std::printf("start-up over a 3.4 GB month / over an ordinary one: %.2fx (aim: well under a second)\n", toOrdinary);
    std::printf("peak memory: %.1f MB after ordinary starts, %.1f MB after the starts over 3.4 GB: %.1f MB more "
                "(aim: under 50 MB); %d refusals said\n",
                ordinaryPeak, peakMB(), peakMB() - ordinaryPeak, refusals);
    std::rename(ordinary.c_str(), month.c_str());
    ::unlink(huge.c_str());
    return 0;
}
