/*
 * Text helpers: numbers to and from text, UTF-8 checks with a Mac Roman reading for text that is
 * not UTF-8, and conversion between stored carriage returns and shown newlines. Also escaping for
 * messages and shell words, and a message model in which '\r' separates lines and a line starting
 * with kCommandIndent is a command. escapeAt is the one classifier behind Escaped,
 * WithControlsEscaped and firstUnfit, so what a message shows escaped is exactly what stops a
 * command from being given.
 */
#include "text.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

std::string Str(int32_t v) { return std::to_string(v); }
std::string Str(int64_t v) { return std::to_string(v); }

// Gives plain decimal, never scientific, with at most 15 significant digits and no trailing zeros
// or point: 2.50 gives "2.5", 1200 gives "1200", -0.001 gives "-0.001".
std::string Str(double v)
{
    // Non-finite values never come from Val; show them as 0 rather than "inf".
    if (!std::isfinite(v) || std::fabs(v) < 1e-9)
        return "0";
    // 15 significant digits in scientific form (to_chars is locale-free), then
    // laid out as plain decimal. Built in place: totals are shown often, and
    // tables of them written. Most values (whole numbers, values typed with a
    // few decimals, sums of them) are told exactly by at most 15 digits: their
    // shortest form, far quicker to find, then has the same digits, since a
    // double's rounding error is under half a unit of the 15th digit.
    char sci[64];
    const double a = std::fabs(v);
    const char* end = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific).ptr;
    // Example: 0.1 + 0.2 is shortest as "3.0000000000000004e-01", whose 'e' lies at 18, so it is
    // written again with 14 decimals, "3.00000000000000e-01", which ends as "0.3".
    if (std::find(static_cast<const char*>(sci), end, 'e') - sci > 16)   // "d." and more than 14 digits
        end = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 14).ptr;
    const char* e = std::find(static_cast<const char*>(sci), end, 'e');
    int exp10 = 0;
    // from_chars takes no '+', so a '+' after the 'e' is stepped over; "e-03" reads as -3.
    std::from_chars(e + 1 + (e + 1 < end && e[1] == '+' ? 1 : 0), end, exp10);
    char digits[32];
    size_t n = 0;
    // The mantissa's digits without the point; the loop below drops trailing zeros but keeps one
    // digit, so "1.50000000000000e+02" leaves "15".
    for (const char* p = sci; p < e; ++p)
        if (*p != '.')
            digits[n++] = *p;
    while (n > 1 && digits[n - 1] == '0')
        --n;

    std::string out;
    out.reserve(n + 8);
    if (v < 0)
        out += '-';   // the first digit of a value this size is never 0
    // A value below 1 gets -exp10-1 zeros after "0.": digits "15" at exp10 -3 give "0.0015".
    if (exp10 < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exp10 - 1), '0');
        out.append(digits, n);
    } else {
        // exp10 + 1 digits go before the point: digits "12" at exp10 3 are padded to "1200", and
        // digits "12345" at exp10 1 give "12.345".
        const size_t intLen = static_cast<size_t>(exp10) + 1;
        if (n <= intLen) {
            out.append(digits, n);
            out.append(intLen - n, '0');
        } else {
            out.append(digits, intLen);
            out += '.';
            out.append(digits + intLen, n - intLen);
        }
    }
    return out;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a span NumberEnd accepted, so text holds a digit and text[0] exists. An overflowing number
// gives ±DBL_MAX and an underflowing one gives 0.
double parseNumber(const std::string& text)
{
    // from_chars takes no leading '+' and gives no value on overflow.
    size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    double v = 0;
    auto res = std::from_chars(text.data() + i, text.data() + text.size(), v);
    // The integer digits after leading zeros plus the exponent decide the side. "1e400" gives 1 +
    // 400 > 0, so DBL_MAX; "0.5e-400" gives 0 - 400, so 0. An exponent longer than six characters
    // is taken as ±999999, so stol cannot overflow.
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small: decide by the decimal exponent of the number.
        long intDigits = 0;
        size_t k = i;
        while (k < text.size() && text[k] == '0') ++k;
        while (k < text.size() && isDigit(text[k])) { ++k; ++intDigits; }
        const size_t e = text.find_first_of("eE");
        long exp10 = 0;
        if (e != std::string::npos) {
            std::string ex = text.substr(e + 1);
            exp10 = ex.size() > 6 ? (ex[0] == '-' ? -999999 : 999999) : std::stol(ex);
        }
        v = (intDigits + exp10 > 0) ? DBL_MAX : 0.0;
    } else if (res.ec != std::errc()) {
        v = 0;
    }
    return negative ? -v : v;
}
}

