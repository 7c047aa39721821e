#include "store/logmonths.h"

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"

namespace {

// The folder of `year` in the user's folder, made when missing; nullptr
// without a user folder, so no file of another year is ever named. A link in
// its place is never entered: the months would be written wherever it leads.
// `refused` gets the message for a folder that cannot be used (and `away`
// whether that is the data folder's being out of reach), and is emptied
// otherwise.
FolderItemPtr yearFolder(int32_t year, std::string& refused, bool& away)
{
    refused.clear();
    away = false;
    if (!Globals::gUserFolder)
        return nullptr;
    FolderItemPtr folder =
        StoreFile::folderIn(Globals::gUserFolder, Str(year), refused, SharedRights::Kind::Folder, &away);
    if (!folder)
        refused += "\rNothing can be saved for the year " + Str(year) + ".";
    return folder;
}

}

LogMonths::LogMonths(std::vector<FolderItemPtr>& files, const char* prefix, const KnownFile::Words& words)
    : files_(&files), prefix_(prefix), words_(words)
{
    forget();
}

FileRead LogMonths::state(int32_t month) const
{
    return month >= 1 && month <= 12 ? months_[static_cast<size_t>(month)].state() : FileRead::Read;
}

const std::string& LogMonths::unread(int32_t month) const
{
    static const std::string none;
    return month >= 1 && month <= 12 ? months_[static_cast<size_t>(month)].unread() : none;
}

FolderItemPtr LogMonths::file(int32_t month) const
{
    if (month < 1 || month > 12 || static_cast<size_t>(month) >= files_->size())
        return nullptr;
    return (*files_)[static_cast<size_t>(month)];
}

void LogMonths::forget()
{
    year_ = 0;
    yearRefused_.clear();
    yearAway_ = false;
    forgetMonths();
}

void LogMonths::forgetMonths()
{
    for (KnownFile& month : months_)
        month.forget(yearRefused_);
}

void LogMonths::point(const FolderItemPtr& folder)
{
    if (files_->size() < 13)
        files_->resize(13);
    for (int m = 1; m <= 12; ++m)
        (*files_)[static_cast<size_t>(m)] = folder ? folder->Child(prefix_ + Str(m)) : nullptr;
}

void LogMonths::switchYear(int32_t year)
{
    forget();
    year_ = year;
    Globals::gYearFolder = yearFolder(year, yearRefused_, yearAway_);
    point(Globals::gYearFolder);
    if (!yearRefused_.empty()) {
        forgetMonths();
        sayYearRefused();
    }
}

void LogMonths::sayYearRefused() const
{
    StoreFile::sayOnce(yearRefused_, yearAway_ ? StoreFile::Tells::DataFolderAway : StoreFile::Tells::Other);
}

void LogMonths::pointAt(const FolderItemPtr& folder)
{
    forget();
    point(folder);
}

bool LogMonths::findYearAgain()
{
    if (yearRefused_.empty())
        return false;
    const std::string before = yearRefused_;
    const FolderItemPtr folder = yearFolder(year_, yearRefused_, yearAway_);
    if (!folder) {
        // Months not read are so for the folder's reason of now.
        for (KnownFile& month : months_)
            if (month.state() == FileRead::NotRead && month.unread() == before)
                month.forget(yearRefused_);
        return false;
    }
    Globals::gYearFolder = folder;
    point(folder);
    for (KnownFile& month : months_)
        if (month.state() == FileRead::NotRead)
            month.forget();
    return true;
}

FileRead LogMonths::read(int32_t month, bool retry, const ReadFile& readFile)
{
    if (month < 1 || month > 12 || (!file(month) && yearRefused_.empty())) {
        MsgBox(retry ? "no file object found" : "no file found");
        return FileRead::NotRead;
    }
    if (!file(month) && !findYearAgain()) {
        if (retry)
            sayYearRefused();
        return FileRead::NotRead;
    }
    return months_[static_cast<size_t>(month)].read(*file(month), readFile, retry, words_);
}

bool LogMonths::know(int32_t month, const ReadFile& readFile, bool unsaved)
{
    if (month < 1 || month > 12)
        return true;   // no month: the caller finds no day there
    if (!file(month))
        return read(month, true, readFile) != FileRead::NotRead;
    return months_[static_cast<size_t>(month)].know(*file(month), readFile, unsaved, words_);
}

bool LogMonths::refuseSave(int32_t month)
{
    if (yearRefused_.empty() || month < 1 || month > 12)
        MsgBox("no file object found");
    else
        sayYearRefused();
    return false;
}

bool LogMonths::save(int32_t month, const ReadFile& readFile, bool unsaved, const KnownFile::Fill& fill,
                     const KnownFile::Undo& undo)
{
    const auto failed = [&undo] {
        if (undo)
            undo();
        return false;
    };
    if (month < 1 || month > 12) {
        refuseSave(month);
        return failed();
    }
    // Its year folder looked for again, and the month read there, as at a change.
    if (!file(month) && read(month, true, readFile) == FileRead::NotRead)
        return failed();
    return months_[static_cast<size_t>(month)].save(*file(month), readFile, unsaved, words_, fill, undo);
}
