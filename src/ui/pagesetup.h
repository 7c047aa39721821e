#pragma once
// The page set-up dialog, started from the page setup kept in
// Globals::gPageSettings. True when the user cancelled (the setting is kept);
// false after OK, with the chosen page setup stored.
namespace Globals {
bool pageSetUp();
}
