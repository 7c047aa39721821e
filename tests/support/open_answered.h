#pragma once
// The tests' answer to the open of a data file in its folder (a drive that
// refuses it with an error of its own), through FolderItem's open seam.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include "platform/core/folderitem.h"

namespace TestSupport {

// The tests' answer to the open of a data file in its folder, while one
// lives: `error` for the file `only` where one is given, else for every file.
class OpenAnswered {
public:
    explicit OpenAnswered(int error, const QString& only = {})
    {
        error_ = error;
        name_ = only.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(only).fileName());
        folder_ = {};
        if (!only.isEmpty())
            ::stat(QFile::encodeName(QFileInfo(only).absolutePath()).constData(), &folder_);
        FolderItem::SetOpenCall([](int folder, const char* name, int flags) {
            struct stat in {};
            const bool refused = name_.isEmpty() || (name_ == name && ::fstat(folder, &in) == 0 &&
                                                     in.st_dev == folder_.st_dev && in.st_ino == folder_.st_ino);
            if (!refused)
                return ::openat(folder, name, flags);
            errno = error_;
            return -1;
        });
    }
    ~OpenAnswered() { FolderItem::SetOpenCall(nullptr); }
    OpenAnswered(const OpenAnswered&) = delete;
    OpenAnswered& operator=(const OpenAnswered&) = delete;

private:
    static inline int error_ = 0;
    static inline QByteArray name_;
    static inline struct stat folder_ {};
};

}
