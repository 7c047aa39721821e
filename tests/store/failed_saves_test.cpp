// Every saver of the data store against every real cause of a failed save: the
// old file is kept byte for byte, the unsaved-changes flag stays set, exactly one
// message names the file, nothing else appears in the folder, and the save works
// once the cause is gone. Then FIFOs, huge files, links and hostile names in
// place of data files and folders.
#include <functional>
#include <memory>
#include <optional>
#include <QRegularExpression>
#include "common/categories.h"
#include "save_blockers.h"
#include "store/storefile.h"
#include "store/userswitch.h"
#include "seam_recorder.h"
#include "store_fixture.h"
#include <sys/stat.h>

namespace {

struct Saver {
    const char* name;
    std::function<FolderItemPtr()> file;
    std::function<void(userData&, int)> fill;   // the round's content; each round differs
    std::function<bool(userData&)> save;
    std::function<bool(userData&)> read;
};

void addFoods(userData& s, const std::string& key, int round)
{
    // Long texts: the file must be larger than the space a nearly full disk leaves.
    for (int i = 0; i < 60; ++i) {
        auto item = std::make_shared<foodItem>();
        item->init();
        item->name = std::string(150, static_cast<char>('a' + round)) + std::to_string(i);
        item->measureTyp = "cup";
        item->kiloCalories = 100 + i;
        if (key.empty())
            s.addFoodLogItem(item, i % 2 ? "evening" : "morning", 1 + i % 28, 5);
        else if (s.knowList(key))   // read first, as a food added is
            s.addFoodItem(item, key);
    }
}

const Saver kSavers[] = {
    {"baseList", [] { return Globals::gUserBaseF; }, [](userData& s, int r) { addFoods(s, "base", r); },
     [](userData& s) { return s.saveDB("base"); }, [](userData& s) { return s.readDB("base"); }},
    {"favoritesList", [] { return Globals::gUserFavoritesF; }, [](userData& s, int r) { addFoods(s, "favorites", r); },
     [](userData& s) { return s.saveDB("favorites"); }, [](userData& s) { return s.readDB("favorites"); }},
    {"categoryNames", [] { return Globals::gUserCategoriesF; },
     [](userData& s, int r) {
         s.knowCategories();   // read first, as a category changed is
         Globals::gSetCategories();
         for (int i = 0; i < Globals::gCategoryCount; ++i)
             Globals::gCategory[i] = std::string(200 + r, 'c') + std::to_string(i);
     },
     [](userData& s) { return s.saveCategories(); }, [](userData& s) { return s.readCategories(); }},
    {"foodLogMonth", [] { return Globals::gUserMonthlyLog[5]; }, [](userData& s, int r) { addFoods(s, "", r); },
     [](userData& s) { return s.saveFoodLogMonth(5); }, [](userData& s) { return s.readFoodLogMonth(5); }},
    {"weightMonth", [] { return Globals::gUserMonthlyWtLog[5]; },
     [](userData& s, int r) {
         s.knowWeightMonth(5);   // read first, as a weight entered is
         for (int d = 1; d <= 31; ++d)
             s.WtLog[5]->theDay[d] = 150 + r;
     },
     [](userData& s) { return s.saveWtLogMonth(5); }, [](userData& s) { return s.readWtLogMonth(5); }},
};

void PrintTo(const Saver& s, std::ostream* os) { *os << s.name; }

using Case = std::tuple<Saver, SaveBlock>;

// Why the save failed, as its message says it: what is at fault and the
// system's reason. "could not be created" is said only of a file that was not
// there. Without root the disk cases are a file-size limit.
std::string reasonFor(SaveBlock block)
{
    const bool smallDisk = ::geteuid() == 0;
    switch (block) {
    case SaveBlock::ReadOnlyFolder: return ": its new copy could not be made in its folder (Permission denied).";
    case SaveBlock::ImmutableFolder: return ": its new copy could not be made in its folder (Operation not permitted).";
    case SaveBlock::MissingFolder: return ": it could not be created (No such file or directory).";
    case SaveBlock::FolderInPlace: return ": a folder has its name.";
    case SaveBlock::FullDisk:
    case SaveBlock::NearlyFullDisk:
        return smallDisk ? ": it could not be written (No space left on device)."
                         : ": it could not be written (File too large).";
    case SaveBlock::FailedClose: return ": it could not be completed (Input/output error).";
    case SaveBlock::AppendOnlyFile: return ": it is marked append-only, so it cannot be replaced (Operation not permitted).";
    case SaveBlock::AppendOnlyFolder: break;   // its message names the file it leaves: see its own test
    }
    return "?";
}

class FailedSaveTest : public StoreTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        // The disk cases put the whole data folder on a small disk of its own.
        if (isDiskBlock(std::get<1>(GetParam())))
            disk = std::make_unique<SmallDisk>(tmp.root());
        StoreTest::SetUp();
    }
    void TearDown() override
    {
        StoreTest::TearDown();
        disk.reset();
    }
    std::unique_ptr<SmallDisk> disk;
};

