#include "folderitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <map>

#include "text.h"

namespace {
// Stored names are UTF-8, or Mac Roman in older files; either way the folder is
// named as the user sees the name.
QString nameToQString(const std::string& name) { return DecodeBytes(name); }

std::string toBytes(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QStringList sortedEntries(const QString& path)
{
    QStringList names = QDir(path).entryList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    // Byte order of the UTF-8 names: the same on every system and locale.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

// The whole file, or false. A read-write open only adds the check that the file
// could be written; it never makes a missing file.
bool readWhole(const QString& path, QIODevice::OpenMode mode, std::unique_ptr<char[]>* data, size_t* length)
{
    // Qt refuses to open a folder. Unbuffered: the one read below needs no copy
    // in between.
    QFile f(path);
    if (!f.open(mode | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return false;
    const qint64 size = f.size();
    if (size <= 0) {   // unknown size: read until the end
        const QByteArray all = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return false;
        *data = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(all.size()));
        std::memcpy(data->get(), all.constData(), static_cast<size_t>(all.size()));
        *length = static_cast<size_t>(all.size());
        return true;
    }
    // Straight into the buffer, which is not filled first.
    auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size));
    const qint64 got = f.read(buffer.get(), size);
    if (got < 0 || f.error() != QFileDevice::NoError)
        return false;
    *data = std::move(buffer);
    *length = static_cast<size_t>(got);
    return true;
}

bool writeAtomically(const QString& path, const char* data, size_t length)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const auto n = static_cast<qint64>(length);
    return f.write(data, n) == n && f.commit();
}
}

FolderItem::FolderItem(QString absolutePath) : path_(QDir::cleanPath(absolutePath)) {}

FolderItemPtr FolderItem::FromPath(const QString& absolutePath)
{
    if (absolutePath.isEmpty())
        return nullptr;
    return std::make_shared<FolderItem>(QFileInfo(absolutePath).absoluteFilePath());
}

bool FolderItem::SafeChildName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

FolderItemPtr FolderItem::Child(const std::string& name) const
{
    if (!SafeChildName(name))
        return nullptr;
    return std::make_shared<FolderItem>(path_ + QLatin1Char('/') + nameToQString(name));
}

FolderItemPtr FolderItem::Parent() const
{
    if (path_ == QLatin1String("/"))
        return nullptr;
    return std::make_shared<FolderItem>(QFileInfo(path_).absolutePath());
}

bool FolderItem::Exists() const
{
    const QFileInfo fi(path_);
    return fi.exists() || fi.isSymLink();
}

bool FolderItem::Directory() const
{
    const QFileInfo fi(path_);
    return fi.isDir() && !fi.isSymLink();
}

bool FolderItem::IsReadable() const { return QFileInfo(path_).isReadable(); }
bool FolderItem::IsWriteable() const { return QFileInfo(path_).isWritable(); }
bool FolderItem::Visible() const { return !QFileInfo(path_).fileName().startsWith(QLatin1Char('.')); }
std::string FolderItem::Name() const { return toBytes(QFileInfo(path_).fileName()); }

int FolderItem::Count() const
{
    if (!Directory())
        return 0;
    return static_cast<int>(sortedEntries(path_).size());
}

FolderItemPtr FolderItem::Item(int index) const
{
    if (!Directory() || index < 1)
        return nullptr;
    const QStringList names = sortedEntries(path_);
    if (index > names.size())
        return nullptr;
    return std::make_shared<FolderItem>(path_ + QLatin1Char('/') + names.at(index - 1));
}

bool FolderItem::CreateAsFolder() const
{
    QDir().mkdir(path_);
    return Directory();
}

bool FolderItem::Delete() const
{
    const QFileInfo fi(path_);
    if (fi.isDir() && !fi.isSymLink())
        return QDir().rmdir(path_);
    return QFile::remove(path_);
}

bool FolderItem::Rename(const std::string& newName)
{
    if (!SafeChildName(newName) || path_ == QLatin1String("/"))
        return false;
    const QString target = QFileInfo(path_).absolutePath() + QLatin1Char('/') + nameToQString(newName);
    const QFileInfo ti(target);
    if (ti.exists() || ti.isSymLink() || !QDir().rename(path_, target))
        return false;
    path_ = target;
    return true;
}

bool FolderItem::CopyFileTo(const FolderItem& destination) const
{
    QString target = destination.path_;
    if (destination.Directory())
        target += QLatin1Char('/') + QFileInfo(path_).fileName();
    // A link in the target's place would be written through (QSaveFile follows it).
    const QFileInfo ti(target);
    if (ti.isDir() || ti.isSymLink())
        return false;
    std::unique_ptr<char[]> data;
    size_t length = 0;
    return readWhole(path_, QIODevice::ReadOnly, &data, &length) && writeAtomically(target, data.get(), length);
}

std::unique_ptr<BinaryStream> FolderItem::CreateBinaryFile(const std::string&) const
{
    // File type and creator codes have no Linux equivalent: nothing is written for them.
    // QSaveFile writes through a link, which could lead anywhere: refused.
    const QFileInfo fi(path_);
    if (fi.isDir() || fi.isSymLink())
        return nullptr;
    auto file = std::make_unique<QSaveFile>(path_);
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly))
        return nullptr;
    return BinaryStream::forWriting(std::move(file));
}

std::unique_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(bool writable) const
{
    // The whole file is read at once. Data files are never links: one found in
    // a file's place is not followed.
    if (QFileInfo(path_).isSymLink())
        return nullptr;
    std::unique_ptr<char[]> data;
    size_t length = 0;
    if (!readWhole(path_, writable ? QIODevice::ReadWrite : QIODevice::ReadOnly, &data, &length))
        return nullptr;
    return BinaryStream::forReading(std::move(data), length);
}

namespace SpecialFolder {
namespace {
QString& appOverride() { static QString s; return s; }
QString& prefsOverride() { static QString s; return s; }
QString& resourcesOverride() { static QString s; return s; }
}

FolderItemPtr ApplicationFolder()
{
    if (!appOverride().isEmpty())
        return FolderItem::FromPath(appOverride());
    if (QCoreApplication::instance())
        return FolderItem::FromPath(QCoreApplication::applicationDirPath());
    return FolderItem::FromPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

FolderItemPtr Preferences()
{
    if (!prefsOverride().isEmpty())
        return FolderItem::FromPath(prefsOverride());
    return FolderItem::FromPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

FolderItemPtr Resources()
{
    if (!resourcesOverride().isEmpty())
        return FolderItem::FromPath(resourcesOverride());
    const FolderItemPtr app = ApplicationFolder();
    return app ? app->Child("resources") : nullptr;
}

void SetApplicationFolder(const QString& path) { appOverride() = path; }
void SetPreferences(const QString& path) { prefsOverride() = path; }
void SetResources(const QString& path) { resourcesOverride() = path; }
}

namespace {
std::map<std::string, FileType>& fileTypes()
{
    static std::map<std::string, FileType> m;
    return m;
}
}

void RegisterFileType(const FileType& ft) { fileTypes()[ft.name] = ft; }

const FileType* FindFileType(const std::string& name)
{
    const auto it = fileTypes().find(name);
    return it == fileTypes().end() ? nullptr : &it->second;
}
