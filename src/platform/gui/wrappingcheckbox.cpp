/*
 * Paints the check box and tests clicks with one style option whose caption is broken to the room
 * beside the indicator, so the click area covers the wrapped lines.
 */
#include "wrappingcheckbox.h"

#include <algorithm>
#include <QStyleOptionButton>
#include <QStylePainter>
#include "labeltext.h"

QStyleOptionButton WrappingCheckBox::wrappedOption() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The caption's room: the box less the indicator and the space after it.
    const QRect room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    // Never below 1, even where the box leaves no room beside the indicator.
    option.text = BreakToWidth(option.text, font(), std::max(1, room.width()));
    return option;
}

void WrappingCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_CheckBox, wrappedOption());
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const
{
    const QStyleOptionButton option = wrappedOption();
    return style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, this).contains(pos);
}
