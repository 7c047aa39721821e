// The preferences file and the user list file: exact bytes, round trips, and
// files that are refused whole.
#include "app_fixture.h"

#include "common/logfilefolderdata.h"

namespace {
// Each setting is written as a length byte followed by its text. "\x05" and "false" are split into
// two literals because 'f' is a hex digit, so a single literal would read "\x05f" as one escape.
const std::string T = "\x04true", F = "\x05" "false";

// Sets the five globals that the preferences file holds, in file order: start-up user, quote, then
// the random, personal and wisdom settings.
void setPrefs(const std::string& start, const std::string& quote, bool random, bool personal, bool wisdom)
{
    Globals::gStartUser = start;
    Globals::gUserQuoteStr = quote;
    Globals::gRandomWisdom = random;
    Globals::gPersonalWisdom = personal;
    Globals::gWisdom = wisdom;
}

// Slot 0 of gUserName is an empty placeholder; names start at slot 1, and gUserCount counts only
// those.
void setUsers(const std::vector<std::string>& names)
{
    Globals::gUserName.assign(1, std::string());
    Globals::gUserName.insert(Globals::gUserName.end(), names.begin(), names.end());
    Globals::gUserCount = static_cast<int32_t>(names.size());
}

// The names in slots 1 through gUserCount, leaving out the placeholder and anything past the
// count.
std::vector<std::string> users()
{
    return {Globals::gUserName.begin() + 1, Globals::gUserName.begin() + 1 + Globals::gUserCount};
}
}

using AppPrefs = AppFixture;

TEST_F(AppPrefs, WritesTheFiveTextsAndReadsThemBack)
{
    setPrefs("Ann", "", true, false, true);
    ASSERT_TRUE(App().writePrefs());
    // Here "Ann" with its length byte is 4 bytes, the empty quote is 1, and T, F, T add 5, 6 and
    // 5, making 21.
    EXPECT_EQ(bytes(prefsFile()), std::string("\x03" "Ann") + '\0' + T + F + T);   // the 21 bytes

    // A bigger old file leaves nothing behind.
    setPrefs("Bob", std::string(200, 'q'), false, false, false);
    ASSERT_TRUE(App().writePrefs());
    setPrefs("", "", false, false, false);
    ASSERT_TRUE(App().writePrefs());
    // The two zero bytes are the length bytes of the empty start-up user and the empty quote.
    EXPECT_EQ(bytes(prefsFile()), std::string(2, '\0') + F + F + F);

    // All three settings false read back false, and write back the same bytes.
    setPrefs("x", "y", true, true, true);
    // Every value given just above must be overwritten by what is read from the file.
    ASSERT_TRUE(App().readPrefs());
    EXPECT_EQ(Globals::gStartUser, "");
    EXPECT_EQ(Globals::gUserQuoteStr, "");
    EXPECT_FALSE(Globals::gRandomWisdom || Globals::gPersonalWisdom || Globals::gWisdom);
    // The scratch texts keep each setting's text as it was read, not its bool.
    EXPECT_EQ(App().scratchRandom(), "false");
    ASSERT_TRUE(App().writePrefs());
    EXPECT_EQ(bytes(prefsFile()), std::string(2, '\0') + F + F + F);

    // Texts come back byte for byte; only "true" counts as true.
    writeBytes(prefsFile(), pstr("Zo\xC3\xAB") + pstr("Eat \xA5 well\rtoday") + pstr("TRUE") + T + pstr("yes"));
    ASSERT_TRUE(App().readPrefs());
    EXPECT_EQ(Globals::gStartUser, "Zo\xC3\xAB");
    EXPECT_EQ(Globals::gUserQuoteStr, "Eat \xA5 well\rtoday");
    EXPECT_FALSE(Globals::gRandomWisdom);
    EXPECT_TRUE(Globals::gPersonalWisdom);
    EXPECT_FALSE(Globals::gWisdom);
    EXPECT_EQ(App().scratchRandom(), "TRUE");
    EXPECT_EQ(App().scratchPersonal(), "true");
    EXPECT_EQ(App().scratchWisdom(), "yes");

    // Bytes after the fifth text are ignored, as every other reader ignores them.
    writeBytes(prefsFile(), pstr("Ann") + pstr("q") + F + T + T + "tail");
    ASSERT_TRUE(App().readPrefs());
    EXPECT_EQ(Globals::gStartUser, "Ann");
    EXPECT_EQ(Globals::gUserQuoteStr, "q");
    EXPECT_TRUE(!Globals::gRandomWisdom && Globals::gPersonalWisdom && Globals::gWisdom);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(AppPrefs, MissingFileChangesNothingAndWritesNothing)
{
    // With no file, the read succeeds and leaves every global as it was.
    setPrefs("", "quote", true, false, true);
    EXPECT_TRUE(App().readPrefs());
    EXPECT_EQ(Globals::gUserQuoteStr, "quote");
    EXPECT_TRUE(Globals::gWisdom);
    EXPECT_FALSE(exists(prefsFile()));
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(AppPrefs, BadFilesAreRefusedWhole)
{
    // This is a valid file. Each case below breaks it in one way and must be refused without
    // touching the globals or the file.
    const std::string good = pstr("Ann") + pstr("q") + T + F + T;
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"truncated setting", good.substr(0, good.size() - 2)},
        {"four fields", pstr("Ann") + pstr("q") + T + F},
        {"length past the end", "\x09" "Ann"},
        {"start-up user climbing out", pstr("../x") + pstr("") + T + F + T},
        {"start-up user with a slash", pstr("a/b") + pstr("") + T + F + T},
        {"start-up user with a leading period", pstr(".hidden") + pstr("") + T + F + T},
        {"start-up user with a control character", pstr("a\tb") + pstr("") + T + F + T},
    };
    // Globals and messages are reset on every pass, so each case is checked on its own: exactly
    // one message naming the file, old values kept, bytes unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(prefsFile(), c.data);
        setPrefs("Keep", "mine", false, true, false);
        rec->messages.clear();
        EXPECT_FALSE(App().readPrefs());
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(prefsPath()), std::string::npos) << rec->messages[0];
        EXPECT_EQ(Globals::gStartUser, "Keep");
        EXPECT_EQ(Globals::gUserQuoteStr, "mine");
        EXPECT_FALSE(Globals::gRandomWisdom);
        EXPECT_TRUE(Globals::gPersonalWisdom);
        EXPECT_FALSE(Globals::gWisdom);
        EXPECT_EQ(bytes(prefsFile()), c.data);
    }
}

