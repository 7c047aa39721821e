#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cstring>
#include <random>
#include <vector>
#include <clocale>
#include <cmath>
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "platform/core/text.h"
#include "shell_paste.h"

TEST(Str, DoublesAsPlainDecimal)
{
    const struct { double v; const char* want; } cases[] = {
        {13, "13"},
        {0.2 + 0.1, "0.3"},
        {250.25, "250.25"},
        {-2.5, "-2.5"},
        {12.3 + 0.1, "12.4"},
        {12.9 + 0.1, "13"},
        {-1.2 + 0.1, "-1.1"},
        {1.0 / 3, "0.333333333333333"},
        {123456789.123456789, "123456789.123457"},
        {999999999999999.9, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {0.000123, "0.000123"},
        {1e-9, "0.000000001"},
        {9e-10, "0"},
        {-1e-12, "0"},
        {-0.0, "0"},
        {0, "0"},
        {std::nan(""), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(c.v), c.want) << c.want;
}

// Every double gives the digits of its value rounded to 15 significant ones,
// whichever way they are found: the typed and summed values the program
// shows most, and doubles of every kind.
TEST(Str, FifteenSignificantDigitsOfAnyValue)
{
    std::mt19937_64 random(20101);
    std::vector<double> values;
    for (int i = 0; i < 100000; ++i) {
        const double typed = static_cast<double>(random() % 2000000) / std::pow(10.0, static_cast<int>(random() % 7));
        values.push_back(typed);
        values.push_back(typed * 1.5 + 0.1 * static_cast<double>(random() % 10));
        values.push_back(typed / 3);
        double any;
        do {
            const uint64_t bits = random();
            std::memcpy(&any, &bits, sizeof any);
        } while (!std::isfinite(any) || std::fabs(any) < 1e-9 || std::fabs(any) > 1e300);
        values.push_back(any);
    }
    for (const double v : values) {
        char rounded[64];
        const char* end = std::to_chars(rounded, rounded + sizeof rounded, v, std::chars_format::scientific, 14).ptr;
        double want = 0, got = 0;
        std::from_chars(rounded, end, want);
        const std::string text = Str(v);
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), got).ec, std::errc()) << text;
        // Two decimals of 15 digits are never the same double.
        ASSERT_EQ(got, want) << text << " for " << rounded;
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    }
}

