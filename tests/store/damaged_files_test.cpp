// Every format against damaged files, links and failed saves. Every reader
// against every truncation of a good file and against random bytes: a refused
// file gets one message and leaves memory as it was; nothing crashes. Every
// writer into a read-only folder: one message, the old file and the flag kept.
#include <functional>
#include <random>
#include <QRegularExpression>
#include "common/categories.h"
#include "save_blockers.h"
#include "store_fixture.h"

namespace {

struct Format {
    const char* name;
    std::function<FolderItemPtr()> file;
    std::function<void(userData&)> fillGood;     // content worth saving
    std::function<bool(userData&)> save;
    std::function<bool(userData&)> read;
    std::function<void(userData&)> setSentinel;  // memory a refused read must keep
    std::function<bool(userData&)> sentinelKept;
};

class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<Format> {};

TEST_P(DamagedFileTest, TruncatedOrGarbageIsRefusedWithoutChange)
{
    const Format& f = GetParam();
    f.fillGood(*store);
    ASSERT_TRUE(f.save(*store));
    const std::string good = readBytes(f.file());
    ASSERT_GT(good.size(), 2u);

    auto tryRead = [&](const std::string& data, bool mustFail) {
        store->init();
        f.setSentinel(*store);
        rec->messages.clear();
        writeBytes(f.file(), data);
        const bool read = f.read(*store);
        if (mustFail) {
            EXPECT_FALSE(read);
        }
        if (!read) {
            EXPECT_EQ(rec->messages.size(), 1u);
            EXPECT_TRUE(f.sentinelKept(*store));
        }
    };
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE("cut to " + std::to_string(n) + " bytes");
        tryRead(good.substr(0, n), true);
    }
    std::mt19937 random(20100315);
    for (int i = 0; i < 200; ++i) {
        std::string data(random() % 700, '\0');
        for (char& c : data)
            c = static_cast<char>(random() % (i % 2 ? 4 : 256));   // small values give plausible counts
        tryRead(data, false);
    }
}

foodItemPtr kept()
{
    static foodItemPtr item = TestSupport::Food("kept");
    return item;
}

void fillFoods(userData& s, const std::string& key)
{
    for (const char* name : {"Oatmeal", "", "Caf\xe9 au lait"}) {
        const foodItemPtr item = TestSupport::Food(name).measure("cup").size(0, 0, "1/2");
        if (key.empty())
            s.addFoodLogItem(item, name[0] ? "evening" : "morning", 30, 5);
        else
            s.addFoodItem(item, key);
    }
}

const Format kFormats[] = {
    Format{"foodList", [] { return Globals::gUserBaseF; }, [](userData& s) { fillFoods(s, "base"); },
           [](userData& s) { return s.saveDB("base"); }, [](userData& s) { return s.readDB("base"); },
           [](userData& s) { s.addFoodItem(kept(), "base"); },
           [](userData& s) { return s.baseCount == 1 && s.userBase.size() == 2 && s.userBase[1] == kept(); }},
    Format{"categories", [] { return Globals::gUserCategoriesF; }, [](userData&) { Globals::gSetCategories(); },
           [](userData& s) { return s.saveCategories(); }, [](userData& s) { return s.readCategories(); },
           [](userData&) {
               Globals::gSetCategories();
               Globals::gCategory[4] = "kept";
           },
           [](userData&) {
               return Globals::gCategoryCount == 25 && Globals::gCategory.size() == 26 &&
                      Globals::gCatOrder.size() == 26 && Globals::gCategory[4] == "kept";
           }},
    Format{"foodLogMonth", [] { return Globals::gUserMonthlyLog[5]; }, [](userData& s) { fillFoods(s, ""); },
           [](userData& s) { return s.saveFoodLogMonth(5); }, [](userData& s) { return s.readFoodLogMonth(5); },
           [](userData& s) {
               // Put in memory alone: an add would read the file first.
               foodLogDay& day = *s.foodLog[5]->theDay[31];
               day.snack.push_back(kept());
               day.snackCount = 1;
           },
           [](userData& s) {
               const auto& day = *s.foodLog[5]->theDay[31];
               return day.snackCount == 1 && day.snack[1] == kept() && s.foodLog[5]->theDay[30]->eveningCount == 0;
           }},
    Format{"weightMonth", [] { return Globals::gUserMonthlyWtLog[5]; },
           [](userData& s) { s.WtLog[5]->theDay[9] = 160; }, [](userData& s) { return s.saveWtLogMonth(5); },
           [](userData& s) { return s.readWtLogMonth(5); }, [](userData& s) { s.WtLog[5]->theDay[5] = 77; },
           [](userData& s) { return s.WtLog[5]->theDay[5] == 77 && s.WtLog[5]->theDay[9] == 0; }},
};

