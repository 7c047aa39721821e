#include "atomicsave.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Qt names a temporary file "<name>.XXXXXX": six ASCII letters.
bool isTemporaryOf(const QString& entry, const QString& name)
{
    if (entry.size() != name.size() + 7 || !entry.startsWith(name) || entry.at(name.size()) != QLatin1Char('.'))
        return false;
    for (qsizetype i = name.size() + 1; i < entry.size(); ++i) {
        const char16_t c = entry.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

// A kill during a save leaves its temporary file behind; the next good save of
// the same file clears them. Only regular files are removed, never a link.
void removeLeftovers(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const QDir dir = fi.dir();
    const QStringList entries =
        dir.entryList(QStringList{name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        if (!isTemporaryOf(entry, name))
            continue;
        const QByteArray full = QFile::encodeName(dir.filePath(entry));
        struct stat st {};
        if (::lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(full.constData());
    }
}

// Cancels and closes at once: the temporary file goes now, not when the object does.
bool abandon(QSaveFile& file)
{
    file.cancelWriting();
    file.commit();
    return false;
}
}

std::unique_ptr<QSaveFile> openAtomicSave(const QString& path)
{
    auto file = std::make_unique<QSaveFile>(path);
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return nullptr;
    return file;
}

bool writeAtomicSave(QSaveFile& file, const char* data, size_t length)
{
    while (length > 0) {
        const qint64 n = file.write(data, static_cast<qint64>(length));
        if (n <= 0)
            return abandon(file);
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool commitAtomicSave(QSaveFile& file)
{
    // Unbuffered, nothing waits in Qt; the sync is where a delayed write fails.
    if (file.error() != QFileDevice::NoError || ::fsync(file.handle()) != 0)
        return abandon(file);
    if (!file.commit())
        return false;
    removeLeftovers(file.fileName());
    return true;
}
