#pragma once
// The month files of one user as found on disk. Nothing fills these records yet;
// the category reorder window declares a field of this type.
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/core/folderitem.h"

class logFileData {
public:
    FolderItemPtr theFile;
    int32_t theMonth = 0;   // the number after "foodLog" in the file's name
    int32_t theYear = 0;    // the name of the year folder that holds it
};
using logFileDataPtr = std::shared_ptr<logFileData>;

class logFileFolderData {
public:
    int32_t logFileCount = 0;
    // Entries 1..logFileCount are listed; entry 0 is a blank entry.
    std::vector<logFileDataPtr> LogFiles = std::vector<logFileDataPtr>(1);

    // Empties the list: count 0 and a blank entry 0. Entries above 0 stay but
    // are no longer counted.
    void init();
};