std::string formatName(const ::testing::TestParamInfo<Format>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedFileTest, ::testing::ValuesIn(kFormats), formatName);

// A refused file stays as it was until the next save, which keeps it aside
// under the name the read's message gave: "<name>.damaged", or, where an
// earlier damaged copy has that name, "<name>.damaged2", never replacing the
// copy an earlier message said was kept. Where something takes the name
// before the save, nothing is saved.
TEST_P(DamagedFileTest, FirstSaveKeepsTheRefusedFileAside)
{
    const Format& f = GetParam();
    const auto file = f.file();
    const QString older = path(file) + ".damaged", aside = path(file) + ".damaged2";
    const auto olderFile = FolderItem::FromPath(older), asideFile = FolderItem::FromPath(aside);
    f.fillGood(*store);
    ASSERT_TRUE(f.save(*store));
    const std::string good = readBytes(file);
    const std::string damaged = good.substr(0, good.size() - 1);
    writeBytes(file, damaged);
    writeBytes(olderFile, "older copy");

    store->init();
    EXPECT_FALSE(f.read(*store));
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_NE(rec->messages[0].find("\rWhen the data is next saved, the damaged file will be kept as \"" +
                                    file->Name() + ".damaged2\"."),
              std::string::npos)
        << rec->messages[0];
    rec->messages.clear();
    EXPECT_EQ(readBytes(file), damaged);
    EXPECT_FALSE(QFileInfo::exists(aside));

    // The name is taken before the save (a folder there): nothing is saved.
    ASSERT_TRUE(QDir().mkdir(aside));
    store->dataHasChanged = true;
    EXPECT_FALSE(f.save(*store));
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rec->messages[0], "The file \"" + path(file).toStdString() +
                                    "\" could not be saved: the damaged file could not be kept as \"" + file->Name() +
                                    ".damaged2\": a folder has its name.\rThe file on disk was left as it was.");
    rec->messages.clear();
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_EQ(readBytes(file), damaged);
    ASSERT_TRUE(QDir().rmdir(aside));

    f.fillGood(*store);
    ASSERT_TRUE(f.save(*store));
    EXPECT_EQ(readBytes(asideFile), damaged);
    EXPECT_EQ(readBytes(olderFile), "older copy") << "the copy kept earlier stays";
    EXPECT_EQ(readBytes(file), good);
    EXPECT_TRUE(f.read(*store));
    EXPECT_TRUE(rec->messages.empty());

    // Later saves leave the copies alone.
    writeBytes(asideFile, "kept");
    ASSERT_TRUE(f.save(*store));
    EXPECT_EQ(readBytes(asideFile), "kept");
    EXPECT_EQ(readBytes(olderFile), "older copy");
}

