#pragma once
// The current user's data store: the base and favorites food lists, one year of
// the food log and of the weight log, and the single unsaved-changes flag. Only
// the store reads and writes the user's data files; the file objects it uses are
// the Globals folder and file variables.
//
// Saves replace a file only once the new one is complete; a failed save shows a
// message naming the file and changes nothing else (the flag included). Readers
// parse a whole file before they change memory; a bad file gets a message and
// leaves memory as it was. Both give true when they did their work (a reader also
// when there was no file to read) and false when they showed a failure or, given
// an unknown list key or an index outside the list, did nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "common/categories.h"
#include "common/records.h"
#include "platform/core/folderitem.h"
#include "store/knownfile.h"
#include "store/logmonths.h"

class userData {
public:
    // Lists: entries 1..count hold the foods, entry 0 is the shared placeholder
    // (StoreFile::placeholder); after every operation a list's upper bound equals
    // its count.
    std::vector<foodItemPtr> userFavorites = std::vector<foodItemPtr>(1);
    std::vector<foodItemPtr> userBase = std::vector<foodItemPtr>(1);
    int32_t baseCount = 0;
    int32_t favoriteCount = 0;
    std::vector<foodLogMnthPtr> foodLog = std::vector<foodLogMnthPtr>(13);   // months 0..12
    bool dataHasChanged = false;
    std::vector<WtLogMnthPtr> WtLog = std::vector<WtLogMnthPtr>(13);         // months 0..12

    userData();
    virtual ~userData() = default;

    // Food lists ("base" or "favorites"). add keeps the very object; the caller saves.
    virtual void addFoodItem(const foodItemPtr& item, const std::string& whichDB);
    // addFoodItem, then the save of that list (changeList).
    bool addAndSave(const foodItemPtr& item, const std::string& whichDB);
    // Removes entry index (1..count) and saves that list; the result is the save's.
    virtual bool deleteFoodItem(int32_t index, const std::string& whichDB);
    // Removes the entries at these positions (each 1..count) and saves the list
    // once. False, with nothing removed, for a position outside the list.
    bool deleteFoodItems(std::vector<int32_t> indices, const std::string& whichDB);
    // Runs `edit` on the list, then saves it. The list is known first
    // (knowList): nothing is run where it is not. When the edit gives false or
    // the save fails, the list goes back to what it was: memory keeps what the
    // file holds, and the save's message named the file; where the save found
    // the file holding other than was read, that is read again (the change to
    // be made again). True when saved.
    bool changeList(const std::string& whichDB, const std::function<bool()>& edit);
    // How each list stands against its file ("base" or "favorites"; NotRead
    // for another key), and why one NotRead is so (empty otherwise): a list
    // not read is shown as not read, never as an empty list.
    FileRead listRead(const std::string& whichDB) const;
    const std::string& listUnread(const std::string& whichDB) const;
    // Before a list is changed: a list not read is read again (one whose file
    // is missing is then saved as memory holds it), one known is compared
    // with what its file holds now, and one kept aside as damaged is made
    // sure of (see KnownFile::know). True where the change may go on; false
    // after one message that names the file, why, and the way on.
    bool knowList(const std::string& whichDB);
    // Empty lists, every month of both logs empty, flag clear.
    virtual void init();
    // Saves the list as memory holds it, only over a file known (see
    // KnownFile::save: a list not read is refused unless its file is
    // missing); one that holds other than was read is read again.
    virtual bool saveDB(const std::string& whichDB);
    // The user's list file, or the default list when the user has none yet
    // (its file not there; never one that could not be read). How the read
    // ended is the list's state (listRead).
    virtual bool readDB(const std::string& whichDB);
    virtual foodItemPtr copyItem(const foodItemPtr& item);

    // Day edits (months 1..12, days 1..31; calls outside the tables are ignored).
    // A month not read is read first (knowFoodMonth): false, with nothing
    // changed, where it still cannot be.
    virtual bool addFoodLogItem(const foodItemPtr& item, const std::string& meal, int32_t day, int32_t month);
    virtual bool deleteFoodLogItem(int32_t index, const std::string& meal, int32_t day, int32_t month);
    virtual bool clearFoodLogDay(int32_t day, int32_t month);

