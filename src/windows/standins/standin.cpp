/*
 * Gives a window its placeholder look: the title, a fresh menu bar, and a 320 by 90 content area
 * with one plain-text label carrying the given line.
 */
#include "windows/standins/standin.h"

#include <QLabel>
#include "app/menu.h"
#include "platform/core/text.h"
#include "platform/gui/window.h"

void DesignStandIn(Window& w, const std::string& title, const std::string& line)
{
    w.SetTitle(title);
    w.setMenuBar(Menu().newMenuBar());
    QWidget* content = w.Content();
    content->resize(320, 90);
    auto* label = new QLabel(content);
    label->setObjectName("standInST");
    // Plain text so the line is shown exactly as given, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(ToDisplay(line));
    label->setGeometry(20, 35, 280, 20);
}
