#pragma once
// A desktop entry read as a launcher reads it, by the rules launchers follow
// and apart from the program's own writer, so that the
// tests check the one against the other.
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// The value of `key` in the [Desktop Entry] group, its escapes (\s \n \t \r
// \\) undone; nullopt when the key is missing or an escape is unknown.
inline std::optional<std::string> DesktopEntryValue(const std::string& text, const std::string& key)
{
    bool inGroup = false;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (name != key)
            continue;
        size_t from = equals + 1;
        while (from < line.size() && line[from] == ' ')
            ++from;
        std::string value;
        for (size_t i = from; i < line.size(); ++i) {
            if (line[i] != '\\') {
                value += line[i];
                continue;
            }
            if (++i == line.size())
                return std::nullopt;
            switch (line[i]) {
            case 's': value += ' '; break;
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case '\\': value += '\\'; break;
            default: value += '\\'; value += line[i]; break;   // left for the list and Exec rules
            }
        }
        return value;
    }
    return std::nullopt;
}

// The words an Exec value (escapes already undone) runs: split at blanks
// outside quotes; inside double quotes '\' escapes '"', '`', '$' and '\'
// only; a reserved character outside quotes, an unfinished quote or any
// other escape fails. Then, quoting undone, "%%" becomes '%'; the entry has
// no other field code, so any other '%' fails too.
inline std::optional<std::vector<std::string>> DesktopExecWords(const std::string& exec)
{
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> words;
    size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (exec[i] == '"') {
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                if (exec[i] == '"')
                    break;
                if (exec[i] == '\\') {
                    if (++i == exec.size() || std::string("\"`$\\").find(exec[i]) == std::string::npos)
                        return std::nullopt;
                }
                word += exec[i];
            }
            ++i;
            if (i < exec.size() && exec[i] != ' ')
                return std::nullopt;   // a quoted argument is quoted whole
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i) {
                if (reserved.find(exec[i]) != std::string::npos)
                    return std::nullopt;
                word += exec[i];
            }
        }
        std::string expanded;
        for (size_t k = 0; k < word.size(); ++k) {
            if (word[k] != '%') {
                expanded += word[k];
                continue;
            }
            if (k + 1 == word.size() || word[k + 1] != '%')
                return std::nullopt;
            expanded += '%';
            ++k;
        }
        words.push_back(expanded);
    }
    return words;
}

}
