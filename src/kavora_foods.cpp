// kavora-foods: foods of the USDA's FoodData Central tables (the .zip as the
// USDA gives it, or the folder it unpacks to) added to one user's food list.
// Status 0 when the list was saved with the foods added (or there was nothing
// to add), 2 when nothing was written (what is wrong said in one line).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <chrono>
#include <iostream>
#include <unistd.h>

#include "export/standardoutput.h"
#include "foods/diaryimport.h"
#include "platform/core/standarderror.h"
#include "platform/core/text.h"

namespace {

// There is no status 1 here: the import either saves the list or writes nothing.
const int kDone = 0;
const int kNothingWritten = 2;

void say(const std::string& line)
{
    sayOnStandardError(line);
}

// Says the line on standard error and returns 2, so "return refuse(...)" is the whole handling of
// each failure in main.
int refuse(const std::string& line)
{
    say(line);
    return kNothingWritten;
}

// Where standard error is a terminal and the reading takes more than a
// moment, one line there that updates: the table, rows read, foods found.
class ProgressLine {
public:
    // Whether standard error is a terminal is decided once; start_ begins the one-second wait
    // before anything is drawn.
    ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
    ~ProgressLine() { end(); }

    void update(const std::string& table, uint64_t rows, size_t foods)
    {
        const auto now = Clock::now();
        // Three gates: not a terminal, less than a second since the start, or under 200 ms since
        // the last draw. Calls at 1.05 s and 1.30 s draw; one at 1.15 s is skipped. last_ starts
        // at the clock's epoch, so the first call after one second draws.
        if (!shown_ || now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        // "\r" returns to the start of the line and "\033[K" erases what is left of a longer
        // earlier line; there is no newline, so the next update overwrites this one.
        std::cerr << "\rkavora-foods: " << terminalLine(table) << ": " << rows << " rows read, " << foods
                  << " foods found\033[K" << std::flush;
        drawn_ = true;
    }
    void end()
    {
        // Erases only a line that was drawn, so the repeated calls here, from the voice, from main
        // and from the destructor, write nothing more.
        if (drawn_)
            std::cerr << "\r\033[K" << std::flush;
        drawn_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool shown_, drawn_ = false;
    Clock::time_point start_, last_;
};

// One instance is shared by main, which registers the options, and requestOf, which reads their
// values back through the same objects.
struct Options {
    QCommandLineOption user{QStringLiteral("user"),
                            QStringLiteral("The user whose list gets the foods (default: the start-up user, else the "
                                           "only user); case and accents aside."),
                            QStringLiteral("NAME")};
    QCommandLineOption list{QStringLiteral("list"),
                            QStringLiteral("The list the foods are added to: base (default) or favorites."),
                            QStringLiteral("base|favorites"), QStringLiteral("base")};
    QCommandLineOption match{QStringLiteral("match"),
                             QStringLiteral("Only foods with a word that begins with each word of TEXT, in any order "
                                            "(case and accents aside); repeatable."),
                             QStringLiteral("TEXT")};
    QCommandLineOption type{QStringLiteral("type"),
                            QStringLiteral("Only foods of this data type: SR Legacy, Foundation, FNDDS or Branded; "
                                           "repeatable (default: all four)."),
                            QStringLiteral("TYPE")};
    QCommandLineOption category{QStringLiteral("category"),
                                QStringLiteral("Every food under this category of the user's, instead of the one "
                                               "nearest to its USDA food group."),
                                QStringLiteral("NAME")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"),
                              QStringLiteral("Writes the foods it would add as CSV rows and changes nothing.")};
};

// What the command line asks for; nothing, with why in `problem`, where it
// asks for what cannot be.
std::optional<Foods::Request> requestOf(const QCommandLineParser& parser, const Options& o, std::string& problem)
{
    const QStringList sources = parser.positionalArguments();
    // Exactly one source; with two or more, only the second is named.
    if (sources.size() != 1) {
        problem = sources.isEmpty() ? "Name the FoodData Central .zip or folder to read, as in: kavora-foods "
                                      "FoodData_Central_sr_legacy_food_csv_2018-04.zip"
                                    : "Name one source only; " + Quoted(sources[1].toStdString()) +
                                          " is a second. kavora-foods --help lists the options.";
        return std::nullopt;
    }
    Foods::Request request;
    request.source = sources[0].toStdString();
    request.user = parser.value(o.user).toStdString();
    const std::string list = parser.value(o.list).toStdString();
    // Compared exactly, so any other spelling, whatever its case, is refused.
    if (list != "base" && list != "favorites") {
        problem = "--list " + Quoted(list) + " names no list: it is base or favorites.";
        return std::nullopt;
    }
    request.favorites = list == "favorites";
    // Each --match must give at least one word to matchWords; text made only of punctuation is
    // refused. What is kept is the text as typed, not the words.
    for (const QString& text : parser.values(o.match)) {
        if (Foods::matchWords(text.toStdString()).empty()) {
            problem = "--match " + Quoted(text.toStdString()) +
                      " holds no letter or digit: give words of the foods' names, as in --match banana.";
            return std::nullopt;
        }
        request.choice.match.push_back(text.toStdString());
    }
    // Each --type must be a name dataTypeTyped knows; with no --type, types stays empty.
    for (const QString& name : parser.values(o.type)) {
        const std::optional<Foods::DataType> t = Foods::dataTypeTyped(name.toStdString());
        if (!t) {
            problem = "--type " + Quoted(name.toStdString()) + " is no data type of these foods: " +
                      Foods::dataTypesShown() + ".";
            return std::nullopt;
        }
        request.choice.types.push_back(*t);
    }
    // Set only when given, so without --category the request keeps its own default.
    if (parser.isSet(o.category))
        request.category = parser.value(o.category).toStdString();
    request.dryRun = parser.isSet(o.dryRun);
    return request;
}

}

int main(int argc, char** argv)
{
    // Every line this program says, the store's own among them, names it.
    SetProgramName("kavora-foods");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavora-foods"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KAVORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Adds the foods of the USDA's FoodData Central tables to one user's Kavora food list.\n"
        "SOURCE is a FoodData Central CSV download: the .zip as the USDA gives it, or the folder it unpacks to.\n"
        "The diary is the one in the \"kavora Data\" folder beside this program (installed as a package: in\n"
        "your own data folder, ~/.local/share/kavora); Kavora must not be running.\n"
        "Each food is added with its serving and the values of one serving, under the nearest category.\n"
        "Exit status: 0 done, 2 nothing written (said on standard error)."));
    // Declared before the parser is used and kept for all of main, since the parser reads values
    // through these objects.
    const Options options;
    parser.addOptions({options.user, options.list, options.match, options.type, options.category, options.dryRun});
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("The FoodData Central .zip or folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(WithControlsEscaped(parser.errorText().toStdString()) + " kavora-foods --help lists the options.");
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    std::string problem;
    const std::optional<Foods::Request> request = requestOf(parser, options, problem);
    if (!request)
        return refuse(problem);

    StandardOutput standardOutput;
    CsvWriter rows([&standardOutput](std::string_view piece) { return standardOutput.write(piece); });
    ProgressLine progress;
    // The three parts: lines to say, which clear the progress line first so a message is not
    // written onto it; progress reports; and the CSV writer for rows.
    const Foods::Voice voice{[&progress](const std::string& line) {
                                 progress.end();
                                 say(line);
                             },
                             [&progress](const std::string& table, uint64_t read, size_t found) {
                                 progress.update(table, read, found);
                             },
                             &rows};
    const Foods::Ending ending = Foods::importFoods(*request, voice);
    // Clears the progress line before the closing line is printed on either stream.
    progress.end();
    switch (ending.kind) {
    case Foods::Ending::Kind::Added:
        // A successful import's summary goes to standard output, through terminalLine, not to
        // standard error.
        std::cout << terminalLine(ending.line) << std::endl;
        return kDone;
    case Foods::Ending::Kind::WouldAdd:
        // The rows before the line on standard error.
        if (!rows.finish())
            return refuse("The standard output could not be written: " + standardOutput.failure() +
                          "; nothing was changed.");
        say(ending.line);
        return kDone;
    // Falls through to the refusal below, which says the import's own line.
    case Foods::Ending::Kind::NothingWritten:
        break;
    }
    return refuse(ending.line);
}