// The end of the number at i: an optional sign, then digits with an optional point and fraction,
// at least one digit in all. An exponent counts only where a digit follows the 'e' and its sign.
// With no digit it returns i itself, which callers read as no number. "-.5e+3x" ends before the
// 'x'; "7e-" ends after the 7.
size_t NumberEnd(std::string_view s, size_t i)
{
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t nDigits = 0;
    while (i < s.size() && isDigit(s[i])) { ++i; ++nDigits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) { ++i; ++nDigits; }
    }
    if (nDigits == 0)
        return start;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// Leading spaces and tabs are skipped and whatever follows the number is ignored: "  3.5 kg" gives
// 3.5, while "kg" and "" give 0.
double Val(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    const size_t end = NumberEnd(s, i);
    if (end == i)
        return 0;
    return parseNumber(s.substr(i, end - i));
}

// True only where the whole string is one number with optional blanks around it: " 12 " is
// numeric; "12 kg", "1e" and "" are not.
bool IsNumeric(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    size_t end = NumberEnd(s, i);
    if (end == i)
        return false;
    while (end < s.size() && isBlank(s[end]))
        ++end;
    return end == s.size();
}

// Encodes one code point as UTF-8: 0xE9 gives C3 A9. A negative value, a surrogate or a value past
// U+10FFFF gives an empty string.
std::string Chr(int code)
{
    std::string out;
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return out;
    const auto c = static_cast<unsigned>(code);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

namespace {
// Length of the valid UTF-8 sequence at s[i] and its code point; 0 when invalid.
size_t utf8At(std::string_view s, size_t i, uint32_t* cp)
{
    // The caller must give i < s.size(): s[i] is read unchecked.
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t c;
    if (b0 < 0x80) { *cp = b0; return 1; }
    // Lead bytes C0, C1 and F5 to FF fall to the last branch. They could start only overlong
    // two-byte forms or values past U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; c = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; c = b0 & 0x0F; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; c = b0 & 0x07; }
    else return 0;
    // A sequence cut short by the end of s is invalid, and so is any later byte outside 80 to BF.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *cp = c;
    return len;
}

bool isValidUtf8(std::string_view s)
{
    uint32_t cp;
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8At(s, i, &cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Mac OS Roman, bytes 0x80..0xFF.
const char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
}

size_t Utf8At(std::string_view s, size_t i, uint32_t* codePoint)
{
    return utf8At(s, i, codePoint);
}

bool IsValidUtf8(const std::string& bytes)
{
    return isValidUtf8(bytes);
}

// Truncates toward zero and clamps: NaN gives 0, -2.7 gives -2, and 3e9 gives INT32_MAX.
int32_t DoubleToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// One choice for the whole text: only where every byte forms valid UTF-8 is it read as UTF-8.
// Otherwise ASCII stays and each byte from 0x80 up goes through kMacRoman. So C3 A9 alone is one
// character, but beside a stray high byte it is read byte by byte.
QString DecodeBytes(const std::string& bytes)
{
    QString out;
    if (isValidUtf8(bytes)) {
        out = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        out.reserve(static_cast<qsizetype>(bytes.size()));
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            out += b < 0x80 ? QChar(b) : QChar(kMacRoman[b - 0x80]);
        }
    }
    return out;
}

// "\r\n" is replaced before a lone '\r', so the pair becomes one break, not two. Text without '\r'
// skips both passes.
QString ToDisplay(const std::string& bytes)
{
    QString out = DecodeBytes(bytes);
    if (bytes.find('\r') != std::string::npos) {
        out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return out;
}

// One pass to UTF-8: '\r' and "\r\n" become '\n', and a lone '\n' stays. Where the text is not
// wholly UTF-8, each high byte is re-encoded from kMacRoman.
std::string ToDisplayUtf8(std::string_view bytes)
{
    std::string out;
    const bool utf8 = isValidUtf8(bytes);
    out.reserve(utf8 ? bytes.size() : 2 * bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (utf8 || static_cast<unsigned char>(c) < 0x80) {
            out += c;
        } else {
            out += Chr(kMacRoman[static_cast<unsigned char>(c) - 0x80]);
        }
    }
    return out;
}

// The reverse of ToDisplay for typed text: "\r\n" and '\n' both become the stored '\r'. The pair
// goes first, or "\r\n" would give "\r\r".
std::string FromTyped(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QByteArray utf8 = t.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// bytes[cut] is the first byte dropped. Where it continues a character, the cut moves back onto
// that character's lead byte, so the whole character goes: "aé" (61 C3 A9) capped at 2 gives "a".
std::string CapBytes(const std::string& bytes, size_t maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    size_t cut = maxBytes;
    // Older texts that are not UTF-8 have no character boundaries to respect.
    if (isValidUtf8(bytes))
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
    return bytes.substr(0, cut);
}

// Grapheme boundaries as QString offsets, starting at 0: "e", a combining acute accent and "x"
// give 0, 2, 3. toNextBoundary returns -1 past the end, which ends the loop.
std::vector<qsizetype> LetterCuts(const QString& text)
{
    std::vector<qsizetype> cuts;
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = letters.toNextBoundary())
        cuts.push_back(at);
    return cuts;
}

namespace {
// What a message shows of the character at text[at] where it is not to be
// shown as it is (a control character, a line or paragraph separator, a byte
// that is no UTF-8), and how many bytes it takes; and what it is, in words.
const char* const kNotUtf8 = "bytes that are not UTF-8";
const char* const kBidi = "a bidirectional control";

struct Escape {
    char shown[12] = {};
    size_t length = 1;
    const char* what = nullptr;   // none: the character shows as it is
};

Escape escapeAt(std::string_view text, size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    Escape e;
    uint32_t code = c;
    e.length = c < 0x80 ? 1 : utf8At(text, at, &code);
    if (e.length == 0) {
        std::snprintf(e.shown, sizeof e.shown, "\\x%02X", c);
        e.length = 1;
        e.what = kNotUtf8;
        return e;
    }
    const bool lineBreak = code == '\r' || code == '\n' || code == '\v' || code == '\f' || code == 0x85 ||
                           code == 0x2028 || code == 0x2029;
    // The marks and embeddings, overrides and isolates that make a line read
    // in another order than it is written.
    const bool bidi = code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
                      (code >= 0x2066 && code <= 0x2069);
    if (code == '\r' || code == '\n' || code == '\t')
        std::snprintf(e.shown, sizeof e.shown, "\\%c", code == '\r' ? 'r' : code == '\n' ? 'n' : 't');
    else if (code < 0x20 || code == 0x7F)
        std::snprintf(e.shown, sizeof e.shown, "\\x%02X", static_cast<unsigned>(code));
    else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 || bidi)
        std::snprintf(e.shown, sizeof e.shown, "\\u%04X", static_cast<unsigned>(code));
    else
        return e;
    e.what = lineBreak ? "a line break" : code == '\t' ? "a tab" : bidi ? kBidi : "a control character";
    return e;
}

// Mac Roman bytes as UTF-8, every other byte as it is.
std::string macRomanAsUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x80 ? std::string(1, c) : Chr(kMacRoman[b - 0x80]);
    }
    return out;
}

// With backslashes set, the four characters a shell's double quotes act on get a backslash before
// any other check: a"$b gives a\"\$b. Without it, only what escapeAt flags is replaced.
std::string escaped(std::string_view text, bool backslashes)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // What a shell's double quotes would act on, and the escape itself.
        if (backslashes && (text[at] == '\\' || text[at] == '"' || text[at] == '$' || text[at] == '`')) {
            out.append(1, '\\').append(1, text[at]);
            ++at;
            continue;
        }
        const Escape e = escapeAt(text, at);
        if (e.what)
            out += e.shown;
        else
            out.append(text.substr(at, e.length));
        at += e.length;
    }
    return out;
}

