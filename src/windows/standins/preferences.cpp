/*
 * Placeholder preferences window. Init places it 25 pixels down and right of the main window, when
 * there is one. Opening and closing set and clear its global flag.
 */
#include "windows/standins/preferences.h"

#include "app/app.h"
#include "common/globals.h"
#include "windows/standins/standin.h"

preferences::preferences()
{
    DesignStandIn(*this, "Preferences");
}

void preferences::Init()
{
    if (Window* main = App().myMainW) {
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