TEST_F(AppPrefs, FailedWriteNamesTheFileAndKeepsTheOldOne)
{
    setPrefs("Ann", "", true, false, true);
    ASSERT_TRUE(App().writePrefs());
    const std::string old = bytes(prefsFile());

    // 256 bytes is one more than a single length byte can hold, so the write must fail before it
    // replaces anything.
    setPrefs("Ann", std::string(256, 'q'), true, false, true);   // more than a length byte can say
    EXPECT_FALSE(App().writePrefs());
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_NE(rec->messages[0].find(prefsPath()), std::string::npos);
    EXPECT_EQ(bytes(prefsFile()), old);

    // A folder where the file should be: nothing can replace it.
    ASSERT_TRUE(QFile::remove(prefsFile()));
    // A directory now sits at the file's path, so the save cannot put a file there, and the
    // directory must survive.
    ASSERT_TRUE(QDir().mkdir(prefsFile()));
    rec->messages.clear();
    setPrefs("Ann", "", true, false, true);
    EXPECT_FALSE(App().writePrefs());
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_NE(rec->messages[0].find(prefsPath()), std::string::npos);
    EXPECT_TRUE(QFileInfo(prefsFile()).isDir());
}

using AppUserList = AppFixture;

TEST_F(AppUserList, WritesCountAndNamesAndReadsThemBack)
{
    makeDataFolder();
    setUsers({});
    ASSERT_TRUE(App().saveUserList());
    // The count is two bytes, high byte first, as the one-name list below shows. Reading the empty
    // list back shrinks gUserName to just the placeholder.
    EXPECT_EQ(bytes(userListFile()), std::string(2, '\0'));
    setUsers({"x"});
    ASSERT_TRUE(App().readUserList());
    EXPECT_EQ(Globals::gUserCount, 0);
    EXPECT_EQ(Globals::gUserName.size(), 1u);

    setUsers({"New User"});
    ASSERT_TRUE(App().saveUserList());
    // The count is 0 and 1, then length 8 and "New User", for 11 bytes. The length is given
    // explicitly because the leading NUL would end a plain C string.
    EXPECT_EQ(bytes(userListFile()), std::string("\x00\x01\x08" "New User", 11));

    // File order, duplicates kept; a shorter list leaves no trace of the longer one.
    setUsers({"Zo\xC3\xAB", "Bob", "Ann", "Bob"});
    ASSERT_TRUE(App().saveUserList());
    setUsers({"Ann", "Zed"});
    ASSERT_TRUE(App().saveUserList());
    // The file is truncated to the shorter list; no name from the four-name list remains.
    EXPECT_EQ(bytes(userListFile()), std::string("\x00\x02", 2) + pstr("Ann") + pstr("Zed"));
    setUsers({"Zo\xC3\xAB", "Bob", "Ann", "Bob"});
    ASSERT_TRUE(App().saveUserList());
    setUsers({});
    ASSERT_TRUE(App().readUserList());
    EXPECT_EQ(users(), (std::vector<std::string>{"Zo\xC3\xAB", "Bob", "Ann", "Bob"}));
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(AppUserList, MissingFileMakesTheListFromTheStartUpUser)
{
    makeDataFolder();
    // With no file and no start-up user, the read succeeds and writes nothing.
    EXPECT_TRUE(App().readUserList());   // no start-up user: nothing
    EXPECT_EQ(Globals::gUserCount, 0);
    EXPECT_FALSE(exists(userListFile()));

    Globals::gStartUser = "Ann";
    Globals::gWhichUser = "New User";
    // With a start-up user, the list becomes that one name, gWhichUser switches to it, and the
    // file is written.
    EXPECT_TRUE(App().readUserList());
    EXPECT_EQ(Globals::gWhichUser, "Ann");
    EXPECT_EQ(users(), std::vector<std::string>{"Ann"});
    EXPECT_EQ(bytes(userListFile()), std::string("\x00\x01\x03" "Ann", 6));
}

TEST_F(AppUserList, BadFilesAreRefusedWhole)
{
    makeDataFolder();
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"one byte", std::string(1, '\0')},
        {"fewer names than the count", std::string("\x00\x03", 2) + pstr("A") + pstr("B")},
        {"huge count", std::string("\x7F\xFF", 2) + pstr("A")},
        {"negative count", std::string("\xFF\xFF", 2)},
        {"bytes after the last name", std::string("\x00\x01", 2) + pstr("A") + "B"},
        {"name past the end", std::string("\x00\x01\x09", 3) + "Ann"},
        {"name climbing out", std::string("\x00\x02", 2) + pstr("A") + pstr("../x")},
        {"name with a slash", std::string("\x00\x01", 2) + pstr("a/b")},
        {"name \".\"", std::string("\x00\x01", 2) + pstr(".")},
        {"empty name", std::string("\x00\x01\x00", 3)},
        {"name with NUL", std::string("\x00\x01\x03" "a\0b", 6)},
        {"name of 249 bytes", std::string("\x00\x01", 2) + pstr(std::string(249, 'n'))},
    };
    // Each case starts with the same two names in memory; a refused file must leave them, and the
    // file's bytes, as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(userListFile(), c.data);
        setUsers({"Keep", "These"});
        rec->messages.clear();
        EXPECT_FALSE(App().readUserList());
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(userListFile().toStdString()), std::string::npos) << rec->messages[0];
        EXPECT_EQ(users(), (std::vector<std::string>{"Keep", "These"}));
        EXPECT_EQ(bytes(userListFile()), c.data);
    }
}

