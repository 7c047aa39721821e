/*
 * Empties the month-file list: count 0 and a new blank entry 0 over a file made from an empty
 * QString.
 */
#include "common/logfilefolderdata.h"

void logFileFolderData::init()
{
    logFileCount = 0;
    auto blank = std::make_shared<logFileData>();
    blank->theFile = std::make_shared<FolderItem>(QString());
    if (LogFiles.empty())
        LogFiles.resize(1);
    LogFiles[0] = blank;
}
