#include "startup/startup.h"

#include <QFile>

#include "app/app.h"
#include "app/menu.h"
#include "common/desktopidentity.h"
#include "common/globals.h"
#include "platform/core/folderitem.h"
#include "platform/gui/desktopname.h"
#include "windows/main/main.h"
#include "windows/users/aboutw.h"
#include "windows/users/preferences.h"

void KavoraApplication::Event_Open()
{
    App().Event_Open();
}

void NameToDesktop()
{
    const FolderItemPtr folder = SpecialFolder::ApplicationFolder();
    const std::string path = folder ? QFile::encodeName(folder->NativePath()).toStdString() : std::string();
    // The id of the entry in the menu that starts it, from the same layout and real path.
    NameProgramToDesktop(DesktopIdentity::kName,
                         DesktopIdentity::MenuId(path.empty() ? path : DesktopIdentity::RealFolder(path),
                                                 DesktopIdentity::LayoutOf(path)),
                         QStringLiteral(":/icons"));
}

void _InitFileTypes()
{
    FileTypes::_Initialize();
}

void _NewAppInstance()
{
    App();    // made and registered on first use
    Menu();   // the first call builds the File and Edit menus
}

bool _AppleAbout_Action()
{
    // A new window each time; the last one is closed once shown modally.
    Window::MakeInto<aboutW>(App().myAboutW)->Init();
    return false;
}

bool _preferences_Action()
{
    class App& app = App();
    if (windowOpenFlags::gPreferencesOpen && app.prefW) {
        app.prefW->Show();
        return false;
    }
    Window::MakeInto<preferences>(app.prefW)->Init();
    return false;
}

void InstallMainWindowMaker()
{
    App::setMainWindowMaker([]() -> Window* {
        Main* w = Window::Make<Main>();
        if (!w->menuWidget())
            w->setMenuBar(Menu().newMenuBar());
        w->init();
        return w;
    });
}

void _ApplicationAddMenuHandlers()
{
    Menu().installHandler("AppleAbout", [] { _AppleAbout_Action(); });
    Menu().installHandler("preferences", [] { _preferences_Action(); });
    Menu().installHandler("FileQuit", [] { App().quitRequested(); });
}

void _Startup()
{
    NameToDesktop();
    _InitFileTypes();
    _NewAppInstance();
    InstallMainWindowMaker();
    _ApplicationAddMenuHandlers();
}
