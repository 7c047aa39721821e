// The one way every program of the project writes a message line to a
// terminal: what could drive the terminal is shown escaped, never sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/core/standarderror.h"

TEST(TerminalLine, ControlsAndStrayBytesAreShownEscaped)
{
    const struct {
        std::string line, shown;
    } cases[] = {
        {"Bananas, raw", "Bananas, raw"},
        {"P\xC3\xA2t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x8C", "P\xC3\xA2t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x8C"},
        // A line break of the message model is a space; a real one is shown.
        {"first\rsecond", "first second"},
        {"a\nb\tc", "a\\nb\\tc"},
        {"\x1B]0;title\x07\x1B[2J", "\\x1B]0;title\\x07\\x1B[2J"},
        {std::string("nul\0!", 5), "nul\\x00!"},
        {"del\x7F", "del\\x7F"},
        // C1 controls in UTF-8 (CSI, OSC), and as single bytes that are no UTF-8.
        {"\xC2\x9B" "2J \xC2\x9D" "0;t", "\\u009B2J \\u009D0;t"},
        {"\x9B" "2J Caf\xE9", "\\x9B2J Caf\\xE9"},
        // A sequence cut short, an overlong form, a surrogate.
        {"\xE2\x82", "\\xE2\\x82"},
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(terminalLine(c.line), c.shown);
    }
}

// The program's name before the line, the line ended once.
TEST(TerminalLine, SaidOnStandardError)
{
    std::FILE* caught = std::tmpfile();
    ASSERT_NE(caught, nullptr);
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(::fileno(caught), STDERR_FILENO), 0);
    sayOnStandardError("kavora-foods", "There is no user \"\x1B[2J\"\rNothing was added.");
    sayOnStandardError("kavora", "moved");
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::rewind(caught);
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, caught);
    std::fclose(caught);
    EXPECT_EQ(std::string(text, n), "kavora-foods: There is no user \"\\x1B[2J\" Nothing was added.\nkavora: moved\n");
}
