#pragma once
// What a program says on standard error, flushed at once: what the program
// says when started from a terminal, and all that kavora-export and
// kavora-foods say. Each line is "<program>: " and the message, its lines
// (carriage returns of the message model) joined with spaces, but for a
// command it gives (CommandLine in text.h): that stands on a line of its own,
// given once, without the program's name, so that a person can copy the whole
// line into a shell; what follows it is a line of the program's again. A
// line may hold names and paths of anyone's choosing, so what could drive the
// terminal is shown escaped, never sent, in the form a message box shows a
// name in (Escaped in text.h): every other control character (C0 and DEL as
// "\n", "\t", "\x1B"; C1 as "\u009B"), every bidirectional control
// ("\u202E") and every byte that is not UTF-8 ("\xE9").
#include <cstddef>
#include <string>
#include <string_view>

// The program's name before its lines, set once at its start: "kavora"
// until a program sets another.
void SetProgramName(std::string_view program);
// The message under the program's name (SetProgramName), or under `program`.
void sayOnStandardError(std::string line);
void sayOnStandardError(std::string_view program, std::string_view line);

// One line as it is written to a terminal (see above), without the program's
// name; a carriage return in it becomes a space.
std::string terminalLine(std::string_view line);

// The length of the control character at text[at]: 1 for C0 (tab and line
// breaks too) and DEL, 2 for C1 in UTF-8 (C2 80 to C2 9F), 0 for anything else.
inline size_t controlCharacterAt(std::string_view text, size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F)
        return 1;
    const bool c1 = c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    return c1 ? 2 : 0;
}
