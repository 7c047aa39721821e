/*
 * Writes a message to standard error in one write, then flushes. CommandsOnce and LinesJoined
 * shape its lines, and terminalLine escapes each line between carriage returns. Each line gets the
 * program's name in front unless it is a command line. The default name is a function-local static
 * that SetProgramName overwrites.
 */
#include "standarderror.h"

#include <algorithm>
#include <cstdio>
#include "text.h"

std::string terminalLine(std::string_view line)
{
    std::string out(line);
    std::replace(out.begin(), out.end(), '\r', ' ');
    return WithControlsEscaped(out);
}

namespace {
std::string& programName()
{
    static std::string name = "kavora";
    return name;
}
}

void SetProgramName(std::string_view program)
{
    programName() = program;
}

void sayOnStandardError(std::string_view program, std::string_view line)
{
    const std::string lines = LinesJoined(CommandsOnce(line));
    std::string shown;
    // An empty message, or one ending in a carriage return, still writes a last, empty line.
    for (size_t at = 0; at <= lines.size();) {
        const size_t end = std::min(lines.find('\r', at), lines.size());
        const std::string_view one = std::string_view(lines).substr(at, end - at);
        if (!IsCommandLine(one))
            shown.append(program).append(": ");
        shown.append(terminalLine(one)).append(1, '\n');
        at = end + 1;
    }
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
}

void sayOnStandardError(std::string line)
{
    sayOnStandardError(programName(), line);
}
