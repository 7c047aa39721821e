#include "store/logmonths.h"

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"

namespace {

const char* const kNotReadYet = "It was not read yet.";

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

// What a read says of a file it could not read. `retry`: the read of a month
// not read, before a change or a save of it, which are refused.
void sayUnread(const StoreFile::Unread& unread, bool retry)
{
    // Said once in the action: a folder at fault is said alike for each month in it.
    if (unread.said)
        return;
    StoreFile::sayOnce(unread.why + (retry ? "\rNothing was changed or saved in that month. It is read again at "
                                             "your next change or save of it."
                                           : "\rNothing was changed."));
}

}

LogMonths::LogMonths(std::vector<FolderItemPtr>& files, const char* prefix) : files_(&files), prefix_(prefix)
{
    forget();
}

MonthRead LogMonths::state(int32_t month) const
{
    return month >= 1 && month <= 12 ? read_[static_cast<size_t>(month)] : MonthRead::Read;
}

const std::string& LogMonths::unread(int32_t month) const
{
    static const std::string none;
    return state(month) == MonthRead::NotRead ? why_[static_cast<size_t>(month)] : none;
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
    read_.fill(MonthRead::NotRead);
    why_.fill(kNotReadYet);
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
        why_.fill(yearRefused_);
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
        for (size_t m = 1; m <= 12; ++m)
            if (read_[m] == MonthRead::NotRead && why_[m] == before)
                why_[m] = yearRefused_;
        return false;
    }
    Globals::gYearFolder = folder;
    point(folder);
    for (size_t m = 1; m <= 12; ++m)
        if (read_[m] == MonthRead::NotRead)
            why_[m] = kNotReadYet;
    return true;
}

MonthRead LogMonths::read(int32_t month, bool retry, const ReadFile& readFile)
{
    if (month < 1 || month > 12 || (!file(month) && yearRefused_.empty())) {
        MsgBox(retry ? "no file object found" : "no file found");
        return MonthRead::NotRead;
    }
    if (!file(month) && !findYearAgain()) {
        if (retry)
            sayYearRefused();
        return MonthRead::NotRead;
    }
    const auto m = static_cast<size_t>(month);
    StoreFile::Unread unread;
    switch (readFile(*file(month), unread)) {
    case MonthFile::Missing:
        read_[m] = MonthRead::Missing;
        break;
    case MonthFile::Damaged:
        read_[m] = MonthRead::Kept;
        break;
    case MonthFile::Unread:
        sayUnread(unread, retry);
        if (read_[m] == MonthRead::NotRead)
            why_[m] = unread.why;
        return MonthRead::NotRead;
    case MonthFile::Read:
        read_[m] = MonthRead::Read;
        break;
    }
    return read_[m];
}

bool LogMonths::know(int32_t month, const ReadFile& readFile)
{
    return state(month) != MonthRead::NotRead || read(month, true, readFile) != MonthRead::NotRead;
}

bool LogMonths::refuseSave(int32_t month)
{
    if (yearRefused_.empty() || month < 1 || month > 12)
        MsgBox("no file object found");
    else
        sayYearRefused();
    return false;
}

void LogMonths::saved(int32_t month)
{
    if (month >= 1 && month <= 12)
        read_[static_cast<size_t>(month)] = MonthRead::Read;
}
