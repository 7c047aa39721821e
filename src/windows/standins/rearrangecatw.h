#pragma once
// The category reorder window (placeholder until it is built).
#include <QPointer>
#include "platform/gui/window.h"

class manageCats;

class rearrangeCatW final : public Window {
public:
    rearrangeCatW();
    void init(manageCats* parent);

    QPointer<manageCats> parentW;   // null once a closed manager has been freed

protected:
    void Event_Close() override;
};
