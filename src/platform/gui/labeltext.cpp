#include "labeltext.h"

#include <algorithm>
#include <iterator>

#include <QLabel>
#include "platform/core/text.h"

void SetLabelText(QLabel* label, const std::string& bytes)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(ToDisplay(bytes));
}

std::string LabelText(const QLabel* label) { return FromTyped(label->text()); }

void SetLabelColor(QLabel* label, const QColor& color)
{
    const QPalette& now = label->palette();
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    if (std::all_of(std::begin(groups), std::end(groups), [&](QPalette::ColorGroup g) {
            return now.isBrushSet(g, QPalette::WindowText) && now.color(g, QPalette::WindowText) == color;
        }))
        return;
    QPalette p = now;
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void WidenToText(QLabel* label)
{
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}