TEST_P(FailedSaveTest, KeepsTheOldFileTheFlagAndTheFolder)
{
    const auto& [saver, block] = GetParam();
    const auto file = saver.file();
    saver.fill(*store, 0);
    ASSERT_TRUE(saver.save(*store));
    const std::string old = readBytes(file);

    // The size of the new file, then the old file back in place, read, and
    // the same change made again: a save writes only over the file it read.
    saver.fill(*store, 1);
    ASSERT_TRUE(saver.save(*store));
    const std::string fresh = readBytes(file);
    ASSERT_NE(fresh, old);
    writeBytes(file, old);
    ASSERT_TRUE(saver.read(*store));
    saver.fill(*store, 1);
    store->dataHasChanged = true;

    {
        SaveBlocker blocker(block, path(file), disk.get(), static_cast<qint64>(fresh.size()));
        const std::string why = blocker.apply();
        if (!why.empty())
            GTEST_SKIP() << saveBlockName(block) << ": " << why;
        const QStringList before = blocker.entries();
        const bool saved = saver.save(*store);
        const QStringList after = blocker.entries();
        blocker.lift();

        EXPECT_FALSE(saved);
        ASSERT_EQ(rec->messages.size(), 1u);
        // A folder the person's rights keep them out of is named, with the
        // command that lets them in again.
        const std::string folder = QFileInfo(path(file)).absolutePath().toStdString();
        EXPECT_EQ(rec->messages[0], "The file \"" + path(file).toStdString() + "\" could not be saved" +
                                        reasonFor(block) + wayThroughAfter(block, folder) +
                                        "\rThe file on disk was left as it was.");
        expectOneMessageNaming(file);
        EXPECT_TRUE(store->dataHasChanged);
        EXPECT_EQ(after, before);
    }
    if (block == SaveBlock::FolderInPlace)
        EXPECT_EQ(readBytes(file), "<missing>");
    else
        EXPECT_TRUE(readBytes(file) == old) << "the old file was not kept: " << readBytes(file).size() << " bytes";

    // The cause gone, the same data saves and reads back.
    ASSERT_TRUE(saver.save(*store));
    EXPECT_TRUE(readBytes(file) == fresh);
    EXPECT_TRUE(saver.read(*store));
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_EQ(QDir(QFileInfo(path(file)).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(".").size(), 0)
        << "a temporary file was left behind";
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + saveBlockName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Savers, FailedSaveTest,
                         ::testing::Combine(::testing::ValuesIn(kSavers), ::testing::ValuesIn(kAllSaveBlocks)),
                         caseName);
// Refused only at the last step, the rename.
INSTANTIATE_TEST_SUITE_P(SaversRefusedAtTheRename, FailedSaveTest,
                         ::testing::Combine(::testing::ValuesIn(kSavers), ::testing::Values(SaveBlock::AppendOnlyFile)),
                         caseName);

class LeftBehindTest : public StoreTest, public ::testing::WithParamInterface<Saver> {};

// A folder marked append-only takes a new file but lets none go: the save is
// refused at its rename, and its new copy cannot be removed. The one message
// says both and names that copy, the only thing left; the old file and the
// flag stay. Once the mark is lifted, the next save clears it.
TEST_P(LeftBehindTest, AnAppendOnlyFolderKeepsTheNewCopyAndTheMessageNamesIt)
{
    const Saver& saver = GetParam();
    const auto file = saver.file();
    saver.fill(*store, 0);
    ASSERT_TRUE(saver.save(*store));
    const std::string old = readBytes(file);
    saver.fill(*store, 1);
    store->dataHasChanged = true;
    const QString folder = QFileInfo(path(file)).absolutePath();
    QStringList left;
    {
        SaveBlocker blocker(SaveBlock::AppendOnlyFolder, path(file), nullptr, 0);
        const std::string why = blocker.apply();
        if (!why.empty())
            GTEST_SKIP() << why;
        left = blocker.entriesLeftBy([&] { EXPECT_FALSE(saver.save(*store)); });
    }
    ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
    const QString name = QFileInfo(path(file)).fileName();
    EXPECT_TRUE(QRegularExpression("^\\." + QRegularExpression::escape(name) + "\\.[A-Za-z]{6}\\.kavora-save$")
                    .match(left[0])
                    .hasMatch())
        << left[0].toStdString();
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rec->messages[0], "The file \"" + path(file).toStdString() +
                                    "\" could not be saved: its folder is marked append-only, so no file in it can be "
                                    "replaced (Operation not permitted), and its new copy \"" +
                                    (folder + "/" + left[0]).toStdString() +
                                    "\" could not be removed (Operation not permitted).\rThe file on disk was left "
                                    "as it was.");
    EXPECT_TRUE(readBytes(file) == old);
    EXPECT_TRUE(store->dataHasChanged);

    rec->messages.clear();
    ASSERT_TRUE(saver.save(*store));
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + left[0])) << "the next good save clears what was left";
    EXPECT_TRUE(rec->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Savers, LeftBehindTest, ::testing::ValuesIn(kSavers),
                         [](const ::testing::TestParamInfo<Saver>& info) { return std::string(info.param.name); });

}

