#pragma once
// The check that the data folder is still the one this copy holds, asked once
// per action (CheckedFolder::OneAction): what each read and save of the action
// does there is done through the folders checked as it began.
#include "folderlock.h"

namespace HeldCheck {
// FolderLock::KeepHold, but within a OneAction, once it answered Here, not
// asked again until what the action kept goes (a new take of the lock, a new
// action of the person, a message shown meanwhile); any other answer is
// asked again at the next call.
FolderLock::Presence Now(FolderLock& lock);
}
