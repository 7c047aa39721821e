// Whether the program's window system starts here, decided as the program
// decides it: Qt makes its application under the same watch, then this ends
// with status 0. When Qt cannot start, what the program would print, its
// advice naming the command given as arguments (scripts/run.sh names itself),
// and status 1. Qt reads no arguments here.
#include <optional>
#include <string>
#include <vector>
#include <QGuiApplication>
#include "platform/core/qtstart.h"

int main(int argc, char** argv)
{
    std::optional<QtStartWatch> watch(std::in_place, std::vector<std::string>(argv + 1, argv + argc));
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    return 0;
}
