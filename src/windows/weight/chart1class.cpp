/*
 * Draws the grid chart on a canvas: its defaults and one drawing on Open, then the whole chart
 * again at every Paint.
 */
#include "windows/weight/chart1class.h"

chart1Class::chart1Class(QWidget* parent) : Canvas(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void chart1Class::Event_Open()
{
    setDefaults();
    DrawGrid(Surface());
    Canvas::Event_Open();
}

void chart1Class::Event_Paint(Graphics& g)
{
    DrawGrid(g);
    Canvas::Event_Paint(g);
}

void chart1Class::drawNow() { DrawGrid(Surface()); }
