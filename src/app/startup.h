#pragma once
// Start-up: the Qt application that hands its Open event to the application
// object, and the steps that run before the event loop.
#include "platform/gui/application.h"

class KavoraApplication : public Application {
    Q_OBJECT
public:
    using Application::Application;

protected:
    void Event_Open() override;
};

// Once, before the event loop: the file type records, the application object
// with the menu bar, and the menu handlers of the application object.
void _Startup();
void _InitFileTypes();
void _NewAppInstance();
void _ApplicationAddMenuHandlers();