TEST(Str, Integers)
{
    EXPECT_EQ(Str(int32_t{0}), "0");
    EXPECT_EQ(Str(int32_t{-42}), "-42");
    EXPECT_EQ(Str(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(Str(int64_t{5000000000}), "5000000000");
}

TEST(Val, LeadingDecimalNumberOnly)
{
    const struct { const char* text; double want; } cases[] = {
        {"12.5abc", 12.5}, {"  -3", -3}, {" \t7", 7}, {"+4", 4}, {".5", 0.5}, {"-.5", -0.5},
        {"5.", 5}, {"1e3", 1000}, {"2.5E-1x", 0.25}, {"1e", 1}, {"1e+", 1}, {"1,5", 1},
        {"", 0}, {".", 0}, {"-", 0}, {"abc", 0}, {"x1", 0},
        {"0x1A", 0}, {"inf", 0}, {"-infinity", 0}, {"nan", 0}, {"1e-999", 0},
        {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Val(c.text), c.want) << '"' << c.text << '"';
}

TEST(Val, IgnoresTheProcessLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const double v = Val("1.5");
    const std::string s = Str(2.25);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(s, "2.25");
}

TEST(IsNumeric, WholeTextMustBeOneNumber)
{
    const struct { const char* text; bool want; } cases[] = {
        {"12", true}, {" 12.5 ", true}, {"-1e5", true}, {".5", true},
        {"12a", false}, {"", false}, {" ", false}, {".", false}, {"1 2", false}, {"0x10", false}, {"nan", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(c.text), c.want) << '"' << c.text << '"';
}

TEST(TextFunctions, Chr)
{
    EXPECT_EQ(Chr(13), "\r");
    EXPECT_EQ(Chr(233), "\xC3\xA9");
    EXPECT_EQ(Chr(0x20AC), "\xE2\x82\xAC");
    EXPECT_EQ(Chr(0x1F600), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Chr(-1), "");
    EXPECT_EQ(Chr(0xD800), "");
}

TEST(DoubleToInt32, TruncatesAndClamps)
{
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    const struct { double v; int32_t want; } cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {std::nan(""), 0},
        {1e12, hi}, {-1e12, lo}, {2147483647.9, hi}, {-2147483648.9, lo},
        {std::numeric_limits<double>::infinity(), hi}, {-std::numeric_limits<double>::infinity(), lo},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoubleToInt32(c.v), c.want) << c.v;
}

TEST(ToDisplay, MacRomanBytesWhenNotUtf8)
{
    // One byte from each row of the upper half, to catch a shifted table.
    const struct { unsigned char byte; char16_t want; } cases[] = {
        {0x80, u'Ä'}, {0x8E, u'é'}, {0x9F, u'ü'}, {0xA0, u'†'}, {0xA5, u'•'}, {0xAA, u'™'},
        {0xB0, u'∞'}, {0xB9, u'π'}, {0xBD, u'Ω'}, {0xC4, u'ƒ'}, {0xC9, u'…'}, {0xCA, u'\u00A0'},
        {0xCE, u'Œ'}, {0xD0, u'–'}, {0xD2, u'“'}, {0xD5, u'’'}, {0xD8, u'ÿ'}, {0xDB, u'€'},
        {0xDE, u'ﬁ'}, {0xE0, u'‡'}, {0xE5, u'Â'}, {0xEF, u'Ô'}, {0xF0, u'\uF8FF'}, {0xF5, u'ı'},
        {0xFF, u'ˇ'},
    };
    for (const auto& c : cases) {
        const QString shown = ToDisplay(std::string("x") + static_cast<char>(c.byte));
        ASSERT_EQ(shown.size(), 2) << int(c.byte);
        EXPECT_EQ(shown.at(1).unicode(), c.want) << std::hex << int(c.byte);
    }
    // Every upper byte maps to a distinct non-ASCII character.
    QString all;
    for (int b = 0x80; b <= 0xFF; ++b)
        all += ToDisplay(std::string(1, static_cast<char>(b)));
    ASSERT_EQ(all.size(), 128);
    for (int i = 0; i < 128; ++i) {
        EXPECT_GE(all.at(i).unicode(), 0xA0);
        EXPECT_EQ(all.count(all.at(i)), 1) << i;
    }
}

TEST(ToDisplay, Utf8AndLineBreaks)
{
    EXPECT_EQ(ToDisplay("caf\xC3\xA9"), QString::fromUtf8("café"));
    EXPECT_EQ(ToDisplay("caf\x8E"), QString::fromUtf8("café"));
    EXPECT_EQ(ToDisplay("a\rb\r\nc"), QString("a\nb\nc"));
    // Overlong and surrogate forms are not UTF-8: the bytes are shown as Mac Roman.
    EXPECT_EQ(ToDisplay("\xC0\xAF"), QString::fromUtf8("¿Ø"));
    EXPECT_EQ(ToDisplay("\xED\xA0\x80").size(), 3);
    EXPECT_EQ(ToDisplay(std::string("a\0b", 3)).size(), 3);
}

// The display text as UTF-8 without a QString is byte for byte ToDisplay's.
TEST(ToDisplayUtf8, IsToDisplaysText)
{
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += static_cast<char>(b);
    const std::string cases[] = {
        "", "plain", "caf\xC3\xA9", "caf\x8E", "a\rb\r\nc\n\r", "\r\r\n\n", "\xC0\xAF", "\xED\xA0\x80",
        "\xF0\x9F\x8D\x8E apple", "\xF4\x90\x80\x80", std::string("a\0b", 3), "caf\xC3", everyByte,
        std::string(255, '\x8E'),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(ToDisplayUtf8(bytes), ToDisplay(bytes).toUtf8().toStdString());
    }
}

TEST(FromTyped, Utf8WithCarriageReturns)
{
    EXPECT_EQ(FromTyped(QString::fromUtf8("café\nx")), "caf\xC3\xA9\rx");
    EXPECT_EQ(FromTyped(QString("a\r\nb")), "a\rb");
    const QString typed = QString::fromUtf8("Grüße, 🍎\nline");
    EXPECT_EQ(ToDisplay(FromTyped(typed)), typed);
}

// Quotes around the text, empty and quote-bearing texts too; every control
// character, the line and paragraph separators and the backslash escaped, so
// that no name breaks the message's line and no two names are shown alike.
// A stored text that is no UTF-8 is read as Mac Roman, as every window shows it.
TEST(TextFunctions, QuotedShowsEveryNameOnOneLineAndUnlikeAnyOther)
{
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"Ann", "\"Ann\""},
        {"", "\"\""},
        // A shell's double quotes act on nothing in it.
        {"a \"b\" $(c) `d` $HOME", "\"a \\\"b\\\" \\$(c) \\`d\\` \\$HOME\""},
        {"Ann's Data; #", "\"Ann's Data; #\""},
        {"P\xC3\xA2t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x8C", "\"P\xC3\xA2t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x8C\""},
        {"kavora Data\r    touch pwned #", "\"kavora Data\\r    touch pwned #\""},
        {"a\nb\tc\vd\fe", "\"a\\nb\\tc\\x0Bd\\x0Ce\""},
        {std::string("nul\0\x1B[2J\x7F", 9), "\"nul\\x00\\x1B[2J\\x7F\""},
        // C1 (next line, CSI) and the separators a label breaks its line at.
        {"a\xC2\x85" "b\xC2\x9B" "c\xE2\x80\xA8" "d\xE2\x80\xA9", "\"a\\u0085b\\u009Bc\\u2028d\\u2029\""},
        // A backslash is doubled: the name "a\\r" is not the name "a<CR>".
        {"a\\r", "\"a\\\\r\""},
        {"C:\\", "\"C:\\\\\""},
        {"caf\x8E\r", "\"caf\xC3\xA9\\r\""},
        // The bidirectional controls, each of which would turn the rest of
        // the line around or reorder it: LRE, RLE, PDF, LRO, RLO; LRI, RLI,
        // FSI, PDI; LRM, RLM.
        {"a\xE2\x80\xAA" "b\xE2\x80\xAB" "c\xE2\x80\xAC" "d\xE2\x80\xAD" "e\xE2\x80\xAE" "f",
         "\"a\\u202Ab\\u202Bc\\u202Cd\\u202De\\u202Ef\""},
        {"a\xE2\x81\xA6" "b\xE2\x81\xA7" "c\xE2\x81\xA8" "d\xE2\x81\xA9" "e", "\"a\\u2066b\\u2067c\\u2068d\\u2069e\""},
        {"a\xE2\x80\x8E" "b\xE2\x80\x8F" "c", "\"a\\u200Eb\\u200Fc\""},
        {"/srv/Ann\xE2\x80\xAE" "atad", "\"/srv/Ann\\u202Eatad\""},
        // Their neighbours show as they are: a zero-width space and joiner, a
        // narrow no-break space.
        {"a\xE2\x80\x8B" "b\xE2\x80\x8D" "c\xE2\x80\xAF" "d", "\"a\xE2\x80\x8B" "b\xE2\x80\x8D" "c\xE2\x80\xAF" "d\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(Quoted(c.text), c.quoted);
        EXPECT_EQ(Escaped(c.text), c.quoted.substr(1, c.quoted.size() - 2));
        EXPECT_TRUE(IsValidUtf8(c.quoted));
        EXPECT_FALSE(ToDisplay(c.quoted).contains('\n'));
        EXPECT_FALSE(ToDisplay(c.quoted).contains(QChar::LineSeparator));
        EXPECT_FALSE(ToDisplay(c.quoted).contains(QChar::ParagraphSeparator));
        for (const char16_t bidi : {0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068,
                                    0x2069})
            EXPECT_FALSE(ToDisplay(c.quoted).contains(QChar(bidi))) << std::hex << int(bidi);
    }
}

// A command is given only where each name in it can be copied from the
// message in one line; where one cannot, the message says what the person
// can do by hand and why, the name shown escaped, and no line of it is a
// command. A command made without ShellCommand is never given either.
TEST(TextFunctions, ACommandIsGivenOnlyWhereEachNameInItFitsOneLine)
{
    const struct {
        std::string name, why;   // why: empty where the command is given
        std::string tail = ", which no line copied from this message can hold.";
    } cases[] = {
        {"/srv/kavora Data", ""},
        {"/srv/it's \"$(touch pwned)\" `touch pwned`; #", ""},
        {"/srv/kavora Data\r    touch pwned #", "a line break (shown as \\r)"},
        {"/srv/a\nb", "a line break (shown as \\n)"},
        {"/srv/a\xC2\x85" "b", "a line break (shown as \\u0085)"},
        {"/srv/a\xE2\x80\xA8" "b", "a line break (shown as \\u2028)"},
        {"/srv/a\tb", "a tab (shown as \\t)"},
        {"/srv/a\x1B[2Jb", "a control character (shown as \\x1B)"},
        {"/srv/caf\x8E", "bytes that are not UTF-8"},
        {"/srv/Ann\xE2\x80\xAE" "atad", "a bidirectional control (shown as \\u202E)",
         ", which would show a command's words in another order than a shell reads them."},
        {"/srv/a\xE2\x81\xA6" "b", "a bidirectional control (shown as \\u2066)",
         ", which would show a command's words in another order than a shell reads them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShellCommand command = ShellCommand("chmod u+rwx ").name(c.name);
        EXPECT_EQ(command.text(), "chmod u+rwx " + ShellWord(c.name));
        const std::string said = "It is yours." + WithCommand("\rThis gives it back", command, "\rGive it back by hand");
        if (c.why.empty()) {
            EXPECT_FALSE(command.unfit());
            EXPECT_EQ(said, "It is yours.\rThis gives it back:" + CommandLine(command.text()));
            continue;
        }
        ASSERT_TRUE(command.unfit());
        EXPECT_EQ(*command.unfit(), c.name);
        EXPECT_EQ(said, "It is yours.\rGive it back by hand. No command is given here: " + Quoted(c.name) + " holds " +
                            c.why + c.tail);
        EXPECT_FALSE(GivesCommand(said));
        EXPECT_FALSE(GivesCommand(CommandLine(command.text())));
        EXPECT_EQ(CommandLine(command.text()).find(command.text()), std::string::npos);
    }
    // The first name that does not fit is the one named.
    const ShellCommand two = ShellCommand("mv -T ").name("/a\rb").own(" ").name("/c\nd");
    EXPECT_EQ(two.unfit(), std::optional<std::string>("/a\rb"));
}

// A shell given the word takes back the text, byte for byte, and runs
// nothing it holds: printf gets it as its one argument.
TEST(TextFunctions, ShellWordIsOneWordThatAShellTakesBackAsItIs)
{
    EXPECT_EQ(ShellWord("Ann"), "'Ann'");
    EXPECT_EQ(ShellWord(""), "''");
    EXPECT_EQ(ShellWord("Ann's Data"), "'Ann'\\''s Data'");
    EXPECT_EQ(ShellWord("''"), "''\\'''\\'''");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<std::string> texts = TestSupport::HostileNames();
    for (const char* more : {"", "'", "a\rb", "-n", "caf\xC3\xA9 \x8E", "*", "~", "!!", "a\tb\\n"})
        texts.push_back(more);
    const QString record = folder.filePath("record");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const TestSupport::Pasted run = TestSupport::PasteIntoShell(
            "printf '%s' " + ShellWord(text) + " > " + ShellWord(record.toStdString()), folder.path());
        EXPECT_EQ(run.status, 0) << run.err;
        QFile written(record);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().toStdString(), text);
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("pwned")));
    }
}