    // How each month of the food log and of the weight log stands (months 1..12;
    // Read outside), and why one NotRead is so (empty otherwise).
    FileRead foodMonthRead(int32_t month) const;
    FileRead weightMonthRead(int32_t month) const;
    const std::string& foodMonthUnread(int32_t month) const;
    const std::string& weightMonthUnread(int32_t month) const;
    // Before a month is changed: the gate (KnownFile::know; its year folder
    // found again first, where that was refused). A month NotRead is read
    // again; one known is compared with what its file holds now, one kept
    // aside as damaged is made sure of, and the food log's unsaved changes
    // (dataHasChanged) are never read over. True where the change may go on;
    // false after one message that says why not and the way on.
    bool knowFoodMonth(int32_t month);
    bool knowWeightMonth(int32_t month);

    // Food-log month files (Globals::gUserMonthlyLog). A missing file reads as
    // "nothing to do": memory and flag stay, the result is true. A read refused
    // for another reason than a damaged file leaves a month not read before
    // NotRead, and one read before as it was. A save writes only over the
    // file as known (KnownFile::save): where it holds other than was read,
    // changes waiting for Save (dataHasChanged) are kept and the save is
    // refused with the way on (Cancel Changes); with none, it is read again.
    virtual bool saveFoodLogMonth(int32_t month);
    virtual bool readFoodLogMonth(int32_t month);
    // The same file format over a given existing file, for callers that report
    // for themselves: no message, the unsaved-changes flag untouched. The read
    // replaces foodLog(month) only once the whole file was good; the save
    // writes only over a file that reads as good. False for a month outside
    // 1..12, a missing file, a bad file or a failed save.
    bool readFoodLogMonthFrom(const FolderItem& file, int32_t month);
    bool saveFoodLogMonthTo(const FolderItem& file, int32_t month);
    // Points the food-log month files at that year's folder (made when missing)
    // and empties every food-log month, each NotRead; reads nothing. A year
    // folder that cannot be used (a link, something else in its place, one that
    // cannot be made, its drive gone) is named, with why and the year, in one
    // message, said once in the person's action; the month files then name no
    // file until the folder can be used: each read and save looks for it
    // again, a read says nothing more, a save says the same again (once in
    // its action).
    virtual void changeYear(int32_t year);

    // The category file (Globals::gUserCategoriesF) and the category
    // variables. A save writes the variables as they are, only over a file
    // known (see KnownFile::know: categories not read are refused unless
    // their file is missing).
    virtual bool saveCategories();
    // Runs `edit` on the category variables, then saves them, the categories
    // known first (knowCategories): nothing is run where they are not. When
    // the edit gives false or the save fails, they go back to what they were.
    // True when saved.
    bool changeCategories(const std::function<bool()>& edit);
    // A missing file gives the built-in categories, saved at once; one that
    // could not be read gives nothing. How the read ended is the categories'
    // state (categoriesRead).
    virtual bool readCategories();
    // The same read for a reader that never writes the diary: a missing file
    // gives the built-in categories, not saved.
    bool loadCategories();
    // How the categories stand against their file: Read or Missing where the
    // variables hold this user's own (read from the file, or the built-ins
    // of a user who has none), Kept where the file is damaged (the variables
    // then hold the built-ins, and the next save keeps the file aside),
    // NotRead where it could not be read, with why (empty otherwise).
    FileRead categoriesRead() const;
    const std::string& categoriesUnread() const;
    // Before the categories are changed: as knowList, for the category file.
    bool knowCategories();

    // Loads a list from the default list in Globals::gProgramDataFolder and saves
    // the user's own copy.
    virtual bool setUpFoodFiles(const std::string& whichDB);
    // The same load alone, not saved; false, with the list as it was, after a
    // message when the default list is missing or bad.
    bool loadDefaultList(const std::string& whichDB);
    // The favorites become copies of the base list (not saved).
    virtual void favFromBase();
    // Whole-list operations ("base" or "favorites"), none of them saved. Each
    // leaves entry 0 the placeholder and the upper bound equal to the count.
    // clearList empties the list.
    virtual void clearList(const std::string& whichDB);
    // New copies of entries 1..count, entry 0 the placeholder; only the
    // placeholder for an unknown key.
    std::vector<foodItemPtr> copyList(const std::string& whichDB);
    // The list becomes entries 1..upper bound of `items`, the very objects:
    // give it objects no other list holds (copyList's).
    virtual void replaceList(const std::string& whichDB, std::vector<foodItemPtr> items);

