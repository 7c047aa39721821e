/*
 * Runs the page set-up dialog from the one stored setup string, which it replaces only after OK.
 */
#include "pagesetup.h"

#include "common/globals.h"
#include "platform/gui/printing.h"

namespace Globals {
bool pageSetUp()
{
    PrinterSetup setup;
    // An empty setting leaves the dialog at its defaults.
    if (!gPageSettings.empty())
        setup.SetSetupString(gPageSettings);
    if (!setup.PageSetupDialog())
        return true;
    gPageSettings = setup.SetupString();
    return false;
}
}