// In a folder marked append-only the damaged file still gets its second name
// (a new name is all such a folder takes; where an older copy has the first,
// the next), and the save is then refused at its rename: the message says why
// and names the file the save could not remove, the only file left beside the
// copy kept.
TEST_P(DamagedFileTest, InAnAppendOnlyFolderTheMessageSaysWhatWasLeft)
{
    const Format& f = GetParam();
    const auto file = f.file();
    const QString first = path(file) + ".damaged";
    f.fillGood(*store);
    ASSERT_TRUE(f.save(*store));
    const std::string good = readBytes(file);
    const std::string damaged = good.substr(0, good.size() - 1);
    for (const bool olderCopy : {false, true}) {
        SCOPED_TRACE(olderCopy ? "an older copy has the name" : "nothing has the name");
        const QString aside = olderCopy ? first + "2" : first;
        writeBytes(file, damaged);
        QFile::remove(first);
        QFile::remove(first + "2");
        if (olderCopy)
            writeBytes(FolderItem::FromPath(first), "older copy");
        store->init();
        EXPECT_FALSE(f.read(*store));
        rec->messages.clear();
        f.fillGood(*store);
        QStringList left;
        {
            SaveBlocker blocker(SaveBlock::AppendOnlyFolder, path(file), nullptr, 0);
            const std::string why = blocker.apply();
            if (!why.empty())
                GTEST_SKIP() << why;
            left = blocker.entriesLeftBy([&] { EXPECT_FALSE(f.save(*store)); });
        }
        const QString folder = QFileInfo(path(file)).absolutePath() + "/";
        ASSERT_EQ(rec->messages.size(), 1u);
        const std::string& message = rec->messages[0];
        EXPECT_EQ(readBytes(FolderItem::FromPath(aside)), damaged) << "kept under its second name";
        if (olderCopy) {
            EXPECT_EQ(readBytes(FolderItem::FromPath(first)), "older copy");
        }
        left.removeOne(QFileInfo(aside).fileName());
        ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
        EXPECT_NE(message.find(": its folder is marked append-only, so no file in it can be replaced (Operation "
                               "not permitted), and its new copy \"" +
                               (folder + left[0]).toStdString() + "\" could not be removed"),
                  std::string::npos)
            << message;
        EXPECT_EQ(readBytes(file), damaged);
        for (const QString& name : left)
            QFile::remove(folder + name);
        rec->messages.clear();
    }
    QFile::remove(first);
    QFile::remove(first + "2");
}

// A link in a data file's place is neither followed to read nor written through.
TEST_P(DamagedFileTest, LinkInTheFilesPlaceIsNotFollowed)
{
    const Format& f = GetParam();
    f.fillGood(*store);
    ASSERT_TRUE(f.save(*store));
    const std::string good = readBytes(f.file());
    QTemporaryDir outside;
    const QString target = outside.path() + "/target";
    ASSERT_TRUE(QFile::rename(path(f.file()), target));
    ASSERT_TRUE(QFile::link(target, path(f.file())));

    store->init();
    f.setSentinel(*store);
    EXPECT_FALSE(f.read(*store));
    ASSERT_FALSE(rec->messages.empty());
    EXPECT_NE(rec->messages[0].find("could not be read: it is a link, and links are never followed."),
              std::string::npos) << rec->messages[0];
    expectOneMessageNaming(f.file());
    EXPECT_TRUE(f.sentinelKept(*store));

    store->dataHasChanged = true;
    EXPECT_FALSE(f.save(*store));
    expectOneMessageNaming(f.file());
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_TRUE(QFileInfo(path(f.file())).isSymLink());
    QFile outsideFile(target);
    ASSERT_TRUE(outsideFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(outsideFile.readAll().toStdString(), good);
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"target"});
}

// The root-proof cases (a folder in the file's place) are with each format;
// this one needs a user whom the permissions bind (as root, the save runs with
// root's overrides of permissions set aside).
class ReadOnlyFolderTest : public DamagedFileTest {};

TEST_P(ReadOnlyFolderTest, SaveKeepsTheOldFileAndTheFlag)
{
    const Format& f = GetParam();
    f.fillGood(*store);
    ASSERT_TRUE(f.save(*store));
    const std::string old = readBytes(f.file());
    const QString folder = QFileInfo(path(f.file())).absolutePath();
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    f.setSentinel(*store);
    store->dataHasChanged = true;
    SaveBlocker readOnly(SaveBlock::ReadOnlyFolder, path(f.file()), nullptr, 0);
    const std::string why = readOnly.apply();
    if (!why.empty())
        GTEST_SKIP() << why;
    const bool saved = f.save(*store);
    readOnly.lift();

    EXPECT_FALSE(saved);
    expectOneMessageNaming(f.file());
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_EQ(readBytes(f.file()), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadOnlyFolderTest, ::testing::ValuesIn(kFormats), formatName);

}
