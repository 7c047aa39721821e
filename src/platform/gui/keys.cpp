/*
 * Turns a key event into the text that handlers compare: fixed control codes for the editing and
 * arrow keys, otherwise the typed text converted to stored bytes.
 */
#include "keys.h"

#include <QKeyEvent>
#include "platform/core/text.h"

std::string KeyString(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return: return Chr(13);
    case Qt::Key_Enter: return Chr(3);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Chr(9);
    case Qt::Key_Backspace: return Chr(8);
    case Qt::Key_Escape: return Chr(27);
    case Qt::Key_Delete: return Chr(127);
    case Qt::Key_Left: return Chr(28);
    case Qt::Key_Right: return Chr(29);
    case Qt::Key_Up: return Chr(30);
    case Qt::Key_Down: return Chr(31);
    default: break;
    }
    return FromTyped(event.text());
}