// The first character of the text that no line copied from a message holds
// as it is; npos where none.
size_t firstUnfit(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const Escape e = escapeAt(text, at);
        if (e.what)
            return at;
        at += e.length;
    }
    return std::string_view::npos;
}
}

// Text that is not UTF-8 is read as Mac Roman as a whole, so its high bytes show as letters, not
// as the "\xNN" WithControlsEscaped gives. Controls are escaped either way.
std::string Escaped(std::string_view text)
{
    return isValidUtf8(text) ? escaped(text, true) : escaped(macRomanAsUtf8(text), true);
}

// A '"' inside is already escaped by Escaped, so the outer quotes always mark where the name ends.
std::string Quoted(std::string_view text)
{
    // Appended, not "\"" + text: GCC 12 warns wrongly (-Wrestrict) on that at -O3.
    const std::string shown = Escaped(text);
    std::string out;
    out.reserve(shown.size() + 2);
    out.append(1, '"').append(shown).append(1, '"');
    return out;
}

std::string WithControlsEscaped(std::string_view line)
{
    return escaped(line, false);
}

// Inside single quotes a POSIX shell takes every byte literally but a quote, which becomes '\''
// (close, escaped quote, reopen): it's gives 'it'\''s'. Controls pass through here; name() checks
// for them.
std::string ShellWord(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out.append(1, '\'');
    for (char c : text) {
        if (c == '\'')
            out.append("'\\''");
        else
            out.append(1, c);
    }
    out.append(1, '\'');
    return out;
}