TEST(CapBytes, CutsOnACharacterBoundary)
{
    const std::string e = "\xC3\xA9";                 // 2 bytes
    const std::string euro = "\xE2\x82\xAC";           // 3 bytes
    EXPECT_EQ(CapBytes(std::string(254, 'a') + e), std::string(254, 'a'));
    EXPECT_EQ(CapBytes(std::string(253, 'a') + e), std::string(253, 'a') + e);
    EXPECT_EQ(CapBytes(std::string(254, 'a') + euro + "b"), std::string(254, 'a'));
    EXPECT_EQ(CapBytes("ab" + euro, 4), "ab");
    EXPECT_EQ(CapBytes("short"), "short");
    EXPECT_EQ(CapBytes(std::string(300, '\x8E')).size(), 255u);   // not UTF-8: raw bytes
}

// A command a message gives is set on a line of its own and given once; a
// message made one line keeps its commands on lines of their own.
TEST(TextFunctions, ACommandStandsOnceOnALineOfItsOwn)
{
    const std::string ls = CommandLine("ls 'a b'");
    EXPECT_EQ(ls, "\r    ls 'a b'");
    const struct {
        std::string message, once, joined;
    } cases[] = {
        {"No command.\rNothing changed.", "No command.\rNothing changed.", "No command. Nothing changed."},
        {"Run:" + ls + "\rThen:" + ls + "\rDone.", "Run:" + ls + "\rThen: the command above.\rDone.",
         "Run:" + ls + "\rThen: the command above. Done."},
        // A sentence that does not lead to it with a colon.
        {"Run:" + ls + "\rOr" + ls, "Run:" + ls + "\rOr (the command above)", "Run:" + ls + "\rOr (the command above)"},
        {"A\rB:" + ls + CommandLine("pwd") + ls, "A\rB:" + ls + CommandLine("pwd") + " (the command above)",
         "A B:" + ls + CommandLine("pwd") + " (the command above)"},
        // Blanks alone, or a line set in less, are no command.
        {"A\r    \r   x\rB", "A\r    \r   x\rB", "A" + std::string(9, ' ') + "x B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(CommandsOnce(c.message), c.once);
        EXPECT_EQ(LinesJoined(CommandsOnce(c.message)), c.joined);
        EXPECT_EQ(GivesCommand(c.message), c.message.find("ls") != std::string::npos);
    }
}

// What a program without windows keeps of a message: its first line, with
// words of its own after it, and each command with the line that leads to it;
// words after a message that ends in a command go on a line of their own.
TEST(TextFunctions, AProgramWithoutWindowsKeepsTheCommandsOfAMessage)
{
    const std::string ls = CommandLine("ls 'a b'"), pwd = CommandLine("pwd");
    const struct {
        std::string message, kept, ended;
    } cases[] = {
        {"File X could not be read.\rNothing was changed.", "File X could not be read. Left out.",
         "File X could not be read.\rNothing was changed. Left out."},
        {"File X could not be read.\rThis lets you in:" + ls + "\rNothing was changed.",
         "File X could not be read. Left out.\rThis lets you in:" + ls,
         "File X could not be read.\rThis lets you in:" + ls + "\rNothing was changed. Left out."},
        // A command on the line after the first: the first line leads to it.
        {"Run this:" + ls + pwd, "Run this: Left out." + ls + pwd, "Run this:" + ls + pwd + "\rLeft out."},
        {"One line", "One line Left out.", "One line Left out."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(FirstLineWith(c.message, " Left out."), c.kept);
        EXPECT_EQ(EndedWith(c.message, " Left out."), c.ended);
    }
}
