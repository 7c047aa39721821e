#include "windows/foodlists/displayfooditem.h"

#include <QPushButton>
#include "app/menu.h"
#include "common/globals.h"
#include "ui_displayfooditem.h"
#include "windows/foodlog/foodlogcommon.h"

displayFoodItem::displayFoodItem() : ui_(std::make_unique<Ui::displayFoodItem>())
{
    ui_->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Document, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setMenuBar(Menu().newMenuBar());
    FoodLogCommon::applyDesignFontSizes(Content());
    connect(ui_->cancel, &QPushButton::clicked, this, [this] { cancel_Action(); });
    finishMaking();
}

displayFoodItem::~displayFoodItem() = default;

void displayFoodItem::cancel_Action() { Close(); }

void displayFoodItem::Event_Open() { windowOpenFlags::gDisplayFoodWOpen = true; }

void displayFoodItem::Event_Close() { windowOpenFlags::gDisplayFoodWOpen = false; }