namespace {

std::string messageOf(Seam::Recorder* rec)
{
    return rec->messages.size() == 1 ? rec->messages[0] : std::to_string(rec->messages.size()) + " messages";
}

class HostileFileTest : public StoreTest, public ::testing::WithParamInterface<Saver> {};

// A FIFO in a data file's place would block the reader for ever; a sparse file
// of 100 GiB would be read into memory. Both are refused at once with one
// message (the huge one as larger than any file of its kind can be). A save
// never writes over the FIFO, where the file was missing: it is said, once
// more, and the save goes on once it is gone. The next save replaces the
// huge one, kept aside.
TEST_P(HostileFileTest, FifoAndHugeFileAreRefusedWithoutBlocking)
{
    const Saver& saver = GetParam();
    const auto file = saver.file();
    const QByteArray native = QFile::encodeName(path(file));
    saver.fill(*store, 0);

    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    EXPECT_FALSE(saver.read(*store));
    const std::string fifoMessage = messageOf(rec);
    EXPECT_NE(fifoMessage.find(path(file).toStdString()), std::string::npos) << fifoMessage;
    rec->messages.clear();
    PersonsAction::Begin();
    EXPECT_FALSE(saver.save(*store));
    expectOneMessageNaming(file);
    struct stat st {};
    ASSERT_EQ(::lstat(native.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::unlink(native.constData()), 0);
    ASSERT_TRUE(saver.save(*store));
    EXPECT_TRUE(QFileInfo(path(file)).isFile());

    ASSERT_EQ(::truncate(native.constData(), qint64{100} << 30), 0);
    EXPECT_FALSE(saver.read(*store));
    const std::string hugeMessage = messageOf(rec);
    EXPECT_NE(hugeMessage.find("\" could not be read: it is larger than any "), std::string::npos) << hugeMessage;
    rec->messages.clear();
    ASSERT_TRUE(saver.save(*store));
    EXPECT_EQ(QFileInfo(path(file) + ".damaged").size(), qint64{100} << 30);
    EXPECT_TRUE(saver.read(*store));
    EXPECT_TRUE(rec->messages.empty());
}

// A kill during a save leaves its temporary file (".<name>.XXXXXX.kavora-save",
// six letters); the next good save of that file removes it and nothing else:
// not a near miss, not a link or a folder of that name, and no file of the
// person's own, whatever its name.
TEST_P(HostileFileTest, GoodSaveRemovesOnlyItsOwnLeftovers)
{
    const Saver& saver = GetParam();
    const auto file = saver.file();
    const QString p = path(file);
    const QString dir = QFileInfo(p).absolutePath() + "/";
    const QString name = QFileInfo(p).fileName();
    QTemporaryDir outside;
    const QString target = outside.path() + "/keep";
    writeBytes(FolderItem::FromPath(target), "outside");
    const QStringList ours = {"." + name + ".IsuNdZ.kavora-save", "." + name + ".abcdef.kavora-save"};
    const QStringList kept = {
        name + ".damaged", name + ".IsuNdZ", name + ".abcdef", name + ".backup",   // the person's, or an old form
        "." + name + ".Abc12.kavora-save", "." + name + ".Abc1d3.kavora-save", "." + name + ".AbcdeF.kavora-sav",
        "." + name + ".AbcdeF.kavora-save~", "." + name + "X.QwErTy.kavora-save", name + ".QwErTy.kavora-save",
        ".X" + name + ".QwErTy.kavora-save"};
    for (const QString& n : kept + ours)
        writeBytes(FolderItem::FromPath(dir + n), "left " + n.toStdString());
    ASSERT_TRUE(QFile::link(target, dir + "." + name + ".LnKaBc.kavora-save"));
    ASSERT_TRUE(QDir().mkdir(dir + "." + name + ".FoLdEr.kavora-save"));

    saver.fill(*store, 0);
    ASSERT_TRUE(saver.save(*store));
    for (const QString& n : ours)
        EXPECT_FALSE(QFileInfo::exists(dir + n)) << n.toStdString();
    for (const QString& n : kept)
        EXPECT_EQ(readBytes(FolderItem::FromPath(dir + n)), "left " + n.toStdString()) << n.toStdString();
    EXPECT_TRUE(QFileInfo(dir + "." + name + ".LnKaBc.kavora-save").isSymLink());
    EXPECT_TRUE(QFileInfo(dir + "." + name + ".FoLdEr.kavora-save").isDir());
    EXPECT_EQ(readBytes(FolderItem::FromPath(target)), "outside");
}

INSTANTIATE_TEST_SUITE_P(Savers, HostileFileTest, ::testing::ValuesIn(kSavers),
                         [](const ::testing::TestParamInfo<Saver>& info) { return std::string(info.param.name); });

using HostileFolderTest = StoreTest;

// A link named like a year in the user folder is never entered: the months
// would be written wherever it leads.
TEST_F(HostileFolderTest, YearChangeNeverFollowsALink)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), path(Globals::gUserFolder) + "/2011"));
    using Change = void (userData::*)(int32_t);
    using Save = bool (userData::*)(int32_t);
    const std::pair<Change, Save> logs[] = {{&userData::changeYear, &userData::saveFoodLogMonth},
                                            {&userData::changeWeightYear, &userData::saveWtLogMonth}};
    for (const auto& [change, save] : logs) {
        PersonsAction::Begin();   // each log's switch is an action of its own
        (store.get()->*change)(2011);
        EXPECT_EQ(messageOf(rec).find("The folder \"" + path(Globals::gUserFolder).toStdString() + "/2011\""), 0u)
            << messageOf(rec);
        rec->messages.clear();
        store->addFoodLogItem(food("x"), "snack", 3, 3);
        store->WtLog[3]->theDay[3] = 150;
        EXPECT_FALSE((store.get()->*save)(3));
        rec->messages.clear();
    }
    EXPECT_TRUE(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Names from a file or typed in: each is refused, or names a folder inside the
// data folder. Nothing appears anywhere else.
TEST_F(HostileFolderTest, UserNamesNeverReachOutsideTheDataFolder)
{
    const QString data = path(Globals::gDataFolder);
    const QStringList outside = QDir(tmp.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    struct Name {
        std::string name;
        bool accepted;
    };
    const Name names[] = {
        {"../x", false}, {"a/b", false}, {".", false}, {"..", false}, {".hidden", false}, {"", false},
        {std::string(300, 'n'), false}, {"tab\there", false}, {"new\nline", false}, {std::string("nul\0x", 5), false},
        {"\xC2\x85" "c1", false},                  // a C1 control in UTF-8
        {"Caf\x8E", true},                         // Mac Roman
        {"bad\xFF\xFEutf8", true},                 // not UTF-8: read as Mac Roman
        {std::string(248, 'm'), true},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.name);
        rec->messages.clear();
        EXPECT_EQ(UserSwitch::loadUser(n.name), n.accepted);
        if (n.accepted)
            EXPECT_EQ(QFileInfo(path(Globals::gUserFolder)).absolutePath(), data);
        else
            EXPECT_EQ(rec->messages.size(), 1u);
    }
    EXPECT_EQ(QDir(tmp.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), outside);
}

using WriterTest = StoreTest;

// A save that cannot go on always says why and never reaches for a stream it
// does not have: not where it could not begin (a folder in the file's place),
// nor at a second commit after the first one ended it, saved or refused.
TEST_F(WriterTest, EveryCommitThatDoesNotSaveSaysWhy)
{
    const FolderItemPtr file = Globals::gUserFolder->Child("someFile");
    const std::string message = "The file \"" + path(file).toStdString() + "\" could not be saved: ";
    const std::string kept = ".\rThe file on disk was left as it was.";
    {
        StoreFile::Writer w(*file);
        w.writeShort(7);
        EXPECT_TRUE(w.commit());
        w.writeShort(8);
        EXPECT_FALSE(w.commit());
        EXPECT_EQ(readBytes(file), std::string("\x00\x07", 2));
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_EQ(rec->messages[0], message + "its save had already ended" + kept);
    }
    rec->messages.clear();
    blockSaves(file);
    {
        StoreFile::Writer w(*file);
        w.writeShort(7);
        EXPECT_FALSE(w.commit());
        EXPECT_FALSE(w.commit());
        EXPECT_EQ(rec->messages, (std::vector<std::string>{message + "a folder has its name" + kept,
                                                           message + "its save had already ended" + kept}));
    }
    ASSERT_TRUE(QDir().rmdir(path(file)));
}

}
