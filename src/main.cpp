#include "startup/startup.h"

int main(int argc, char** argv)
{
    KavoraApplication application(argc, argv);
    InstallGuiSeams();
    _Startup();
    return application.Run();
}
