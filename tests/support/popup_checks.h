#pragma once
// Pop-up menus show every row readably. expectChosenRowReadable: the row the
// closed menu shows, as its style draws it, fits the text area the style draws
// it in (the menu's own font), and is the whole row or the row shortened in
// its middle with an ellipsis, the whole row then being the menu's tooltip.
// expectOpenListReadable: in the open list every row too wide for its line has
// its whole text as its tooltip. expectEveryRowReadable: both, for every row
// chosen in turn as the user chooses it; the chosen row is put back.
// expectEveryPopUpReadable: the same for every pop-up of a window.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <string>
#include <vector>
#include "platform/core/text.h"
#include "platform/gui/popupmenu.h"

namespace TestSupport {

// A category name of 60 characters.
inline const std::string kLongCategory = "Soups, Stews and Chowders Made at Home from Fresh Vegetables";

// The application's style, keeping every item text it draws and where.
class DrawnTextStyle : public QProxyStyle {
public:
    DrawnTextStyle() : QProxyStyle(QApplication::style()->name()) {}
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        drawn.push_back({rect, text});
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    struct Text {
        QRect rect;
        QString text;
    };
    mutable std::vector<Text> drawn;
};

// `shown` is `whole`, or `whole` with a part of its middle replaced by an
// ellipsis; the ends kept are not empty.
inline void expectWholeOrShortenedInTheMiddle(const QString& shown, const QString& whole)
{
    if (shown == whole)
        return;
    const QString ellipsis(QChar(0x2026));
    ASSERT_FALSE(whole.contains(ellipsis)) << "a row of the test's own has no ellipsis";
    ASSERT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
    const QString head = shown.section(ellipsis, 0, 0).trimmed(), tail = shown.section(ellipsis, 1).trimmed();
    EXPECT_FALSE(head.isEmpty()) << shown.toStdString();
    EXPECT_FALSE(tail.isEmpty()) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(head)) << shown.toStdString();
    EXPECT_TRUE(whole.endsWith(tail)) << shown.toStdString();
    EXPECT_LT(head.size() + tail.size(), whole.size()) << shown.toStdString();
}

// The chosen row as the closed menu draws it, and where; empty, with a test
// failure, when it draws other than one text.
inline DrawnTextStyle::Text drawnChosenRow(PopupMenu* menu)
{
    DrawnTextStyle style;
    menu->setStyle(&style);
    menu->grab();
    menu->setStyle(QApplication::style());
    EXPECT_EQ(style.drawn.size(), 1u);
    return style.drawn.size() == 1 ? style.drawn.front() : DrawnTextStyle::Text{};
}

inline void expectChosenRowReadable(PopupMenu* menu)
{
    const QString whole = ToDisplay(menu->Text());
    SCOPED_TRACE(menu->objectName().toStdString() + " row " + std::to_string(menu->ListIndex()) + " \"" +
                 whole.toStdString() + "\"");
    const auto [area, shown] = drawnChosenRow(menu);
    if (area.isNull())
        return;
    EXPECT_LE(menu->fontMetrics().horizontalAdvance(shown), area.width()) << shown.toStdString();
    EXPECT_TRUE(menu->rect().contains(area));
    expectWholeOrShortenedInTheMiddle(shown, whole);
    if (shown != whole)
        EXPECT_EQ(menu->toolTip().toStdString(), whole.toStdString());
    else
        EXPECT_TRUE(menu->toolTip().isEmpty()) << menu->toolTip().toStdString();
}

// What hovering over a row of the open list shows as its tooltip.
inline QString rowToolTip(QAbstractItemView* list, const QModelIndex& row)
{
    const QPoint at = list->visualRect(row).center();
    QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

inline void expectOpenListReadable(PopupMenu* menu)
{
    SCOPED_TRACE(menu->objectName().toStdString() + " open");
    menu->showPopup();
    QAbstractItemView* list = menu->view();
    for (int row = 0; row < menu->ListCount(); ++row) {
        const QModelIndex index = list->model()->index(row, menu->modelColumn());
        const QString whole = ToDisplay(menu->List(row));
        EXPECT_EQ(index.data().toString(), whole);
        if (list->fontMetrics().horizontalAdvance(whole) > list->visualRect(index).width()) {
            EXPECT_EQ(rowToolTip(list, index).toStdString(), whole.toStdString()) << row;
        }
    }
    menu->hidePopup();
    QToolTip::hideText();
}

inline void expectEveryRowReadable(PopupMenu* menu)
{
    const int chosen = menu->ListIndex();
    for (int row = 0; row < menu->ListCount(); ++row) {
        menu->SetListIndex(row);
        expectChosenRowReadable(menu);
    }
    menu->SetListIndex(chosen);
    expectOpenListReadable(menu);
}


inline void expectEveryPopUpReadable(const QWidget* content)
{
    for (PopupMenu* menu : content->findChildren<PopupMenu*>())
        expectEveryRowReadable(menu);
}

}
