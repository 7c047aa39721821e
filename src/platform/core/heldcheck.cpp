/*
 * Answers whether the lock still holds the data folder, reusing a Here kept for the current
 * action.
 */
#include "heldcheck.h"

#include "checkedfolder.h"

namespace HeldCheck {
FolderLock::Presence Now(FolderLock& lock)
{
    if (CheckedFolder::HoldKnown(lock))
        return FolderLock::Presence::Here;
    const FolderLock::Presence now = lock.KeepHold();
    // Only Here is noted as held, so any other answer is checked again at the next call.
    CheckedFolder::NoteHold(lock, now == FolderLock::Presence::Here);
    return now;
}
}
