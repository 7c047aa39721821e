/*
 * Shows the current user's categories in display order, one row per category, and lets the user
 * drag the rows into a new order. Each row is the name in gCategory at the id that gCatOrder holds
 * for that position. Save first defers to the manager and to a re-read of the categories. It then
 * compares the rows with the display order and rebuilds gCatOrder from the row names inside
 * gCurrentData->changeCategories. Resizes of the content area reach placeControls through the
 * event filter. The year-folder helpers at the end only pass theData and tempData on to
 * YearFolders.
 */
#include "windows/categories/rearrangecatw.h"

#include <QEvent>
#include <QPushButton>
#include "common/categories.h"
#include "app/menu.h"
#include "common/globals.h"
#include "ui/designfonts.h"
#include "ui/notreadnote.h"
#include "ui/sourcelists.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/listbox.h"
#include "store/userdata.h"
#include "store/yearfolders.h"
#include "ui_rearrangecatw.h"
#include "windows/categories/managecats.h"

using namespace Globals;

rearrangeCatW::rearrangeCatW() : ui(std::make_unique<Ui::rearrangeCatW>())
{
    ui->setupUi(Content());
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    SetTitle("ReArrange Categories");
    SetResizable(false, true);
    ui->categoryList->SetHasHeading(false);
    ui->categoryList->SetColumnCount(1);
    ui->categoryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->categoryList->SetDragReorder(true);
    connect(ui->PBSave, &QPushButton::clicked, this, [this] { PBSave_Action(); });
    connect(ui->PBClose, &QPushButton::clicked, this, [this] { PBClose_Action(); });
    notReadNote = MakeNotReadNote(Content(), ui->categoryList->geometry(), "notReadNote");
    // Without this filter the content area's resizes would never reach placeControls.
    Content()->installEventFilter(this);
}

rearrangeCatW::~rearrangeCatW() = default;

bool rearrangeCatW::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::Resize)
        placeControls();
    return Window::eventFilter(watched, event);
}

// Only the height changes: the list keeps its top and ends 68 pixels above the
// bottom; the buttons stay 20 pixels above it.
void rearrangeCatW::placeControls()
{
    const int h = Content()->height();
    // For a content height of 400 the list is 400 - 90 = 310 pixels high and the buttons sit at y
    // 360; std::max keeps the height at 0 or more when the area is very short.
    ui->categoryList->setGeometry(20, 22, 288, std::max(0, h - 22 - 68));
    notReadNote->setGeometry(ui->categoryList->geometry());
    ui->PBSave->move(20, h - 40);
    ui->PBClose->move(228, h - 40);
}

void rearrangeCatW::init(manageCats* parent)
{
    parentW = parent;
    // Cleared again in Event_Close.
    windowOpenFlags::gRearrangeCatsOpen = true;
    fillList();
}

void rearrangeCatW::fillList()
{
    // The list is emptied first, so a refill after a refused save never shows rows twice.
    ui->categoryList->DeleteAllRows();
    // Not read, the variables hold the built-in categories, not the user's.
    const std::string unread = SourceLists::Unread("categories");
    ShowCategoriesNotRead(notReadNote, unread);
    // With categories not read, the list stays empty and only the note explains why.
    if (!unread.empty())
        return;
    for (int32_t p = 0; p < gCategoryCount; ++p)
        ui->categoryList->AddRow(gCategory[static_cast<size_t>(gCatOrder[static_cast<size_t>(p)])]);
}

bool rearrangeCatW::orderChanged() const
{
    // A different count already means the order was changed, for example rows added or dropped, so
    // no row is compared.
    if (ui->categoryList->ListCount() != gCategoryCount)
        return true;
    for (int r = 0; r < ui->categoryList->ListCount(); ++r)
        if (ui->categoryList->Cell(r, 0) != gCategory[static_cast<size_t>(gCatOrder[static_cast<size_t>(r)])])
            return true;
    return false;
}

bool rearrangeCatW::makeNewCatOrder()
{
    std::vector<std::string> rows;
    for (int r = 0; r < ui->categoryList->ListCount(); ++r)
        rows.push_back(ui->categoryList->Cell(r, 0));
    // Maps each row name back to its category id; an empty result leaves gCatOrder untouched.
    const auto order = Categories::OrderFromRows(rows, gCategory, gCategoryCount);
    if (!order)
        return false;
    std::copy(order->begin(), order->end(), gCatOrder.begin());
    return true;
}

void rearrangeCatW::PBSave_Action()
{
    // The manager fills this list again for the current user.
    if (parentW && !parentW->showsCurrentUser())
        return;
    // When the categories had to be read again, the list is shown anew and nothing is saved.
    if (ReadCategoriesAgain(parentW)) {
        fillList();
        return;
    }
    if (orderChanged()) {
        bool arranged = true;
        // The lambda's result is passed back to changeCategories, and arranged keeps a copy of it
        // for the check below.
        gCurrentData->changeCategories([&] { return arranged = makeNewCatOrder(); });
        if (!arranged) {
            fillList();
            MsgBox("The categories were changed while this window was open." + Chr(13) +
                   "The list shows them as they are now; arrange them again and press Save.");
            return;
        }
    }
    // The window closes only after an unchanged list or an order that was accepted.
    Close();
}

void rearrangeCatW::PBClose_Action()
{
    Close();
}

void rearrangeCatW::Event_Close()
{
    windowOpenFlags::gRearrangeCatsOpen = false;
    // parentW is a QPointer, so a manager that has been freed is skipped here.
    if (parentW)
        parentW->refreshCategories();
}

bool rearrangeCatW::findUserLogs()
{
    return YearFolders::Scan(gUserFolder, theData);
}

bool rearrangeCatW::readLogF(int32_t n)
{
    return YearFolders::ReadMonth(theData.get(), tempData.get(), n);
}

bool rearrangeCatW::saveLogF(int32_t n)
{
    return YearFolders::SaveMonth(theData.get(), tempData.get(), n);
}
