#include "windows/standins/chooseuser.h"

#include "app/app.h"
#include "windows/standins/standin.h"

chooseUser::chooseUser()
{
    DesignStandIn(*this, "", "Select, Add or Edit User(s): not available yet");
}

void chooseUser::init(Main* caller)
{
    callingW = caller;
    App().chooseUserWOpen = true;
}

void chooseUser::Event_Close()
{
    App().chooseUserWOpen = false;
}
