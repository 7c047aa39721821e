#include "labeltext.h"

#include <algorithm>

#include <QLabel>
#include "platform/core/text.h"

void SetLabelText(QLabel* label, const std::string& bytes)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(ToDisplay(bytes));
}

std::string LabelText(const QLabel* label) { return FromTyped(label->text()); }

void WidenToText(QLabel* label)
{
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}
