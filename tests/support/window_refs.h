#pragma once
// The application object keeps its windows as Window; tests reach one as its class.
#include <QPointer>
#include "platform/gui/window.h"

template <class T>
T* windowAs(const QPointer<Window>& ref)
{
    return dynamic_cast<T*>(ref.data());
}
