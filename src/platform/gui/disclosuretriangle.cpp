/*
 * Makes the button checkable and keeps it out of the keyboard focus, sends each click to
 * Event_Action, and paints a filled triangle whose direction follows the checked state.
 */
#include "disclosuretriangle.h"

#include <QPainter>
#include <QPolygonF>

DisclosureTriangle::DisclosureTriangle(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Event_Action(); });
}

void DisclosureTriangle::Event_Action()
{
    // An empty Action is skipped, so a click on an unwired triangle only flips Value.
    if (Action)
        Action();
}

void DisclosureTriangle::paintEvent(QPaintEvent*)
{
    // Drawn in a 12 x 12 box, centred in whatever size the design gives.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // For a 20 x 16 widget, the shift is (4, 2).
    p.translate((width() - 12) / 2.0, (height() - 12) / 2.0);
    const QPolygonF shape = Value() ? QPolygonF({{1, 3}, {11, 3}, {6, 10}}) : QPolygonF({{3, 1}, {10, 6}, {3, 11}});
    const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? colour.lighter(160) : colour);
    p.drawPolygon(shape);
}
