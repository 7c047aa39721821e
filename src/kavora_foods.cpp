// kavora-foods: foods of the USDA's FoodData Central tables (the .zip as the
// USDA gives it, or the folder it unpacks to) added to one user's food list.
// Status 0 when the list was saved with the foods added (or there was nothing
// to add), 2 when nothing was written (what is wrong said in one line).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <chrono>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "common/globals.h"
#include "export/csvwriter.h"
#include "foods/fdctables.h"
#include "foods/listimport.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderlock.h"
#include "platform/core/text.h"
#include "store/finddiary.h"
#include "store/installation.h"
#include "store/storefile.h"
#include "store/userdata.h"

namespace {

const int kDone = 0;
const int kNothingWritten = 2;
const char kLockHeld[] = "Kavora is running for this data folder: quit it first";

void say(const std::string& line)
{
    std::cerr << "kavora-foods: " << line << std::endl;
}

int refuse(const std::string& line)
{
    say(line);
    return kNothingWritten;
}

// The store's readers and saves speak through message boxes: here each of
// their messages is kept, to be said as one line where it matters.
class Messages {
public:
    Messages()
    {
        Seam::SetMsgBoxHandler([this](const std::string& message) { last_ = message; });
    }
    ~Messages() { Seam::SetMsgBoxHandler(nullptr); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    // The first line: the file and why (the rest speaks of the program's windows).
    std::string firstLine() const { return last_.substr(0, last_.find('\r')); }
    // The whole message as one line.
    std::string whole() const
    {
        std::string line = last_;
        for (char& c : line)
            if (c == '\r')
                c = ' ';
        return line;
    }

private:
    std::string last_;
};

// Where standard error is a terminal and the reading takes more than a
// moment, one line there that updates: the table, rows read, foods found.
class ProgressLine {
public:
    ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
    ~ProgressLine() { end(); }

