#pragma once
// How each month of one log (the food log or the weight log) stands against
// its file, and the year folder its month files lie in. Each month is a file
// the store writes over (KnownFile): what memory holds of it is saved over
// its file only while the file is known; no month is taken for read without a
// read, so each starts not read.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "platform/core/folderitem.h"
#include "store/knownfile.h"
#include "store/storefile.h"

class LogMonths {
public:
    // `files`: the log's month file variables (Globals::gUserMonthlyLog or
    // gUserMonthlyWtLog), which this points at its year folder; `prefix`: the
    // name of a month file before its number ("foodLog"); `words`: how a
    // refusal speaks of a month (see KnownFile::Words).
    LogMonths(std::vector<FolderItemPtr>& files, const char* prefix, const KnownFile::Words& words);

    // How month `month` stands (Read outside 1..12), and why one NotRead is
    // so (empty otherwise).
    FileRead state(int32_t month) const;
    const std::string& unread(int32_t month) const;
    // The month's file; nullptr outside 1..12 or where no year folder is known.
    FolderItemPtr file(int32_t month) const;

    // Every month not read yet, the files as they are: a store made anew.
    void forget();
    // Every month not read yet, its year folder and files as they are:
    // nothing is looked for or made.
    void forgetMonths();
    // Points the month files at the folder of `year` in Globals::gUserFolder
    // (made when missing, and made Globals::gYearFolder) and forgets every
    // month. A folder that cannot be used (a link, something else in its
    // place, one that cannot be made, the data folder out of reach) is said
    // once in the person's action, naming the year; the files then name
    // nothing until it can be used: each read and save looks for it again.
    void switchYear(int32_t year);
    // Points the month files at `folder` as it is (a reader's, which makes
    // nothing) and forgets every month.
    void pointAt(const FolderItemPtr& folder);

    // Reads the file of `month` through `readFile` (which keeps what it read)
    // and records how the month stands (see KnownFile::read): its year folder
    // looked for again first, where that was refused; where it is still
    // refused and `retry` (a change or save waits on it), that is said.
    using ReadFile = KnownFile::ReadFile;
    FileRead read(int32_t month, bool retry, const ReadFile& readFile);
    // Before a month is changed: the gate (KnownFile::know), its year folder
    // looked for again first where that was refused.
    bool know(int32_t month, const ReadFile& readFile, bool unsaved);
    // Saves the month over its file as KnownFile::save does, its year folder
    // looked for again first where that was refused (and the month read
    // there); where it still has none, that is said once in the action.
    bool save(int32_t month, const ReadFile& readFile, bool unsaved, const KnownFile::Fill& fill,
              const KnownFile::Undo& undo);

private:
    // Points the files at the year folder again where it was refused; true
    // when they name files. Says nothing.
    bool findYearAgain();
    void point(const FolderItemPtr& folder);
    // The year folder's refusal, once in the person's action.
    void sayYearRefused() const;
    // Why a save of `month` has no file to write: the year folder's refusal,
    // said once in the action. False.
    bool refuseSave(int32_t month);

    std::vector<FolderItemPtr>* files_;
    const char* prefix_;
    KnownFile::Words words_;
    int32_t year_ = 0;
    // The message of the year folder refused at the last switch or since, and
    // whether it tells of the data folder out of reach; empty when none was.
    std::string yearRefused_;
    bool yearAway_ = false;
    std::array<KnownFile, 13> months_;   // 1..12
};
