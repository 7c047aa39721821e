/*
 * Runs one fuzz input through a single file reader and aborts when any rule is broken. Each
 * `Reader` entry bundles five things: where its file lives, its read and save calls, a `model`
 * that writes the memory the reader fills as text, and a filler for seed content. `run` calls
 * `begin` to reset the globals to known sentinel contents, then snapshots the model, writes the
 * input as the file and reads it. A refused read must leave exactly one message and an unchanged
 * model. An accepted read must save, and after a second `begin` it must read back to the same
 * model. `seeds` saves both a plain store and an example-filled one to start a corpus.
 */
#include "readers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#ifdef KV_FUZZ_APP
#include "app/app.h"
#endif
#include "common/categories.h"
#include "seam_recorder.h"
#include "store/storefile.h"
#include "store/userdata.h"
#include "store_folder.h"

namespace FuzzReaders {
namespace {

// Aborting rather than returning makes the fuzzer keep the input that broke the rule.
[[noreturn]] void fail(const char* reader, const std::string& what)
{
    std::fprintf(stderr, "%s reader: %s\n", reader, what.c_str());
    std::abort();
}

// The length prefix and terminator keep neighbouring texts from running together in the model, so
// "cup" becomes "3:cup;". A text over 255 bytes aborts.
std::string text(const std::string& s, const char* reader)
{
    if (s.size() > 255)
        fail(reader, "a text of more than 255 bytes");
    return std::to_string(s.size()) + ":" + s + ";";
}

// The raw bits are compared rather than a formatted value, so a NaN equals itself and -0 differs
// from 0. For example, 1.0 gives "4607182418800017408,".
std::string number(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return std::to_string(bits) + ",";
}

// The fields are written in a fixed order. A null entry aborts instead of being skipped.
std::string food(const foodItemPtr& f, const char* reader)
{
    if (!f)
        fail(reader, "an empty entry in a list");
    return number(f->carbGrams) + number(f->fatGrams) + number(f->fiberGrams) + number(f->kiloCalories) +
           number(f->protienGrams) + number(f->sugarGrams) + number(f->servSizPart) + number(f->servings) +
           std::to_string(f->foodTypIndex) + "," + std::to_string(f->servSizWhole) + "," +
           text(f->measureTyp, reader) + text(f->name, reader) + text(f->servSizPartTxt, reader);
}

// Slot 0 of the list is unused, so `items` must hold `count + 1` entries and only slots 1 to
// `count` are written. For example, a count of 2 needs a size of 3. A negative count aborts.
std::string list(const std::vector<foodItemPtr>& items, int32_t count, const char* reader)
{
    if (count < 0 || items.size() != static_cast<size_t>(count) + 1)
        fail(reader, "the count does not match the list");
    std::string s = std::to_string(count) + "|";
    for (int32_t i = 1; i <= count; ++i)
        s += food(items[static_cast<size_t>(i)], reader);
    return s;
}

// One reader: where its file is, how to read and save it, and the model it
// fills, written out as text (which also checks the model's invariants).
struct Reader {
    const char* name;
    std::function<FolderItemPtr()> file;
    std::function<bool()> read, save;
    std::function<std::string()> model;
    std::function<void()> fillExample;   // something worth saving, for the seeds
    bool mayNotify = false;              // an accepted file may still give one notice
};

userData& store() { return *Globals::gCurrentData; }

// The vectors may be longer than `n`; only their first `n` entries are checked. The order ids must
// name each of 0 to n-1 exactly once, or the check aborts.
std::string categoryModel()
{
    const int32_t n = Globals::gCategoryCount;
    if (n < 0 || Globals::gCategory.size() < static_cast<size_t>(n) || Globals::gCatOrder.size() < static_cast<size_t>(n))
        fail("category", "the count does not match the names");
    std::string s = std::to_string(n) + "|";
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int32_t i = 0; i < n; ++i) {
        s += text(Globals::gCategory[i], "category");
        const int32_t id = Globals::gCatOrder[i];
        if (id < 0 || id >= n || seen[id])
            fail("category", "the order does not name every category once");
        seen[id] = true;
        s += std::to_string(id) + ",";
    }
    return s;
}

// Every month reader in the table works on month 5. All 32 day slots, slot 0 included, must be
// present, and each gives its four meal lists.
std::string foodMonthModel()
{
    const foodLogMnthPtr& month = store().foodLog[5];
    if (!month || month->theDay.size() != 32)
        fail("food-log month", "not 32 days");
    std::string s;
    for (const foodLogDayPtr& day : month->theDay) {
        if (!day)
            fail("food-log month", "a missing day");
        s += list(day->morning, day->morningCount, "food-log month") + list(day->midday, day->middayCount, "food-log month") +
             list(day->evening, day->eveningCount, "food-log month") + list(day->snack, day->snackCount, "food-log month");
    }
    return s;
}

// The 32 day slots are written as plain integers, and slot 0 is included.
std::string weightModel()
{
    const WtLogMnthPtr& month = store().WtLog[5];
    if (!month || month->theDay.size() != 32)
        fail("weight month", "not 32 days");
    std::string s;
    for (int32_t w : month->theDay)
        s += std::to_string(w) + ",";
    return s;
}

#ifdef KV_FUZZ_APP
std::string prefsModel()
{
    using namespace Globals;
    return text(gStartUser, "preferences") + text(gUserQuoteStr, "preferences") + std::to_string(gRandomWisdom) +
           std::to_string(gPersonalWisdom) + std::to_string(gWisdom);
}

// The names are 1-based like `list`, so `gUserName` holds `gUserCount + 1` entries.
std::string userListModel()
{
    using namespace Globals;
    if (gUserCount < 0 || gUserName.size() != static_cast<size_t>(gUserCount) + 1)
        fail("user list", "the count does not match the names");
    std::string s = std::to_string(gUserCount) + "|";
    for (int32_t i = 1; i <= gUserCount; ++i)
        s += text(gUserName[i], "user list");
    return s;
}
#endif

// Odd values of `i` get a name with non-ASCII bytes, and even ones a name containing a comma.
// `foodTypIndex` stays within 0 to 24.
foodItemPtr exampleFood(int i)
{
    auto f = std::make_shared<foodItem>();
    f->init();
    f->name = i % 2 ? "Caf\xC3\xA9 au lait" : "Oatmeal, " + std::to_string(i);
    f->measureTyp = "cup";
    f->servSizPartTxt = "1/2";
    f->kiloCalories = 100.5 + i;
    f->servings = 1.5;
    f->foodTypIndex = static_cast<int16_t>(i % 25);
    return f;
}

// A reader's position in this table is its index for `run`, `seeds` and `name`, and `index`
// matches the first field.
const Reader kReaders[] = {
    {"foodlist", [] { return Globals::gUserBaseF; }, [] { return store().readDB("base"); },
     [] { return store().saveDB("base"); }, [] { return list(store().userBase, store().baseCount, "food list"); },
     [] {
         // Three foods are added to the base list after the one sentinel food from `begin`.
         for (int i = 0; i < 3; ++i)
             store().addFoodItem(exampleFood(i), "base");
     }},
    {"categories", [] { return Globals::gUserCategoriesF; }, [] { return store().readCategories(); },
     [] { return store().saveCategories(); }, categoryModel, [] { Globals::gSetCategories(); }},
    {"foodlogmonth", [] { return Globals::gUserMonthlyLog[5]; }, [] { return store().readFoodLogMonth(5); },
     [] { return store().saveFoodLogMonth(5); }, foodMonthModel,
     [] {
         // Here `1 + i * 9` gives days 1, 10, 19 and 28, alternating between morning and snack in
         // month 5.
         for (int i = 0; i < 4; ++i)
             store().addFoodLogItem(exampleFood(i), i % 2 ? "snack" : "morning", 1 + i * 9, 5);
     }},
    {"weightmonth", [] { return Globals::gUserMonthlyWtLog[5]; }, [] { return store().readWtLogMonth(5); },
     [] { return store().saveWtLogMonth(5); }, weightModel,
     [] {
         // This fills days 1, 4, up to 31 with 150 plus the day, so day 4's sentinel value of 77
         // becomes 154.
         for (int d = 1; d <= 31; d += 3)
             store().WtLog[5]->theDay[d] = 150 + d;
     }},
#ifdef KV_FUZZ_APP
    {"prefs", [] { return SpecialFolder::Preferences()->Child("kavora2010_Prefs"); }, [] { return App().readPrefs(); },
     [] { return App().writePrefs(); }, prefsModel,
     [] {
         Globals::gStartUser = "Ann";
         Globals::gUserQuoteStr = "Eat well\rtoday";
     }},
    {"userlist", [] { return Globals::gDataFolder->Child("userList"); }, [] { return App().readUserList(); },
     [] { return App().saveUserList(); }, userListModel,
     [] {
         // The names include non-ASCII bytes, which is why this entry sets `mayNotify`.
         Globals::gUserName = {"", "Ann", "Zo\xC3\xAB", "Caf\x8E"};
         Globals::gUserCount = 3;
     },
     true},   // users who would share a folder are left off, with a notice
#endif
};

// In memory where possible: every input is written, read, saved and synced.
// Where /dev/shm cannot be written (a chroot without it), the temporary folder.
QString& root()
{
    // Being static, the folder is made once per process and removed at exit. It is made in
    // /dev/shm when that works, and in the system temporary folder otherwise.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/kavora-fuzz-XXXXXX"));
        return shm->isValid() ? std::move(shm)
                              : std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kavora-fuzz-XXXXXX"));
    }();
    static QString path = dir->path();
    return path;
}

