#include "windows/users/preferences.h"

#include "app/app.h"
#include "common/globals.h"
#include "windows/main/main.h"
#include "windows/main/standin.h"

preferences::preferences()
{
    DesignStandIn(*this, "Preferences");
    finishMaking();
}

void preferences::Init()
{
    if (Main* main = App().myMainW) {
        SetTop(main->Top() + 25);
        SetLeft(main->Left() + 25);
    }
}

void preferences::Event_Open()
{
    windowOpenFlags::gPreferencesOpen = true;
}

void preferences::Event_Close()
{
    windowOpenFlags::gPreferencesOpen = false;
}
