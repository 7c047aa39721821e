#pragma once
// The food log's unsaved changes where neither Save nor Cancel Changes can
// take them now: why, and the way on without them. They are changes of the
// month of Globals::gCurrentDate: no other day can be changed while they are
// unsaved, for the date does not change meanwhile.
#include <string>
#include "store/storefile.h"

class userData;

namespace UnsavedLog {

// Why the store's unsaved changes can be neither saved nor cancelled now:
// the folder at fault and the system's reason, as a save says it (or the data
// folder out of reach, as every read and save says it). Empty where there
// are none, or where Save or Cancel Changes can take them now: the month's
// file reads whole (Cancel Changes goes back to it), or a file can be made in
// its folder (Save). Both are asked of the system now, as the actions would
// ask it: the file is read, and a file made in the folder and removed again.
// Memory stays as it is.
struct Why {
    std::string text;
    StoreFile::Tells tells = StoreFile::Tells::Other;
};
Why whyTheyWait(const userData& store);
// The person was told `why` in a box of the caller's own: what the store
// would say of it again in the same action is not said.
void told(const Why& why);

// Drops them, writing nothing and making no folder: every month of the food
// log is then not read, to be read again when next needed (see
// userData::forgetFoodLog), and the unsaved-changes flag is clear.
void drop(userData& store);

}
