#pragma once
// The category rename window (placeholder until it is built).
#include "platform/gui/window.h"

class manageCats;

class editCategoriesW final : public Window {
public:
    editCategoriesW();
    void init(manageCats* parent);

    manageCats* parentW = nullptr;

protected:
    void Event_Close() override;
};
