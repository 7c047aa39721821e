#include "common/records.h"
#include "platform/core/dialogs.h"

void foodItem::init()
{
    servings = 1.0;
}

foodItemPtr foodItem::copyItem(const foodItemPtr& source) const
{
    if (!source)
        throw NilObjectException();
    auto item = std::make_shared<foodItem>();
    item->init();
    *item = *source;   // every field, servings last overwriting init's 1.0
    return item;
}
