#include "designfonts.h"

#include <QWidget>

void applyDesignFontSizes(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        QFont f = w->font();
        if (w->testAttribute(Qt::WA_SetFont) && f.pointSizeF() > 0) {
            // The design tables give sizes in points but were drawn at 72 dpi, one
            // point per pixel: applied as pixels, the text fills its control as drawn.
            f.setPixelSize(qRound(f.pointSizeF()));
            w->setFont(f);
        }
    }
}
