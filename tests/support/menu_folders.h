#pragma once
// The folders a desktop reads its menu from (XDG_DATA_HOME, XDG_DATA_DIRS),
// named by a test so that the menu of the person running the tests plays no
// part, and given back as they were when it ends.
#include <optional>
#include <QByteArray>
#include <QtGlobal>

class MenuFolders {
public:
    MenuFolders(const QByteArray& dataHome, const QByteArray& dataDirs) { set(dataHome, dataDirs); }
    MenuFolders(const MenuFolders&) = delete;
    MenuFolders& operator=(const MenuFolders&) = delete;
    ~MenuFolders()
    {
        restore("XDG_DATA_HOME", home_);
        restore("XDG_DATA_DIRS", dirs_);
    }
    void set(const QByteArray& dataHome, const QByteArray& dataDirs)
    {
        qputenv("XDG_DATA_HOME", dataHome);
        qputenv("XDG_DATA_DIRS", dataDirs);
    }

private:
    static std::optional<QByteArray> was(const char* name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    const std::optional<QByteArray> home_ = was("XDG_DATA_HOME");
    const std::optional<QByteArray> dirs_ = was("XDG_DATA_DIRS");
};
