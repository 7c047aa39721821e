/*
 * Builds a hand-made placeholder About window, hidden when made: a 390 by 499 content area holding
 * the emblem, a plain-text name label and the tool badge. Init later shifts it 25 pixels right,
 * sets its height to 186 and shows it modally.
 */
#include "windows/standins/aboutw.h"

#include <QLabel>
#include "app/menu.h"
#include "common/ui/pictures.h"
#include "platform/gui/canvas.h"

aboutW::aboutW()
{
    SetTitle("About");
    setMenuBar(Menu().newMenuBar());
    SetVisibleWhenMade(false);
    QWidget* content = Content();
    content->resize(390, 499);
    emblem = new Canvas(content);
    emblem->setObjectName("emblem");
    emblem->setGeometry(10, 4, 130, 130);
    emblem->SetBackdrop(vun128());
    auto* name = new QLabel("Kavora 1.07", content);
    name->setObjectName("nameST");
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(156, 60, 209, 20);
    Canvas1 = new Canvas(content);
    Canvas1->setObjectName("Canvas1");
    Canvas1->setGeometry(156, 140, 209, 38);
    Canvas1->SetBackdrop(toolBadge());
}

void aboutW::Init()
{
    SetLeft(Left() + 25);
    SetHeight(186);
    ShowModal();
}
