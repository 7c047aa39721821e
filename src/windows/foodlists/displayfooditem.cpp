/*
 * Shows one food item read-only in a small window without a minimize button.
 * windowOpenFlags::gDisplayFoodWOpen is raised in Event_Open and lowered in Event_Close. Cancel
 * only closes it.
 */
#include "windows/foodlists/displayfooditem.h"

#include <QPushButton>
#include "app/menu.h"
#include "common/globals.h"
#include "ui_displayfooditem.h"
#include "ui/designfonts.h"

displayFoodItem::displayFoodItem() : ui(std::make_unique<Ui::displayFoodItem>())
{
    ui->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Document, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    connect(ui->cancel, &QPushButton::clicked, this, [this] { cancel_Action(); });
}

displayFoodItem::~displayFoodItem() = default;

void displayFoodItem::cancel_Action() { Close(); }

void displayFoodItem::Event_Open() { windowOpenFlags::gDisplayFoodWOpen = true; }

void displayFoodItem::Event_Close() { windowOpenFlags::gDisplayFoodWOpen = false; }
