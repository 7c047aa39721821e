#pragma once
// Every one-line label of a window shows its whole text, and no control covers
// it (lines and other labels aside).
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <string>

namespace TestSupport {

inline void expectLabelsShowWholeText(const QWidget* content, const std::string& name)
{
    for (QLabel* label : content->findChildren<QLabel*>()) {
        const QString t = label->text();
        if (t.isEmpty() || t.contains('\n') || label->wordWrap())
            continue;
        SCOPED_TRACE(name + " " + label->objectName().toStdString());
        const QFontMetrics fm(label->font());
        // Trailing spaces show nothing.
        QString shownText = t;
        while (shownText.endsWith(' '))
            shownText.chop(1);
        const int advance = fm.horizontalAdvance(shownText);
        EXPECT_LE(advance, label->width()) << t.toStdString();
        const QRect shown = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                                QSize(std::min(advance, label->width()), fm.height()),
                                                label->geometry());
        for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const auto* line = qobject_cast<QFrame*>(other);
            if (other == label || other->isHidden() || other->inherits("QLabel") ||
                (line && (line->frameShape() == QFrame::HLine || line->frameShape() == QFrame::VLine)))
                continue;
            EXPECT_FALSE(other->geometry().intersects(shown)) << other->objectName().toStdString();
        }
    }
}

}
