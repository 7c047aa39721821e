// The one way every program of the project writes a message to a terminal:
// what could drive the terminal is shown escaped, never sent; a command
// stands on a line of its own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "platform/core/dialogs.h"
#include "platform/core/standarderror.h"
#include "platform/core/text.h"
#include "named_refusal.h"
#include "shell_paste.h"
#include "standard_error_capture.h"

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
        // The bidirectional controls, which would turn the rest of the line around.
        {"Ann\xE2\x80\xAE" "atad \xE2\x81\xA7" "x\xE2\x81\xA9 \xE2\x80\x8F", "Ann\\u202Eatad \\u2067x\\u2069 \\u200F"},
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

namespace {
std::string caughtFrom(const std::function<void()>& say) { return TestSupport::SaidOnStandardError(say); }
}

// A command a message gives stands on a line of its own, once, without the
// program's name, so that the whole line can be copied into a shell; the
// message goes on in a line of the program's after it.
TEST(TerminalLine, ACommandStandsOnALineOfItsOwnOnce)
{
    const struct {
        const char* what;
        std::string message, said;
    } cases[] = {
        {"a command, then more", "Why.\rRoot lets you in:" + CommandLine("adduser 'ann' 'it'\\''s'") + "\rNot changed.",
         "kavora: Why. Root lets you in:\n    adduser 'ann' 'it'\\''s'\nkavora: Not changed.\n"},
        {"the same command again", "Ann:" + CommandLine("chmod g+w 'a'") + "\rBob:" + CommandLine("chmod g+w 'a'"),
         "kavora: Ann:\n    chmod g+w 'a'\nkavora: Bob: the command above.\n"},
        {"two commands", "Ann:" + CommandLine("chmod g+w 'a'") + CommandLine("chmod g+w 'b'"),
         "kavora: Ann:\n    chmod g+w 'a'\n    chmod g+w 'b'\n"},
        // Made without ShellCommand: no line of it is given as a command.
        {"a control character in it", "Run:" + CommandLine("chgrp 'g' '/a\nb\x1B'"),
         "kavora: Run: no command can be given here: a name in it holds a line break, another control character, "
         "a bidirectional control or bytes that are not UTF-8, which no line copied from this message can hold.\n"},
        {"a bidirectional control in it", "Run:" + CommandLine("chgrp 'g' '/a\xE2\x80\xAE" "b'"),
         "kavora: Run: no command can be given here: a name in it holds a line break, another control character, "
         "a bidirectional control or bytes that are not UTF-8, which no line copied from this message can hold.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(caughtFrom([&] { sayOnStandardError(c.message); }), c.said);
    }
}

// A program names itself once at its start; every line said without a name
// (the store's among them) then names it.
TEST(TerminalLine, EachProgramsLinesNameIt)
{
    SetProgramName("kavora-export");
    const std::string said = caughtFrom([] {
        sayOnStandardError("The file \"/d/foodLog1\" is missing.");
        sayOnStandardError("Run:" + CommandLine("ls") + "\rDone.");
    });
    SetProgramName("kavora");
    EXPECT_EQ(said, "kavora-export: The file \"/d/foodLog1\" is missing.\nkavora-export: Run:\n    ls\n"
                    "kavora-export: Done.\n");
    EXPECT_EQ(caughtFrom([] { sayOnStandardError("moved"); }), "kavora: moved\n");
}

// Each line a message naming a folder writes on standard error, pasted alone
// into /bin/sh, runs nothing the name held: the name keeps to its line, shown
// escaped as the box shows it, and the command stands alone only where the
// whole path fits its line.
TEST(TerminalLine, NoLineOnStandardErrorRunsWhatANameHeld)
{
    std::vector<std::string> names = TestSupport::HostileNames();
    for (const std::string& name : TestSupport::LineBreakingNames())
        names.push_back(name);
    QTemporaryDir shell;
    ASSERT_TRUE(shell.isValid());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = "/srv/kavora/" + name;
        const std::string said =
            caughtFrom([&] { sayOnStandardError("kavora", TestSupport::RefusalNaming(path)); });
        const bool fits = !ShellCommand().name(path).unfit();
        const std::string command = std::string(kCommandIndent) + "chmod u+rwx " + ShellWord(path);
        EXPECT_EQ(said, "kavora: The folder " + Quoted(path) + " cannot be entered: Permission denied. " +
                            (fits ? "It is your own, and its rights keep you out; this gives them back:\n" + command +
                                        "\nkavora: Nothing was changed.\n"
                                  : "It is your own, and its rights keep you out: give yourself the right to enter, "
                                    "read and write it in a file manager. " + WhyNoCommand(path) +
                                        " Nothing was changed.\n"));
        TestSupport::ExpectNoLineRunsAName(said, shell.path());
        // A message box before any window can show it says the same.
        EXPECT_EQ(caughtFrom([&] { MsgBox(TestSupport::RefusalNaming(path)); }), said);
    }
}
