#include "standarderror.h"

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

void sayOnStandardError(std::string_view program, std::string_view line)
{
    const std::string shown = std::string(program) + ": " + terminalLine(line) + "\n";
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
}

void sayOnStandardError(std::string line)
{
    sayOnStandardError("kavora", line);
}