// A fresh store and fresh variables, with recognisable content that a refused
// read must leave as it was.
const Reader& begin(int reader)
{
    // The globals are reset before the store is pointed at the root, and only then is a fresh
    // `userData` made current. Each later line plants a sentinel, so that any change made by a
    // refused read shows in the model comparison.
    Globals::resetToFirstValues();
    pointStoreAt(root());
    SpecialFolder::SetPreferences(root());
    auto s = std::make_shared<userData>();
    s->init();
    Globals::gCurrentData = s;
    Globals::gSetCategories();
    Globals::gCategory[3] = "sentinel";
    s->addFoodItem(exampleFood(7), "base");
    s->addFoodLogItem(exampleFood(8), "evening", 12, 5);
    s->WtLog[5]->theDay[4] = 77;
    Globals::gUserQuoteStr = "sentinel";
    Globals::gUserName = {"", "Sentinel"};
    Globals::gUserCount = 1;
    // Clearing the messages here makes the message counts in `run` cover only this round.
    Seam::Record().messages.clear();
    return kReaders[reader];
}

void writeFile(const FolderItemPtr& file, const uint8_t* data, size_t size)
{
    // Anything short of writing the whole input aborts, since a partial file would test a
    // different input.
    QFile f(file->NativePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
}
}

