// A name (a path, a file or folder name, a user's, a program's, a drive's)
// reaches a message, a tooltip or standard error only through the escaping
// (Quoted, Escaped, ShellWord for a command's words): a scan of the program's
// sources finds every message built from a name any other way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The files that build text of their own kind, never a message, and why.
const std::map<std::string, std::string> kNoMessages = {
    {"src/platform/core/text.cpp", "the escaping itself"},
    {"src/platform/core/desktopentry.cpp", "a desktop entry's own quoting of its Exec line, and the entry's id"},
    {"src/export/csvwriter.cpp", "the quotes of a CSV cell"},
    {"src/platform/gui/printing.cpp", "the page setup's stored tag, of numbers only"},
};

// The source with its comments left out and each literal as a mark: a string
// that opens or closes a double quote around something outside it (an odd
// number of \" in it) as "Q", a string that is a path's slash as "S", one
// that formats with %s as "F", any other as ""; a character that is a double
// quote as '"', any other as 'c'. Line breaks stay, so lines keep their numbers.
std::string marked(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size());
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            const std::string_view comment(text.data() + i, (end == std::string::npos ? text.size() : end + 2) - i);
            out.append(static_cast<size_t>(std::count(comment.begin(), comment.end(), '\n')), '\n');
            i += comment.size();
            continue;
        }
        if (text.compare(i, 2, "R\"") == 0) {
            const size_t open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const size_t end = text.find(close, open) + close.size();
            out += "\"\"";
            out.append(static_cast<size_t>(std::count(text.begin() + static_cast<long>(i),
                                                      text.begin() + static_cast<long>(end), '\n')),
                       '\n');
            i = end;
            continue;
        }
        if (text[i] == '"') {
            std::string content;
            size_t j = i + 1, quotes = 0;
            for (; j < text.size() && text[j] != '"'; ++j) {
                if (text[j] == '\\' && j + 1 < text.size()) {
                    quotes += text[j + 1] == '"' ? 1 : 0;
                    content += text[j];
                    ++j;
                }
                content += text[j];
            }
            out += quotes % 2         ? "\"Q\""
                   : content == "/"   ? "\"S\""
                   : content.find("%s") != std::string::npos ? "\"F\""
                                                             : "\"\"";
            i = j + 1;
            continue;
        }
        if (text[i] == '\'' && i > 0 && !std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
            size_t j = i + 1;
            while (j < text.size() && text[j] != '\'')
                j += text[j] == '\\' ? 2 : 1;
            const std::string literal = text.substr(i, j + 1 - i);
            out += literal == "'\"'" || literal == "'\\\"'" ? "'\"'" : "'c'";
            i = j + 1;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The functions that escape a name, or make it one word of a command.
bool escapes(const std::string& function)
{
    static const std::set<std::string> escaping = {"Quoted", "Escaped", "WithControlsEscaped", "ShellWord", "name",
                                                   "ShellCommand"};
    return escaping.contains(function);
}

// Whether text[at] lies in the arguments of a call that escapes it.
bool insideEscaping(const std::string& code, size_t at)
{
    int depth = 0;
    for (size_t i = at; i-- > 0;) {
        const char c = code[i];
        if (c == ';' || c == '{' || c == '}')
            return false;
        if (c == ')') {
            ++depth;
        } else if (c == '(' && depth > 0) {
            --depth;
        } else if (c == '(') {
            size_t end = i;
            while (end > 0 && code[end - 1] == ' ')
                --end;
            size_t start = end;
            while (start > 0 && (std::isalnum(static_cast<unsigned char>(code[start - 1])) || code[start - 1] == '_'))
                --start;
            if (escapes(code.substr(start, end - start)))
                return true;
        }
    }
    return false;
}

struct Rule {
    const char* what;
    std::vector<std::string> marks;   // what a statement holds where the rule may find something in it
    std::regex pattern;
    bool unlessEscaped;   // where it stands inside an escaping call, it is no fault
};

const std::vector<Rule>& rules()
{
    // A name's text: a path's as the program keeps it, a file's name, bytes decoded for display.
    const std::string name =
        R"((?:toStdString\(\)|\bName\(\)|NativePath\(\)|decodeName\([^()]*\)|DecodeBytes\([^()]*\)))";
    const std::string operand = R"([\w:]+(?:(?:\.|->)\w+(?:\([^()]*\))?)*?(?:\.|->)?)";
    static const std::vector<Rule> all = {
        {"quotes made by hand around what is put between them: Quoted(...)", {"\"Q\""}, std::regex(R"("Q")"), false},
        {"a double quote joined by hand: Quoted(...)", {"'\"'"}, std::regex(R"((\+=?|append\(1,)\s*'"'|'"'\s*\+)"),
         false},
        {"a name's text joined into a text as it is: Quoted(...) or Escaped(...)",
         {"toStdString()", "Name()", "NativePath()", "decodeName(", "DecodeBytes("},
         std::regex(name + R"(\s*\+(?![+=])(?!\s*"S")|(?:[^+]\+=?|append\()\s*)" + operand + name), true},
        {"a text filled in by QString::arg: join Quoted(...) or Escaped(...)", {".arg("}, std::regex(R"(\.arg\()"),
         false},
        {"a text formatted with %s: join Quoted(...) or Escaped(...)", {"\"F\""}, std::regex(R"("F")"), false},
    };
    return all;
}

// Each place in the code that builds a text from a name another way, looked
// for statement by statement.
std::vector<std::string> faultsIn(const std::string& source, const std::string& shown)
{
    const std::string code = marked(source);
    std::vector<std::string> faults;
    for (size_t start = 0; start < code.size();) {
        const size_t end = std::min(code.find_first_of(";{}", start), code.size() - 1) + 1;
        const std::string statement = code.substr(start, end - start);
        for (const Rule& rule : rules()) {
            if (std::none_of(rule.marks.begin(), rule.marks.end(),
                             [&](const std::string& mark) { return statement.find(mark) != std::string::npos; }))
                continue;
            for (auto m = std::sregex_iterator(statement.begin(), statement.end(), rule.pattern);
                 m != std::sregex_iterator(); ++m) {
                const size_t at = start + static_cast<size_t>(m->position());
                if (rule.unlessEscaped && insideEscaping(code, at))
                    continue;
                const auto line = std::count(code.begin(), code.begin() + static_cast<long>(at), '\n') + 1;
                faults.push_back(shown + ":" + std::to_string(line) + ": " + rule.what);
            }
        }
        start = end;
    }
    return faults;
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}

// The scan itself: each way a name can be put into a text raw is found, and
// the escaped ways, a path built of a folder's path and a name, and quotes
// that stand whole in one literal are not.
TEST(NamesInMessages, TheScanFindsEachRawWayAndNoEscapedOne)
{
    const struct {
        const char* code;
        bool fault;
    } cases[] = {
        {R"(return "The file \"" + file.NativePath().toStdString() + "\"";)", true},
        {R"(sayOnce("read from \"" +
               gUserCategoriesF->NativePath().toStdString() +
               "\" before");)", true},
        {R"(text.append("The file \"").append(name);)", true},
        {R"(out += '"'; out += name;)", true},
        {R"(MsgBox("The folder " + folder->NativePath().toStdString() + " is gone.");)", true},
        {R"(MsgBox("It is " + item.Name() + ".");)", true},
        {R"(MsgBox(DecodeBytes(name).toStdString() + " is gone.");)", true},
        {R"(const QString t = QStringLiteral("The file %1").arg(path);)", true},
        {R"(std::snprintf(line, sizeof line, "The file %s", path);)", true},
        {R"(MsgBox("The file " + Quoted(file.NativePath().toStdString()) + " is gone.");)", false},
        {R"(MsgBox("The file " + Quoted(DecodeBytes(name).toStdString()) + ".");)", false},
        {R"(why = Quoted((user ? user->Name() + "/" : std::string()) + folder.Name()) + " cannot";)", false},
        {R"(const std::string where = parent->NativePath().toStdString() + "/" + name;)", false},
        {R"(command.own("mv -T ").name(folder.NativePath().toStdString());)", false},
        {R"(MsgBox("Error in global method \"servingsToString\"");)", false},
        {R"(// "The file \"" + path + "\"" in a comment
            /* and "\"" + here */ int x = 1;)", false},
        {R"(const char c = '\''; const bool q = at == '"';)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(!faultsIn(c.code, "probe").empty(), c.fault);
    }
}

// Every text the program builds from a name escapes it: no file of src/ but
// those that build no message builds one any other way.
TEST(NamesInMessages, EveryMessageOfTheProgramEscapesTheNamesInIt)
{
    const fs::path root = KAVORA_SOURCE_DIR;
    std::vector<std::string> faults;
    size_t scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file() || (file.extension() != ".cpp" && file.extension() != ".h"))
            continue;
        const std::string shown = fs::relative(file, root).generic_string();
        ++scanned;
        if (kNoMessages.contains(shown))
            continue;
        const std::vector<std::string> found = faultsIn(bytesOf(file), shown);
        faults.insert(faults.end(), found.begin(), found.end());
    }
    EXPECT_GT(scanned, 100u) << "the sources were not found under " << root;
    std::ostringstream said;
    for (const std::string& fault : faults)
        said << "\n  " << fault;
    EXPECT_TRUE(faults.empty()) << "names put into a text without the escaping:" << said.str();
    for (const auto& [file, why] : kNoMessages)
        EXPECT_TRUE(fs::exists(root / file)) << file << " (" << why << ") is gone: take it off the list";
}