// Appended unquoted and unchecked, so the words must already be shell syntax.
ShellCommand& ShellCommand::own(std::string_view words)
{
    text_.append(words);
    return *this;
}

// Only the first unfit word is kept, for WhyNoCommand to name. The word is still appended, so
// text() stays whole.
ShellCommand& ShellCommand::name(std::string_view word)
{
    if (!unfit_ && firstUnfit(word) != std::string_view::npos)
        unfit_ = std::string(word);
    text_.append(ShellWord(word));
    return *this;
}

// Example: a name holding a tab gives "... holds a tab (shown as \t), which no line copied from
// this message can hold." A name that is not UTF-8, or one with nothing unfit, is named without a
// shown form. kNotUtf8 and kBidi are compared as pointers, which works because escapeAt assigns
// those very constants.
std::string WhyNoCommand(std::string_view name)
{
    const size_t at = firstUnfit(name);
    const Escape e = at == std::string_view::npos ? Escape{} : escapeAt(name, at);
    const std::string what =
        !e.what || e.what == kNotUtf8 ? std::string(kNotUtf8) : std::string(e.what) + " (shown as " + e.shown + ")";
    return "No command is given here: " + Quoted(name) + " holds " + what +
           (e.what == kBidi ? ", which would show a command's words in another order than a shell reads them."
                            : ", which no line copied from this message can hold.");
}

// The colon added after leadIn is what CommandsOnce later looks for at the end of a lead-in.
std::string WithCommand(std::string_view leadIn, const ShellCommand& command, std::string_view byHand)
{
    std::string out;
    if (!command.unfit())
        return out.append(leadIn).append(1, ':').append(CommandLine(command.text()));
    return out.append(byHand).append(". ").append(WhyNoCommand(*command.unfit()));
}

// The command becomes its own line in the message model: '\r', then kCommandIndent, then the
// words, appended straight after a lead-in. An unfit command gives a sentence instead, starting
// with a space so that it reads on after the colon.
std::string CommandLine(std::string_view command)
{
    std::string line;
    // A command made without ShellCommand: a name in it would break its line.
    if (firstUnfit(command) != std::string_view::npos)
        return line.append(" no command can be given here: a name in it holds a line break, another control "
                           "character, a bidirectional control or bytes that are not UTF-8, which no line copied "
                           "from this message can hold.");
    line.reserve(1 + kCommandIndent.size() + command.size());
    line.append(1, '\r').append(kCommandIndent).append(command);
    return line;
}