int count() { return static_cast<int>(std::size(kReaders)); }
const char* name(int reader) { return kReaders[reader].name; }

// This is a linear search by exact name, and it returns -1 when nothing matches.
int index(const std::string& name)
{
    for (int i = 0; i < count(); ++i)
        if (name == kReaders[i].name)
            return i;
    return -1;
}

void run(int reader, const uint8_t* data, size_t size)
{
    const Reader& r = begin(reader);
    Seam::Recorder& rec = Seam::Record();
    // The snapshot holds the sentinel state from `begin`, taken before the input reaches disk.
    const std::string before = r.model();
    writeFile(r.file(), data, size);
    if (!r.read()) {
        if (rec.messages.size() != 1)
            fail(r.name, "a refused file gave " + std::to_string(rec.messages.size()) + " messages");
        if (r.model() != before)
            fail(r.name, "a refused file changed memory");
        return;
    }
    // Only a reader with `mayNotify` set may give one message on an accepted file. Any other
    // reader must give none.
    if (rec.messages.size() > (r.mayNotify ? 1u : 0u))
        fail(r.name, "an accepted file gave a message: " + rec.messages[0]);
    // This model is taken before saving, so the saved file must reproduce it exactly.
    const std::string read = r.model();
    if (!r.save())
        fail(r.name, "what was read cannot be saved: " + (rec.messages.empty() ? "" : rec.messages[0]));
    // The store is reset to its sentinels before reading back, so the comparison reflects only
    // what the saved file holds. `r` still refers to the same table entry.
    begin(reader);
    if (!r.read() || r.model() != read || !Seam::Record().messages.empty())
        fail(r.name, "a re-saved file reads back differently");
}

std::vector<std::string> seeds(int reader)
{
    std::vector<std::string> out;
    // The first pass saves the sentinel store from `begin` alone, and the second adds the example
    // content. A pass whose save fails adds no seed.
    for (bool example : {false, true}) {
        const Reader& r = begin(reader);
        if (example)
            r.fillExample();
        if (!r.save())
            continue;
        QFile f(r.file()->NativePath());
        if (f.open(QIODevice::ReadOnly))
            out.push_back(f.readAll().toStdString());
    }
    return out;
}


bool writeSeeds(int reader, const QString& dir)
{
    QDir().mkpath(dir);
    int n = 0;
    for (const std::string& seed : seeds(reader)) {
        // The seeds are numbered from 1 in the order that `seeds` returns them.
        QFile f(QStringLiteral("%1/seed%2").arg(dir).arg(++n));
        if (!f.open(QIODevice::WriteOnly) || f.write(seed.data(), static_cast<qint64>(seed.size())) < 0)
            return false;
    }
    // The result is false when no seed was produced, even if every write succeeded.
    return n > 0;
}

}
