#pragma once
// Start-up: the Qt application that hands its Open event to the application
// object, and the steps that run before the event loop. This code sits above
// the windows: it tells the application object how to make the main window and
// wires the menu commands that open windows.
#include "platform/gui/application.h"

class KavoraApplication : public Application {
    Q_OBJECT
public:
    using Application::Application;

protected:
    void Event_Open() override;
};

// Once, before the event loop: the program's name to the desktop, the file type records, the application object
// with the menu bar, and the menu handlers of the application object.
void _Startup();
void _InitFileTypes();
// Names the program to the desktop before any window: the application name
// that the menu entry's StartupWMClass gives, this copy's entry (named after
// the folder the program lies in, as its installation named it) and the
// emblem, built into the program, as every window's icon.
void NameToDesktop();
void _NewAppInstance();
// How the application object makes the main window.
void InstallMainWindowMaker();
// The menu commands of the application: "About", "Preferences...", "Quit".
void _ApplicationAddMenuHandlers();

// Menu commands "About" and "Preferences...".
bool _AppleAbout_Action();
bool _preferences_Action();