    void update(const std::string& table, uint64_t rows, size_t foods)
    {
        const auto now = Clock::now();
        if (!shown_ || now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        std::cerr << "\rkavora-foods: " << table << ": " << rows << " rows read, " << foods << " foods found\033[K"
                  << std::flush;
        drawn_ = true;
    }
    void end()
    {
        if (drawn_)
            std::cerr << "\r\033[K" << std::flush;
        drawn_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool shown_, drawn_ = false;
    Clock::time_point start_, last_;
};

std::string plural(int64_t n, const char* one, const char* many)
{
    return Str(n) + " " + (n == 1 ? one : many);
}

// What was left out and why, for the end line; empty where nothing was.
std::string leftOut(const Foods::Plan& plan)
{
    std::string why;
    const auto add = [&why](int n, const std::string& what) {
        if (n > 0)
            why += (why.empty() ? "" : ", ") + Str(static_cast<int32_t>(n)) + " " + what;
    };
    add(plan.alreadyThere, "already there");
    add(plan.noEnergy, "without an energy value");
    add(plan.overLimit, "over the list's limit of " + Str(static_cast<int64_t>(StoreFile::kMaxCount)) +
                            " foods (--match narrows the choice)");
    const int total = plan.alreadyThere + plan.noEnergy + plan.overLimit;
    return total > 0 ? "; left out " + Str(static_cast<int32_t>(total)) + ": " + why : std::string();
}

std::string lacking(const Foods::Plan& plan)
{
    return plan.lackingValue > 0 ? "; " + plural(plan.lackingValue, "food lacks", "foods lack") +
                                       " a value in the tables, taken as 0"
                                 : std::string();
}

// The user's categories as the program would show them: their file, or the
// built-in ones where there is none yet.
std::optional<Categories::Snapshot> categoriesOf(const FolderItem& userFolder)
{
    return categoriesOrBuiltIn(userFolder.Child("categoryNames"));
}

// The id of the category `name` names, as stored or as shown.
std::optional<int32_t> categoryNamed(const Categories::Snapshot& categories, const std::string& name)
{
    for (int32_t p = 0; p < categories.count && static_cast<size_t>(p) < categories.order.size(); ++p) {
        const int32_t id = categories.order[static_cast<size_t>(p)];
        if (id < 0 || static_cast<size_t>(id) >= categories.names.size())
            continue;
        const std::string& stored = categories.names[static_cast<size_t>(id)];
        if (stored == name || ToDisplayUtf8(stored) == name)
            return id;
    }
    return std::nullopt;
}

std::string categoryList(const Categories::Snapshot& categories)
{
    std::string list;
    for (int32_t p = 0; p < categories.count && static_cast<size_t>(p) < categories.order.size(); ++p) {
        const int32_t id = categories.order[static_cast<size_t>(p)];
        if (id >= 0 && static_cast<size_t>(id) < categories.names.size() &&
            categories.names[static_cast<size_t>(id)] != Foods::kAskedForName)
            list += (list.empty() ? "\"" : ", \"") + ToDisplayUtf8(categories.names[static_cast<size_t>(id)]) + "\"";
    }
    return list;
}

void writeRows(const std::vector<foodItemPtr>& foods, const Categories::Snapshot& categories)
{
    CsvWriter csv([](std::string_view piece) {
        std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        return std::cout.good();
    });
    for (const char* h : {"name", "category", "serving", "calories", "fat (g)", "fiber (g)", "protein (g)",
                          "sugar (g)", "carbohydrate (g)"})
        csv.field(h);
    csv.endRow();
    for (const foodItemPtr& food : foods) {
        // Texts of a downloaded table: never a formula in a spreadsheet.
        csv.textField(ToDisplayUtf8(food->name.view()));
        const auto id = static_cast<size_t>(food->foodTypIndex);
        csv.textField(id < categories.names.size() ? ToDisplayUtf8(categories.names[id]) : std::string());
        csv.textField(Foods::servingText(*food));
        for (const double v : {food->kiloCalories, food->fatGrams, food->fiberGrams, food->protienGrams,
                               food->sugarGrams, food->carbGrams})
            csv.field(Str(v));
        csv.endRow();
    }
    csv.finish();
    std::cout.flush();   // the rows before the line on standard error
}

}

int main(int argc, char** argv)
{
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
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("The user whose list gets the foods (default: the start-up user, "
                                                 "else the only user)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("The list the foods are added to: base (default) or favorites."),
                                  QStringLiteral("base|favorites"), QStringLiteral("base"));
    const QCommandLineOption match(QStringLiteral("match"),
                                   QStringLiteral("Only foods whose description holds TEXT (case and accents aside); "
                                                  "repeat it to name several words."),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("Only foods of this data type: sr_legacy_food, foundation_food, "
                                                 "survey_fndds_food or branded_food; repeatable (default: all four)."),
                                  QStringLiteral("TYPE"));
    const QCommandLineOption category(QStringLiteral("category"),
                                      QStringLiteral("Every food under this category of the user's, instead of the "
                                                     "one nearest to its USDA food group."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Writes the foods it would add as CSV rows and changes nothing."));
    parser.addOptions({user, list, match, type, category, dryRun});
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("The FoodData Central .zip or folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(parser.errorText().toStdString() + " kavora-foods --help lists the options.");
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList sources = parser.positionalArguments();
    if (sources.size() != 1)
        return refuse(sources.isEmpty() ? "Name the FoodData Central .zip or folder to read, as in: kavora-foods "
                                          "FoodData_Central_sr_legacy_food_csv_2018-04.zip"
                                        : "Name one source only; \"" + sources[1].toStdString() +
                                              "\" is a second. kavora-foods --help lists the options.");
    const std::string whichList = parser.value(list).toStdString();
    if (whichList != "base" && whichList != "favorites")
        return refuse("--list \"" + whichList + "\" names no list: it is base or favorites.");
    Foods::Choice choice;
    for (const QString& text : parser.values(match))
        choice.match.push_back(text.toStdString());
    for (const QString& name : parser.values(type)) {
        const std::optional<Foods::DataType> t = Foods::dataTypeNamed(name.toStdString());
        if (!t)
            return refuse("--type \"" + name.toStdString() +
                          "\" is no data type of these foods: sr_legacy_food, foundation_food, survey_fndds_food or "
                          "branded_food.");
        choice.types.push_back(*t);
    }

    Messages messages;
    std::string problem;
    const std::optional<Installation::Diary> diary = Installation::findDiary(parser.value(user).toStdString(), problem);
    if (!diary)
        return refuse(problem);
    const std::string shownUser = "\"" + ToDisplayUtf8(diary->user) + "\"";
    const std::string dataPath = diary->dataFolder->NativePath().toStdString();
    if (!diary->userFolder)
        return refuse(shownUser + " has no diary in the data folder \"" + dataPath +
                      "\" yet: open it in Kavora once, then run kavora-foods again.");

    // One copy at a time writes a diary: the lock is held from the list's read to its save.
    std::unique_ptr<FolderLock> lock;
    if (!parser.isSet(dryRun)) {
        lock = std::make_unique<FolderLock>(*diary->dataFolder);
        if (lock->outcome() == FolderLock::Outcome::HeldElsewhere)
            return refuse(kLockHeld);
    }

    const std::optional<Categories::Snapshot> categories = categoriesOf(*diary->userFolder);
    if (!categories)
        return refuse(messages.firstLine() + " Nothing was added.");
    std::optional<int32_t> fixedCategory;
    if (parser.isSet(category)) {
        const std::string name = parser.value(category).toStdString();
        fixedCategory = categoryNamed(*categories, name);
        if (!fixedCategory || name == Foods::kAskedForName)
            return refuse("--category \"" + name + "\" is " +
                          (fixedCategory ? "the category whose foods the daily log asks a new name for"
                                         : "none of " + shownUser + "'s categories") +
                          ": choose one of " + categoryList(*categories) + ".");
    }

    // The list as it stands: the user's file, or the program's default list
    // where the user has none yet (as the program would start it).
    Globals::gProgramDataFolder = Installation::programDataFolder(*diary->dataFolder);
    const FolderItemPtr listFile = diary->userFolder->Child(whichList == "base" ? "baseList" : "favoritesList");
    std::vector<foodItemPtr> foods;
    int32_t count = 0;
    const bool read = listFile && listFile->Exists() ? loadFoodListFile(*listFile, foods, count)
                                                     : loadDefaultFoodList(whichList, foods, count);
    if (!read)
        return refuse(messages.firstLine() + " Nothing was added.");

    const std::unique_ptr<Foods::TableSource> source = Foods::TableSource::open(sources[0].toStdString(), problem);
    if (!source)
        return refuse(problem + ". Nothing was added.");
    ProgressLine progress;
    const std::optional<Foods::Tables> tables = Foods::readTables(
        *source, choice, [&](const std::string& table, uint64_t rows, size_t found) { progress.update(table, rows, found); },
        problem);
    progress.end();
    if (!tables)
        return refuse(problem + ". Nothing was added.");

    const Foods::Plan plan = Foods::planImport(*tables, foods, count, *categories, fixedCategory);
    for (const std::string& note : plan.notes)
        say(note);
    const std::string where = "the " + whichList + " list of " + shownUser;
    if (parser.isSet(dryRun)) {
        writeRows(plan.added, *categories);
        say("Would add " + plural(static_cast<int64_t>(plan.added.size()), "food", "foods") + " to " + where +
            leftOut(plan) + lacking(plan) + "; nothing was changed.");
        return kDone;
    }
    if (!plan.added.empty()) {
        // Said only where the list is about to be written: a run that is
        // refused says the refusal alone.
        for (const std::string& line : lock->WhatItMisses(dataPath))
            say(line);
        foods.resize(static_cast<size_t>(count) + 1);
        foods.insert(foods.end(), plan.added.begin(), plan.added.end());
        if (!saveFoodListFile(*listFile, foods, static_cast<int32_t>(foods.size() - 1)))
            return refuse(messages.whole() + " Nothing was added.");
    }
    std::cout << "Added " << plural(static_cast<int64_t>(plan.added.size()), "food", "foods") << " to " << where
              << leftOut(plan) << lacking(plan) << "." << std::endl;
    return kDone;
}
