#include "windows/users/chooseuser.h"

#include "app/app.h"
#include "windows/main/standin.h"

chooseUser::chooseUser()
{
    DesignStandIn(*this, "", "Select, Add or Edit User(s): not available yet");
    finishMaking();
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
