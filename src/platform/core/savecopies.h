#pragma once
// The copies a save makes beside its file, and what becomes of those a save
// that did not end left behind. A save writes ".<name>.XXXXXX.kavora-save"
// (hidden, six letters, the program's mark) and, written in full, renames it
// ".<name>.XXXXXX.<number>.kavora-saved" before it takes the file's place: the
// number is one more than any whole copy of that file already has, so that
// of two whole copies the later save's is known whatever their times say
// (a filesystem may give both the same). Earlier versions named a whole copy
// without a number: such a copy still counts, below every numbered one.
// While this copy of the program holds the data folder, what a look at a
// folder of it found is kept, so that a save there needs no look (see
// Numbering).
// Left by a kill, a copy goes with the file's next good save, unless a
// running save holds it, or its file is missing: it may then be all that is
// left of the file. The newest whole copy of a missing file is put in its
// place by the copy of the program that holds the data folder's lock
// (FolderLock::Held), and only while the folder at its path is still the one
// it holds (FolderLock::KeepHold), as only it saves there; any other (a
// reader such as kavora-export) reads it where it lies, since its rename could
// put an older copy over a save that landed in between on a drive that cannot
// rename without replacing; where the holder put it in place, or saved the
// file anew, between the reader's look and its open, the reader looks again.
// The holder lists, renames and removes them through the descriptor of their
// folder reached from the held folder (CheckedFolder), never by path again
// after its check, so that a folder swapped in at the path is never touched.
// A copy not known to be whole is never put back:
// the holder gives it a name of its own, "<name>.incomplete", that no
// clean-up takes, and says where it is.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include "checkedfolder.h"

namespace SaveCopies {

enum class Kind {
    None,
    Unfinished,   // a save's copy, not known to be whole
    Whole,        // written in full and synced by its save
};
// What the folder entry `entry` is of a file; that file's name in `file`, where given.
Kind KindOf(const char* entry, QByteArray* file = nullptr);
// The name of the file whose whole copy is the entry `entry`; empty where it is none.
QString FileOfWholeCopy(const QString& entry);

// The folder of `path` and its last part.
QByteArray FolderOf(const QByteArray& path);
QByteArray NameOf(const QByteArray& path);

// A new copy's path for a save of `target`, six random letters in its name.
QByteArray NewCopyPath(const QByteArray& target);

// The number a save gives its whole copy: one more than the highest whole
// copy of its file beside it, so that two copies never have the same and the
// newest has the highest. Found by a look at the folder, and kept while this
// copy holds the data folder the file lies in (FolderLock::Held); used only
// where that lock keeps every other copy out (it holds the lock file on every
// computer: FolderLock::Outcome::Taken, Reach::Everywhere): only it saves
// there, so that its next save of the file needs no look. Where the lock holds
// on this computer or mount alone, a copy elsewhere may save there too, and
// every save looks. Used only where the lock's count of takes is the one its
// last save there landed under, and nothing but this copy's own saves changed
// the folder since, as the folder's times tell: any other change means a look.
// So a break in the hold means a look, for the lock counts every break as a
// new take (FolderLock::takes: the lock file made again, the lock taken
// meanwhile or while the drive was gone): it finds a break when it checks its
// hold (FolderLock::KeepHold), which the store does before every save, and
// the count read here is the one that check left.
class Numbering {
public:
    // Made as the save of `target` in the open `folder` begins, before its
    // copy is made.
    Numbering(const CheckedFolder& folder, QByteArray target);
    // The path the new copy `copy` takes once it is written in full.
    QByteArray WholeCopyPath(const QByteArray& copy);
    // The whole copy took the file's place: what is known of the folder holds.
    void Landed();
    // The save ended otherwise (its copy kept, or anything else left): nothing
    // known of the folder holds.
    void Failed();

private:
    CheckedFolder folder_;
    QByteArray target_;
    bool known_ = false;    // the folder unchanged since what was kept of it
    uint64_t number_ = 0;   // the whole copy's, once named
};

// Removes `name` in the open `folder` when it is a leftover of a killed run: a
// regular file that nothing holds locked, or, where nothing can be locked or
// no open file removed, one untouched for a day; never a link, never a save's
// copy whose file is not there, never one this run kept aside.
void RemoveIfLeftover(int folder, const char* name);
// The leftovers of `target`'s saves in its open `folder`, looked for once in
// a run in each folder, at the file's first good save there: a folder swapped
// in at the path is another folder.
void RemoveLeftoversOf(const CheckedFolder& folder, const QByteArray& target);
// A copy this run made in the open `folder` and could not remove, or could
// not tell whether it was still its own (its folder answered an error): the
// next good save removes it in the folder it was made in, wherever that is
// now in the data folder held (known by which folder it is, not by its
// path), and only while the name there is still that copy, which no running
// save holds; it does not ask whether it is a leftover (on a drive that
// removes no open file, nothing could tell until it is a day old). No
// descriptor is kept meanwhile, so that a drive is free to go.
void RemoveLater(const CheckedFolder& folder, const QByteArray& copy);
void RemoveThoseLeft();

// What stands in the place of a file that nothing has the name of.
struct StandingIn {
    enum class Which {
        Nothing,     // no whole copy, or one that a running save holds
        TheFile,     // the file itself: its newest whole copy was put there, or it is there after all
        WholeCopy,   // its newest whole copy, read where it lies
    };
    Which which = Which::Nothing;
    QByteArray path;   // the file's, or the copy's; empty for Nothing
    QByteArray name;   // its name in its folder
    explicit operator bool() const { return which != Which::Nothing; }
};
// What stands in the place of the missing `target`: the file, where its
// newest whole copy was put there (this copy holds the data folder, still the
// one at its path), or that copy, where it is read where it lies (this copy
// holds no lock on the folder, or the rename was refused). Says on standard
// error what it did, or once why it could not; and, where no whole copy is
// there, where each copy not known to be whole was kept aside.
StandingIn StandIn(const QByteArray& target);
// The same, where the file's folder is open: `folder`, which the holder acts
// in only where it was reached from the folder it holds.
StandingIn StandIn(const CheckedFolder& folder, const QByteArray& target);

}
