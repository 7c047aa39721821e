#include <optional>
#include "app/app.h"
#include "platform/core/qtstart.h"
#include "startup/startup.h"

int main(int argc, char** argv)
{
    std::optional<QtStartWatch> watch(std::in_place);
    KavoraApplication application(argc, argv);
    watch.reset();
    InstallGuiSeams();
    _Startup();
    const int status = application.Run();
    // The application object and the windows it holds go before Qt does.
    delete &App();
    return status;
}