TEST_F(AppUserList, ListThatCannotBeWrittenKeepsTheOldFile)
{
    makeDataFolder();
    setUsers({"Ann"});
    ASSERT_TRUE(App().saveUserList());
    const std::string old = bytes(userListFile());
    // Two lists fail the save. One has a 256-byte name, too long for its length byte. The other
    // has 32768 names, one more than the 0x7FFF that the "huge count" case uses as its largest
    // count.
    for (const auto& names : {std::vector<std::string>{"Ann", std::string(256, 'n')},
                              std::vector<std::string>(32768, "Ann")}) {
        setUsers(names);
        rec->messages.clear();
        EXPECT_FALSE(App().saveUserList());
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(userListFile().toStdString()), std::string::npos);
        EXPECT_EQ(bytes(userListFile()), old);
    }
}

TEST_F(AppUserList, NoDataFolderIsReportedByBoth)
{
    // The data folder's path is set but the folder is never created, so both the save and the read
    // must fail and neither may create it.
    Globals::gDataFolder = FolderItem::FromPath(dataDir);   // never made
    setUsers({"Ann"});
    EXPECT_FALSE(App().saveUserList());
    EXPECT_FALSE(App().readUserList());
    // The failed save names its file, as every failed save does.
    ASSERT_EQ(rec->messages.size(), 2u);
    // An rfind at position 0 returning 0 means the message starts with this text.
    EXPECT_EQ(rec->messages[0].rfind("The file \"" + userListFile().toStdString() + "\" could not be saved", 0), 0u)
        << rec->messages[0];
    EXPECT_EQ(rec->messages[1], "No data folder/ error location= App method readUserList");
    EXPECT_EQ(users(), std::vector<std::string>{"Ann"});
    EXPECT_FALSE(exists(dataDir));
}

TEST(AppLogFileRecords, InitEmptiesTheListAndKeepsItsSize)
{
    // A fresh init leaves one record with a file object and month 0.
    logFileFolderData list;
    list.init();
    ASSERT_EQ(list.LogFiles.size(), 1u);
    ASSERT_TRUE(list.LogFiles[0] && list.LogFiles[0]->theFile);
    EXPECT_EQ(list.LogFiles[0]->theMonth, 0);

    // Adding three records gives four; init must reset the count to 0 while keeping all four
    // records.
    for (int i = 1; i <= 3; ++i)
        list.LogFiles.push_back(std::make_shared<logFileData>());
    list.logFileCount = 3;
    list.init();
    EXPECT_EQ(list.logFileCount, 0);
    EXPECT_EQ(list.LogFiles.size(), 4u);
    EXPECT_EQ(list.LogFiles[0]->theYear, 0);
}
