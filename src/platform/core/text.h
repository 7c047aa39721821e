#pragma once
// Text and number conversions. Stored texts are byte strings (std::string);
// QString appears only at the display boundary.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <QString>

// Plain decimal.
std::string Str(int32_t v);
std::string Str(int64_t v);
// C locale, at most 15 significant digits, no trailing zeros, never exponent form;
// magnitudes below 1e-9 give "0".
std::string Str(double v);
// Leading decimal number of the text, otherwise 0. Never hex, inf or nan.
double Val(const std::string& s);
// Where the decimal number Val reads at s[at] (sign, digits, point, digits,
// exponent; no blanks before it) ends; `at` where none begins there.
size_t NumberEnd(std::string_view s, size_t at = 0);
// True when the whole text (blanks around it allowed) is one decimal number.
bool IsNumeric(const std::string& s);

std::string Chr(int code);                 // code < 128: one byte; otherwise UTF-8

// Truncate toward zero, NaN gives 0, clamped to the int32 range. Never a bare cast.
int32_t DoubleToInt32(double v);

// True when the bytes are UTF-8 throughout (no overlong forms or surrogates).
bool IsValidUtf8(const std::string& bytes);
// The length of the UTF-8 character at s[i] (its code point in `codePoint`);
// 0 where no valid one begins there.
size_t Utf8At(std::string_view s, size_t i, uint32_t* codePoint);
// Stored bytes -> display text: valid UTF-8 as UTF-8, otherwise Mac Roman.
// Carriage returns become line feeds.
QString ToDisplay(const std::string& bytes);
// The same decoding without the line-break change (names, paths).
QString DecodeBytes(const std::string& bytes);
// ToDisplay's text as UTF-8, for texts written out of the program; made
// without a QString, byte for byte what ToDisplay(bytes).toUtf8() gives.
std::string ToDisplayUtf8(std::string_view bytes);
// Typed text -> stored bytes: UTF-8, line feeds become carriage returns.
std::string FromTyped(const QString& text);
// Where each letter (a base with its accents, a surrogate pair) of a shown
// text begins, and its end: the only places a shortened text may be cut.
std::vector<qsizetype> LetterCuts(const QString& text);
// A name or path as a message or standard error shows it, so that no name
// makes a line of its own, turns its line around or reads as another: each
// control character escaped in one visible form ("\r", "\n", "\t", "\x1B";
// C1, the line and paragraph separators and the bidirectional controls as
// "\u0085", "\u2028", "\u202E"), and a backslash, a double quote, '$' and '`'
// after a backslash. Bytes that are no UTF-8 are read as a stored text's Mac
// Roman. Every name a message, a tooltip or standard error shows goes through
// this (or Quoted), never straight from a path.
std::string Escaped(std::string_view text);
// The text escaped and in double quotes, as messages name a thing:
// "\"Ann\"". In a line a person takes into a shell, nothing between the
// quotes acts: no $(...), backtick or quote in a name runs or ends them.
// Never for a command a message gives: ShellCommand.
std::string Quoted(std::string_view text);
// The control characters and bidirectional controls of a line of a message,
// and the bytes in it that are no UTF-8 ("\xE9"), in the escaped form Escaped
// gives them; the rest, backslashes too, as it is: for a line whose names
// were escaped already.
std::string WithControlsEscaped(std::string_view line);
// The text as one word of a command a message gives, whatever it holds: in
// single quotes, each ' as '\'' ("Ann's" -> 'Ann'\''s'). Inside single
// quotes a shell expands nothing, so no $(...), backtick or blank in a name
// or path runs.
std::string ShellWord(std::string_view text);
// A command a message gives, made word by word: the program's own words as
// they are, each name or path one shell-quoted word. A name that holds a
// control character or bytes that are no UTF-8 cannot be copied from a
// message in one line, or a bidirectional control, which would show the
// line in another order than it runs: the command then knows it, and no
// message gives it.
class ShellCommand {
public:
    ShellCommand() = default;
    explicit ShellCommand(std::string_view ownWords) : text_(ownWords) {}
    // Appended as they are: a program, its options, blanks, "&&".
    ShellCommand& own(std::string_view words);
    // Appended as one word (ShellWord).
    ShellCommand& name(std::string_view word);
    const std::string& text() const { return text_; }
    // The first name no copied line can hold; none where every one fits.
    const std::optional<std::string>& unfit() const { return unfit_; }

private:
    std::string text_;
    std::optional<std::string> unfit_;
};
// `leadIn` (the words that lead to the command, without the ':') and the
// command on a line of its own (CommandLine); where a name in the command
// cannot be copied from a message, `byHand` (what the person can do without
// it, a sentence without its full stop) and why no command is given.
std::string WithCommand(std::string_view leadIn, const ShellCommand& command, std::string_view byHand);
// Why no command is given for `name`: what it holds that no line copied from
// a message can, shown escaped (a sentence, full stop and all).
std::string WhyNoCommand(std::string_view name);
// A command a message gives stands on a line of its own, set in by this
// indent, so that a person can take the whole line into a shell: the box
// never breaks it and standard error gives it a line of its own. Made where
// the message is made (CommandLine), never guessed from the text. No other
// line begins so: the program's own lines never do, a name shown in a
// message holds no line break (Quoted), and a command that would hold one
// is not given.
inline constexpr std::string_view kCommandIndent = "    ";
// The command as the next line of a message: a carriage return, the indent
// and the command. A sentence that leads to it ends with ':'; nothing may
// follow it on its line (a full stop would stick to its last word). A command
// that holds a control character (made without ShellCommand) is not given:
// the line says so instead, so that no name in it makes a line of its own.
std::string CommandLine(std::string_view command);
// Whether a line of a message (no line break in it) is a command.
bool IsCommandLine(std::string_view line);
// Whether a line of the message is a command.
bool GivesCommand(std::string_view message);
// The message with each command given once: a command line that repeats an
// earlier one is left out, and the sentence that led to it ends with "the
// command above" instead.
std::string CommandsOnce(std::string_view message);
// The message's lines joined with spaces into one, but for its commands,
// which keep lines of their own.
std::string LinesJoined(std::string_view message);
// The message's first line with `words` after it, then each command the
// message gives with the line that leads to it: what a program without
// windows keeps of a message whose other lines speak of the windows.
std::string FirstLineWith(std::string_view message, std::string_view words = {});
// The message without its commands and the lines that lead to them: for a
// place too narrow to show a command whole, where the message box gives it.
std::string WithoutCommands(std::string_view message);
// The message with `words` after its last line, or, where that line is a
// command, on a line of their own (blanks at their start left out).
std::string EndedWith(std::string_view message, std::string_view words);
// Cut to at most maxBytes on a UTF-8 character boundary.
std::string CapBytes(const std::string& bytes, size_t maxBytes = 255);
// The largest stored text.
constexpr size_t kMaxStoredText = 255;
