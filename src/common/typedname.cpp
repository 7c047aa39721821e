/*
 * Matches a name typed on a command line against the names the windows show, first byte for byte,
 * then with case and accents folded, and lists the matches as quoted names. Folded lowers
 * pure-ASCII text itself and hands any other text to FoldForFinding through a QString. Named folds
 * the typed name once and each shown name once.
 */
#include "common/typedname.h"

#include <QString>
#include <algorithm>
#include "platform/core/text.h"
#include "platform/core/textfold.h"

namespace TypedName {

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Folded(std::string_view utf8)
{
    // Most texts are ASCII: lower case is all they need.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return AsciiLower(utf8);
    return FoldForFinding(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toStdString();
}

std::vector<size_t> Named(const std::vector<std::string>& shown, std::string_view typed)
{
    // An exact match wins alone even when others fold equal: shown {"Ann", "ann"} and typed "ann"
    // give {1}, not {0, 1}.
    if (const auto same = std::find(shown.begin(), shown.end(), typed); same != shown.end())
        return {static_cast<size_t>(same - shown.begin())};
    const std::string wanted = Folded(typed);
    std::vector<size_t> places;
    for (size_t i = 0; i < shown.size(); ++i)
        if (Folded(shown[i]) == wanted)
            places.push_back(i);
    // Empty when nothing matches, even folded.
    return places;
}

std::string Listed(const std::vector<std::string>& shown, const std::vector<size_t>& places)
{
    std::string text;
    for (size_t i = 0; i < places.size(); ++i)
        text += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + Quoted(shown[places[i]]);
    return text;
}

}
