#pragma once
// The category rename window (placeholder until it is built).
#include <QPointer>
#include "platform/gui/window.h"

class manageCats;

class editCategoriesW final : public Window {
public:
    editCategoriesW();
    void init(manageCats* parent);

    QPointer<manageCats> parentW;   // null once a closed manager has been freed

protected:
    void Event_Close() override;
};
