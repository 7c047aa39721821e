#include "designfonts.h"

#include <QWidget>

void applyDesignFontSizes(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        QFont f = w->font();
        if (w->testAttribute(Qt::WA_SetFont) && f.pointSizeF() > 0) {
            f.setPixelSize(qRound(f.pointSizeF()));
            w->setFont(f);
        }
    }
}
