#pragma once
// A file's bytes as a string, or "<missing>" when it cannot be read.
#include <QFile>
#include <QString>
#include <string>

namespace TestSupport {

inline std::string fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}