    // Weight month files (Globals::gUserMonthlyWtLog), 64 bytes each; read and
    // saved as the food-log months are, but that a save refused over a file
    // that holds other than was read reads it again (the weights are saved at
    // once: none wait in memory).
    virtual bool readWtLogMonth(int32_t month);
    virtual bool saveWtLogMonth(int32_t month);
    // The same save of a change made in the same act: `undo` puts the month
    // back as it was before it, where the save fails (see KnownFile::save).
    bool saveWtLogMonth(int32_t month, const KnownFile::Undo& undo);
    // As changeYear, for the weight log.
    virtual void changeWeightYear(int32_t year);
    // Points the month files of both logs at an existing year folder and
    // leaves every month of both missing (nullptr) until it is read, making
    // nothing: for a reader of the diary that never writes it. A month whose
    // file is missing or refused stays missing.
    void pointAtYear(const FolderItemPtr& yearFolder);

    // Drops the food log's unsaved changes, writing nothing and making no
    // folder: every food-log month is emptied and not read, the year folder
    // as it is, and the unsaved-changes flag clear.
    void forgetFoodLog();

    // What a user switch loads into a freshly reset store, from the current
    // Globals folder and file variables: both lists, the categories, then each
    // month 1..12 of the food log and of the weight log.
    void loadUserFiles();
    // init() for a new store that loadUserFiles() fills next: the food-log
    // months are left missing (as the readers and windows allow) and made from
    // their files as read rather than made empty first.
    void initForLoading();

private:
    LogMonths foodMonths_, weightMonths_;
    KnownFile base_, favorites_, categories_;

    void initAllButFoodLog();
    // The read of a month's file into memory, for LogMonths::read.
    ReadEnd readFoodFile(const FolderItem& file, int32_t month, StoreFile::Reading& reading);
    ReadEnd readWeightFile(const FolderItem& file, int32_t month, StoreFile::Reading& reading);
    LogMonths::ReadFile foodReader(int32_t month);
    LogMonths::ReadFile weightReader(int32_t month);
    // The read of a list's or the category file into memory, for KnownFile.
    KnownFile::ReadFile listReader(const std::string& whichDB);
    KnownFile::ReadFile categoryReader();
    // The saves of a list and of the categories, `undo` as KnownFile::save has it.
    bool saveList(const std::string& whichDB, const KnownFile::Undo& undo);
    bool saveCategories(const KnownFile::Undo& undo);
    std::vector<foodItemPtr>* listFor(const std::string& whichDB, int32_t*& count);
    // A list's file and how it stands; nullptr for an unknown key.
    static const FolderItemPtr* listFile(const std::string& whichDB);
    KnownFile* knownList(const std::string& whichDB);
    const KnownFile* knownList(const std::string& whichDB) const;
    foodLogDay* dayAt(int32_t day, int32_t month);
};

// The food list file, shared with the tool that makes the default lists.
// save writes entries 1..count; load fills a fresh list (entry 0 a blank item)
// and commits it to list/count only when the whole file was good. Given
// `missing`, a file that is not there is said by it alone (see
// StoreFile::openForReading).
bool saveFoodListFile(const FolderItem& file, const std::vector<foodItemPtr>& list, int32_t count);
// The same list written into a save begun (see KnownFile::save).
void writeFoodList(StoreFile::Writer& w, const std::vector<foodItemPtr>& list, int32_t count);
bool loadFoodListFile(const FolderItem& file, std::vector<foodItemPtr>& list, int32_t& count,
                      bool* missing = nullptr);
// The same read as one of the store's own (see StoreFile::readParsed): the
// list is replaced only by a whole good file, and only where `reading` does
// not only judge.
ReadEnd readFoodListFile(const FolderItem& file, std::vector<foodItemPtr>& list, int32_t& count,
                         StoreFile::Reading& reading);
// The program's default list "base" or "favorites" (in Globals::gProgramDataFolder)
// loaded the same way; false, with the list as it was, after a message when it
// is missing or bad.
bool loadDefaultFoodList(const std::string& whichDB, std::vector<foodItemPtr>& list, int32_t& count);

// The category file: its count, names by id and display order into `read`, only
// once the whole file was good. False after a message naming it, or without one
// for a missing file where `missing` is given (it is then set).
bool readCategoryFile(const FolderItem& file, Categories::Snapshot& read, bool* missing = nullptr);
// The same read as one of the store's own (see StoreFile::readParsed).
ReadEnd readCategoryFile(const FolderItem& file, Categories::Snapshot& read, StoreFile::Reading& reading);
// The categories a user's folder holds as the program would show them: its
// category file `file`, or the built-in ones where there is none yet (`file`
// nullptr or missing). Nothing after the reader's message.
std::optional<Categories::Snapshot> categoriesOrBuiltIn(const FolderItemPtr& file);
