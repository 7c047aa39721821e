#include "foods/diaryimport.h"

#include "common/globals.h"
#include "common/typedname.h"
#include "foods/listimport.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderlock.h"
#include "platform/core/text.h"
#include "store/finddiary.h"
#include "store/installation.h"
#include "store/knownfile.h"
#include "store/storefile.h"
#include "store/userdata.h"

namespace Foods {

namespace {

const char kLockHeld[] = "Kavora is running for this data folder: quit it first";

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

    // The first line, the file and why, with `words` after it, and any
    // command it gives (the rest speaks of the program's windows).
    std::string firstLineWith(std::string_view words) const { return FirstLineWith(last_, words); }
    // The whole message as one line, with `words` after it, but for the
    // commands it gives, which keep lines of their own.
    std::string wholeWith(std::string_view words) const { return EndedWith(LinesJoined(last_), words); }

private:
    std::string last_;
};

Ending refused(std::string line)
{
    return {Ending::Kind::NothingWritten, std::move(line)};
}

std::string plural(int64_t n, const char* one, const char* many)
{
    return Str(n) + " " + (n == 1 ? one : many);
}

// What was left out and why, for the end line; empty where nothing was.
std::string leftOut(const Plan& plan)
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

std::string lacking(const Plan& plan)
{
    return plan.lackingValue > 0 ? "; " + plural(plan.lackingValue, "food lacks", "foods lack") +
                                       " a value in the tables, taken as 0"
                                 : std::string();
}

// The ids of the user's categories a food may go under, in their order, and
// their names as shown.
void choosable(const Categories::Snapshot& categories, std::vector<int32_t>& ids, std::vector<std::string>& shown)
{
    for (int32_t p = 0; p < categories.count && static_cast<size_t>(p) < categories.order.size(); ++p) {
        const int32_t id = categories.order[static_cast<size_t>(p)];
        if (id < 0 || static_cast<size_t>(id) >= categories.names.size() ||
            categories.names[static_cast<size_t>(id)] == kAskedForName)
            continue;
        ids.push_back(id);
        shown.push_back(ToDisplayUtf8(categories.names[static_cast<size_t>(id)]));
    }
}

// The id of the category `typed` names, as the user's windows show it (case
// and accents aside); nothing, with why in `problem`, for none or several.
std::optional<int32_t> categoryTyped(const Categories::Snapshot& categories, const std::string& typed,
                                     const std::string& shownUser, std::string& problem)
{
    std::vector<int32_t> ids;
    std::vector<std::string> shown;
    choosable(categories, ids, shown);
    const std::vector<size_t> named = TypedName::Named(shown, typed);
    if (named.size() == 1)
        return ids[named.front()];
    std::vector<size_t> all(shown.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    if (named.size() > 1)
        problem = "--category " + Quoted(typed) + " names more than one of " + shownUser + "'s categories: " +
                  TypedName::Listed(shown, named) + "; give the name as it is written.";
    else if (TypedName::Folded(typed) == TypedName::Folded(kAskedForName))
        problem = "--category " + Quoted(typed) + " is the category whose foods the daily log asks a new name for: "
                  "choose one of " + TypedName::Listed(shown, all) + ".";
    else
        problem = "--category " + Quoted(typed) + " is none of " + shownUser + "'s categories: choose one of " +
                  TypedName::Listed(shown, all) + ".";
    return std::nullopt;
}

// What the import needs of the diary: read whole each time, and trusted
// only when read under the lock.
struct DiaryState {
    Installation::Diary diary;
    std::string shownUser;   // "\"Ann\""
    Categories::Snapshot categories;
    std::optional<int32_t> category;
    FolderItemPtr listFile;
    KnownFile list;   // how the list file stands: saved over only while known
    std::vector<foodItemPtr> foods;   // entries 1..count
    int32_t count = 0;

    KnownFile::ReadFile reader()
    {
        return [this](const FolderItem& file, StoreFile::Reading& reading) {
            return readFoodListFile(file, foods, count, reading);
        };
    }
};

const KnownFile::Words kListWords{"the list", "Run kavora-foods again once it can be read.", "the list shows",
                                  "Run kavora-foods again."};

std::optional<DiaryState> readDiary(const Request& request, const Messages& messages, std::string& problem)
{
    DiaryState state;
    std::optional<Installation::Diary> diary = Installation::findDiary(request.user, problem);
    if (!diary)
        return std::nullopt;
    state.diary = std::move(*diary);
    state.shownUser = Quoted(state.diary.user);
    if (!state.diary.userFolder) {
        problem = state.shownUser + " has no diary in the data folder " +
                  Quoted(state.diary.dataFolder->NativePath().toStdString()) +
                  " yet: open it in Kavora once, then run kavora-foods again.";
        return std::nullopt;
    }
    // The user's categories as the program would show them: their file, or
    // the built-in ones where there is none yet.
    std::optional<Categories::Snapshot> categories =
        categoriesOrBuiltIn(state.diary.userFolder->Child("categoryNames"));
    if (!categories) {
        problem = messages.firstLineWith(" Nothing was added.");
        return std::nullopt;
    }
    state.categories = std::move(*categories);
    if (request.category) {
        state.category = categoryTyped(state.categories, *request.category, state.shownUser, problem);
        if (!state.category)
            return std::nullopt;
    }
    // The list as it stands: the user's file, or the program's default list
    // where the user has none yet (as the program would start it).
    const std::string which = request.favorites ? "favorites" : "base";
    Globals::gProgramDataFolder = Installation::programDataFolder(*state.diary.dataFolder);
    state.listFile = state.diary.userFolder->Child(request.favorites ? "favoritesList" : "baseList");
    // Only a list the open found not there starts from the default: never one
    // its drive or a folder on its way kept from the read, which the save
    // below would replace.
    const FileRead list =
        state.listFile ? state.list.read(*state.listFile, state.reader(), false, kListWords) : FileRead::Missing;
    const bool read = list == FileRead::Read ||
                      (list == FileRead::Missing && loadDefaultFoodList(which, state.foods, state.count));
    if (!read) {
        problem = messages.firstLineWith(" Nothing was added.");
        return std::nullopt;
    }
    return state;
}

void writeRows(const std::vector<foodItemPtr>& foods, const Categories::Snapshot& categories, CsvWriter& csv)
{
    for (const char* h : {"name", "category", "serving", "calories", "fat (g)", "fiber (g)", "protein (g)",
                          "sugar (g)", "carbohydrate (g)"})
        csv.field(h);
    csv.endRow();
    for (const foodItemPtr& food : foods) {
        // Texts of a downloaded table: never a formula in a spreadsheet.
        csv.textField(ToDisplayUtf8(food->name.view()));
        const auto id = static_cast<size_t>(food->foodTypIndex);
        csv.textField(id < categories.names.size() ? ToDisplayUtf8(categories.names[id]) : std::string());
        csv.textField(servingText(*food));
        for (const double v : {food->kiloCalories, food->fatGrams, food->fiberGrams, food->protienGrams,
                               food->sugarGrams, food->carbGrams})
            csv.field(Str(v));
        csv.endRow();
    }
}

}

Ending importFoods(const Request& request, const Voice& voice, const SourceOpener& open)
{
    const auto note = [&voice](const std::string& line) {
        if (voice.note)
            voice.note(line);
    };
    Messages messages;
    std::string problem;
    // A run that cannot be done is said before the tables are read.
    const std::optional<DiaryState> before = readDiary(request, messages, problem);
    if (!before)
        return refused(problem);

    const std::unique_ptr<TableSource> source =
        open ? open(request.source, problem) : TableSource::open(request.source, problem);
    if (!source)
        return refused(problem + ". Nothing was added.");
    const std::optional<Tables> tables = readTables(*source, request.choice, voice.progress, problem);
    if (!tables)
        return refused(problem + ". Nothing was added.");

    // One copy at a time writes a diary: the lock is held from the list's
    // read to its save, and everything of the diary is read anew under it.
    std::unique_ptr<FolderLock> lock;
    if (!request.dryRun) {
        lock = std::make_unique<FolderLock>(*before->diary.dataFolder);
        const std::string unsure = lock->WhyKeptOut(before->diary.dataFolder->NativePath().toStdString());
        if (!unsure.empty())
            return refused("Whether Kavora is running for this data folder cannot be told: " + unsure +
                           "; run kavora-foods again once " + lock->WhatLetsItIn() + ". Nothing was added.");
        if (lock->outcome() == FolderLock::Outcome::HeldElsewhere)
            return refused(kLockHeld);
    }
    std::optional<DiaryState> state = readDiary(request, messages, problem);
    if (!state)
        return refused(problem);
    // A link to the data folder changed while the tables were read: the lock
    // holds the folder found first, not the one found now.
    const std::string locked = before->diary.dataFolder->NativePath().toStdString();
    const std::string found = state->diary.dataFolder->NativePath().toStdString();
    if (lock && found != locked)
        return refused("The data folder is now " + Quoted(found) + ", no longer " + Quoted(locked) +
                       ", whose lock this run holds: it changed while the tables were read; run kavora-foods "
                       "again. Nothing was added.");

    const Plan plan = planImport(*tables, state->foods, state->count, state->categories, state->category);
    for (const std::string& line : plan.notes)
        note(line);
    const std::string where =
        "the " + std::string(request.favorites ? "favorites" : "base") + " list of " + state->shownUser;
    if (request.dryRun) {
        if (voice.rows)
            writeRows(plan.added, state->categories, *voice.rows);
        return {Ending::Kind::WouldAdd, "Would add " + plural(static_cast<int64_t>(plan.added.size()), "food", "foods") +
                                            " to " + where + leftOut(plan) + lacking(plan) + "; nothing was changed."};
    }
    if (!plan.added.empty()) {
        // Said only where the list is about to be written: a run that is
        // refused says the refusal alone.
        for (const std::string& line : lock->WhatItMisses(state->diary.dataFolder->NativePath().toStdString()))
            note(line);
        // Only over the list as it was read under this hold of the lock: the
        // save compares what the file holds with that read.
        std::vector<foodItemPtr>& foods = state->foods;
        foods.resize(static_cast<size_t>(state->count) + 1);
        foods.insert(foods.end(), plan.added.begin(), plan.added.end());
        const auto fill = [&foods](StoreFile::Writer& w) {
            writeFoodList(w, foods, static_cast<int32_t>(foods.size() - 1));
        };
        if (!state->list.save(*state->listFile, state->reader(), true, kListWords, fill, nullptr))
            return refused(messages.wholeWith(" Nothing was added."));
    }
    return {Ending::Kind::Added, "Added " + plural(static_cast<int64_t>(plan.added.size()), "food", "foods") + " to " +
                                     where + leftOut(plan) + lacking(plan) + "."};
}

}
