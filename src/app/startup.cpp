#include "app/startup.h"

#include "app/app.h"
#include "app/menu.h"

void KavoraApplication::Event_Open()
{
    App().Event_Open();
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

void _ApplicationAddMenuHandlers()
{
    Menu().installHandler("AppleAbout", [] { App()._AppleAbout_Action(); });
    Menu().installHandler("preferences", [] { App()._preferences_Action(); });
    Menu().installHandler("FileQuit", [] { App().quitRequested(); });
}

void _Startup()
{
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
}
