#include "standarderror.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include "text.h"

std::string terminalLine(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        char text[8];
        if (const size_t control = controlCharacterAt(line, i)) {
            if (c == '\r')
                out += ' ';
            else if (c == '\n' || c == '\t')
                out += c == '\n' ? "\\n" : "\\t";
            else {
                std::snprintf(text, sizeof text, control == 2 ? "\\u%04X" : "\\x%02X",
                              control == 2 ? static_cast<unsigned char>(line[i + 1]) : c);
                out += text;
            }
            i += control;
            continue;
        }
        uint32_t code = 0;
        const size_t n = c < 0x80 ? 1 : Utf8At(line, i, &code);
        if (n == 0) {
            std::snprintf(text, sizeof text, "\\x%02X", c);
            out += text;
            ++i;
            continue;
        }
        out.append(line.substr(i, n));
        i += n;
    }
    return out;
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
