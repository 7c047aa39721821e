#pragma once
// A file's bytes as tests read and write them, and whether a save replaced it.
#include <gtest/gtest.h>
#include <QFile>
#include <QString>
#include <string>
#include <sys/stat.h>

namespace TestSupport {

inline std::string fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

inline void writeFileBytes(const QString& path, const std::string& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data.data(), static_cast<qint64>(data.size()));
}

// An atomic save replaces the file, so a new inode means the file was written.
inline ino_t fileInode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}
