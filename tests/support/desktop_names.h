#pragma once
// The test program's own names and icon, given back when a test that named
// it as an installed copy ends, so that the tests after see them unchanged.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QString>

class RestoreDesktopNames {
public:
    RestoreDesktopNames() = default;
    RestoreDesktopNames(const RestoreDesktopNames&) = delete;
    RestoreDesktopNames& operator=(const RestoreDesktopNames&) = delete;
    ~RestoreDesktopNames()
    {
        QCoreApplication::setApplicationName(name_);
        QGuiApplication::setDesktopFileName(entry_);
        QGuiApplication::setWindowIcon(icon_);
        qunsetenv("RESOURCE_NAME");
    }

private:
    const QString name_ = QCoreApplication::applicationName();
    const QString entry_ = QGuiApplication::desktopFileName();
    const QIcon icon_ = QGuiApplication::windowIcon();
};
