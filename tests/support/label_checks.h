#pragma once
// Labels show their whole text. expectLabelsShowWholeText: every one-line
// label of a window shows its whole text, and no control covers it (lines and
// other labels aside). expectEveryLabelShowsWholeText: every label, of one line
// or several, wrapped or not, shows every line whole, within its height and
// inside the window, and no control covers it.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <string>

namespace TestSupport {

// No control but lines and other labels overlaps where the label shows its text.
inline void expectNothingCovers(const QLabel* label, const QRect& shown)
{
    for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* line = qobject_cast<QFrame*>(other);
        if (other == label || other->isHidden() || other->inherits("QLabel") ||
            (line && (line->frameShape() == QFrame::HLine || line->frameShape() == QFrame::VLine)))
            continue;
        EXPECT_FALSE(other->geometry().intersects(shown)) << other->objectName().toStdString();
    }
}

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
        expectNothingCovers(label, shown);
    }
}

// The size the label's text takes as the label lays it out: wrapped at its
// width when it wraps, else one line per line of the text. Blanks at the end
// of a line show nothing.
inline QSize shownTextSize(const QLabel& label)
{
    const QFontMetrics fm(label.font());
    const QString t = label.text();
    if (label.wordWrap())
        return fm.boundingRect(QRect(0, 0, label.width(), 100000), Qt::TextWordWrap | label.alignment(), t).size();
    const QStringList lines = t.split('\n');
    int width = 0;
    for (QString line : lines) {
        while (line.endsWith(' '))
            line.chop(1);
        width = std::max(width, fm.horizontalAdvance(line));
    }
    // One line may sit in a box a little lower than the font, centred in it.
    const int height = lines.size() == 1 ? std::min(fm.height(), label.height())
                                         : static_cast<int>(lines.size() - 1) * fm.lineSpacing() + fm.height();
    return {width, height};
}

inline void expectEveryLabelShowsWholeText(const QWidget* content, const std::string& name)
{
    for (QLabel* label : content->findChildren<QLabel*>()) {
        const QString t = label->text();
        if (t.isEmpty())
            continue;
        SCOPED_TRACE(name + " " + label->objectName().toStdString());
        const QSize needed = shownTextSize(*label);
        EXPECT_LE(needed.width(), label->width()) << t.toStdString();
        EXPECT_LE(needed.height(), label->height()) << t.toStdString();
        const QRect shown = QStyle::alignedRect(Qt::LeftToRight, label->alignment(), needed.boundedTo(label->size()),
                                                label->geometry());
        EXPECT_TRUE(label->parentWidget()->rect().contains(shown)) << t.toStdString();
        expectNothingCovers(label, shown);
    }
}

}
