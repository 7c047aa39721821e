#pragma once
// The one way a file is replaced: the complete new content goes to a temporary
// file beside it, unbuffered so that every failed write is seen (Qt 6.4's
// commit() ignores a failed final flush), is synced, and only then is renamed
// over the old file. Any failure removes the temporary file and leaves the old
// one as it was.
#include <QSaveFile>
#include <QString>
#include <cstddef>
#include <memory>

// nullptr when the temporary file cannot be made. Never writes through a link
// or straight into the old file.
std::unique_ptr<QSaveFile> openAtomicSave(const QString& path);
// False, with the save cancelled, unless every byte was written.
bool writeAtomicSave(QSaveFile& file, const char* data, size_t length);
// Syncs and renames; false, with the save cancelled, on any failure. After a
// success, temporary files of this name left by an interrupted save are removed.
bool commitAtomicSave(QSaveFile& file);
