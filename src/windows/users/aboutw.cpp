/*
 * Builds the About window from its Designer form, modal and hidden when made, with the two
 * pictures set as canvas backdrops. Init shows the disclosure controls, collapses the window to
 * kCollapsedHeight and shows it modally. The triangle's action switches between the two heights,
 * and between the "More" caption and none. The listed keys and any click on the window close it.
 */
#include "windows/users/aboutw.h"

#include <QLabel>
#include "app/menu.h"
#include "ui/designfonts.h"
#include "ui/pictures.h"
#include "platform/gui/canvas.h"
#include "platform/gui/disclosuretriangle.h"
#include "platform/gui/labeltext.h"
#include "ui_aboutw.h"

aboutW::aboutW() : ui(std::make_unique<Ui::aboutW>())
{
    SetFrame(Frame::Modal);
    SetVisibleWhenMade(false);
    setMenuBar(Menu().newMenuBar());
    ui->setupUi(Content());
    SetTitle("About");
    applyDesignFontSizes(Content());
    ui->Canvas2->SetBackdrop(vun128());
    ui->Canvas1->SetBackdrop(toolBadge());
    ui->DisclosureTriangle1->Action = [this] { DisclosureTriangle1_Action(); };
}

aboutW::~aboutW() = default;

void aboutW::Init()
{
    ui->DisclosureTriangle1->setVisible(true);
    ui->DisclosureText->setVisible(true);
    SetLeft(Left() + 25);
    SetHeight(kCollapsedHeight);
    ShowModal();
}

void aboutW::DisclosureTriangle1_Action()
{
    const bool open = ui->DisclosureTriangle1->Value();
    // An open triangle hides the "More" caption, since the expanded text is now showing.
    SetLabelText(ui->DisclosureText, open ? "" : "More");
    SetHeight(open ? kExpandedHeight : kCollapsedHeight);
}

bool aboutW::Event_KeyDown(const std::string& key)
{
    // Only the key's first byte picks the case. An empty key maps to 0, which matches no case, so
    // it leaves the window open.
    switch (key.empty() ? 0 : static_cast<unsigned char>(key[0])) {
    case 13:    // Return
    case 3:     // Enter
    case 27:    // Escape
    case 8:     // Backspace
    case 127:   // Delete
        Close();
        break;
    default:
        break;
    }
    return false;
}

bool aboutW::Event_MouseDown(int, int)
{
    Close();
    return false;
}