// A line holding only the indent is not a command: something must follow it.
bool IsCommandLine(std::string_view line)
{
    return line.size() > kCommandIndent.size() && line.substr(0, kCommandIndent.size()) == kCommandIndent;
}

namespace {
// Splits at each '\r' and always gives at least one line: "" gives one empty line, "a\r" gives "a"
// and "". The views point into message.
std::vector<std::string_view> linesOf(std::string_view message)
{
    std::vector<std::string_view> lines;
    for (size_t at = 0;;) {
        const size_t end = message.find('\r', at);
        lines.push_back(message.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return lines;
        at = end + 1;
    }
}

// Whether line `i` is the sentence that leads to a command on the next line.
bool leadsToCommand(const std::vector<std::string_view>& lines, size_t i)
{
    return i + 1 < lines.size() && IsCommandLine(lines[i + 1]) && !IsCommandLine(lines[i]);
}
}

bool GivesCommand(std::string_view message)
{
    const std::vector<std::string_view> lines = linesOf(message);
    return std::any_of(lines.begin(), lines.end(), IsCommandLine);
}

// Keeps the first copy of each command line and drops a repeat, along with the '\r' before it. A
// note goes after the text so far instead: " the command above." after a lead-in ending in ':',
// otherwise " (the command above)". "Run:\rC\rThen run:\rC", with C a command line, gives
// "Run:\rC\rThen run: the command above."
std::string CommandsOnce(std::string_view message)
{
    std::vector<std::string_view> given;
    std::string out;
    bool first = true;
    for (const std::string_view line : linesOf(message)) {
        if (IsCommandLine(line) && std::find(given.begin(), given.end(), line) != given.end()) {
            out += out.empty() || out.back() != ':' ? " (the command above)" : " the command above.";
            continue;
        }
        if (IsCommandLine(line))
            given.push_back(line);
        if (!first)
            out += '\r';
        out.append(line);
        first = false;
    }
    return out;
}

// Plain lines are joined by spaces, but a '\r' stays before and after each command line:
// "A\rB\rC\rD", with C a command line, gives "A B\rC\rD".
std::string LinesJoined(std::string_view message)
{
    std::string out;
    bool afterCommand = false, first = true;
    for (const std::string_view line : linesOf(message)) {
        const bool command = IsCommandLine(line);
        if (!first)
            out += command || afterCommand ? '\r' : ' ';
        out.append(line);
        afterCommand = command;
        first = false;
    }
    return out;
}

// Each command line follows, led by its lead-in line unless that lead-in is the first line, which
// is already there. lines.front() exists because linesOf never returns an empty list.
std::string FirstLineWith(std::string_view message, std::string_view words)
{
    const std::vector<std::string_view> lines = linesOf(message);
    std::string out(lines.front());
    out.append(words);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!IsCommandLine(lines[i]))
            continue;
        if (i > 1 && leadsToCommand(lines, i - 1))
            out.append(1, '\r').append(lines[i - 1]);
        out.append(1, '\r').append(lines[i]);
    }
    return out;
}

// Drops each command and the line leading to it: "Failed.\rRun:\rC\rSee log.", with C a command
// line, gives "Failed.\rSee log."
std::string WithoutCommands(std::string_view message)
{
    const std::vector<std::string_view> lines = linesOf(message);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsCommandLine(lines[i]) || leadsToCommand(lines, i))
            continue;
        if (!out.empty())
            out.append(1, '\r');
        out.append(lines[i]);
    }
    return out;
}

// Where the last line is a command, the words go on a new line with their leading spaces dropped.
// "Run:\rC" with " Then retry." gives "Run:\rC\rThen retry."; words of only spaces are kept as
// they are.
std::string EndedWith(std::string_view message, std::string_view words)
{
    std::string out(message);
    const size_t last = out.rfind('\r');
    if (!IsCommandLine(std::string_view(out).substr(last == std::string::npos ? 0 : last + 1)))
        return out.append(words);
    const size_t start = words.find_first_not_of(' ');
    return out.append(1, '\r').append(start == std::string_view::npos ? words : words.substr(start));
}
