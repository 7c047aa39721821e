#include "desktopname.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

void NameProgramToDesktop(const std::string& name, const std::string& entryId, const QString& iconFolder)
{
    QCoreApplication::setApplicationName(QString::fromStdString(name));
    QGuiApplication::setDesktopFileName(QString::fromStdString(entryId));
    // X11 docks find a window's entry by its WM_CLASS, which the entry names
    // as StartupWMClass: Qt 6.4 writes no property naming the entry itself.
    // The class part is the application's name, the same for every copy, so
    // the instance part, the X resource name, carries the entry's name. Qt
    // reads it from RESOURCE_NAME when it makes the first window.
    qputenv("RESOURCE_NAME", QByteArray::fromStdString(entryId));
    QIcon icon;
    const QDir folder(iconFolder);
    // Each image is read for its size, so the window system is offered every
    // size drawn, not one scaled.
    for (const QString& image : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(folder.filePath(image));
    QGuiApplication::setWindowIcon(icon);
}
