#pragma once
// Pop-up menus show every row readably. expectChosenRowReadable: the row the
// closed menu shows, as its style draws it, fits the text area the style draws
// it in (the menu's own font), and is the whole row or the row shortened in
// its middle with an ellipsis, the whole row then being the menu's tooltip.
// expectOpenListReadable: in the open list every row too wide for its line has
// its whole text as its tooltip. expectEveryRowReadable: both, for every row
// chosen in turn as the user chooses it; the chosen row is put back.
// expectEveryPopUpReadable: the same for every pop-up of a window.
// Each tells which rows it found shortened or cut (Reached), and a test checks
// its long rows are among them: Qt widens the open list to fit its rows (up to
// the screen's width), so a row merely long is never cut there and the
// open-list check would otherwise pass without testing anything.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>
#include "platform/core/text.h"
#include "platform/gui/popupmenu.h"

namespace TestSupport {

// A category name of 60 characters.
inline const std::string kLongCategory = "Soups, Stews and Chowders Made at Home from Fresh Vegetables";

// The rows (as stored) that a check found shortened in the closed menu and
// too wide for their line in the open list.
struct Reached {
    std::set<std::string> shortened, cutInOpenList;
    Reached& operator+=(const Reached& other)
    {
        shortened.insert(other.shortened.begin(), other.shortened.end());
        cutInOpenList.insert(other.cutInOpenList.begin(), other.cutInOpenList.end());
        return *this;
    }
};

// The check met each of `shortened` shortened when chosen, and each of `cut`
// cut in the open list, so it tested their tooltips.
inline void expectReached(const Reached& reached, std::initializer_list<std::string> shortened,
                          std::initializer_list<std::string> cut)
{
    for (const std::string& row : shortened)
        EXPECT_EQ(reached.shortened.count(row), 1u) << "never shown shortened: " << row;
    for (const std::string& row : cut)
        EXPECT_EQ(reached.cutInOpenList.count(row), 1u) << "never cut in the open list: " << row;
}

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

inline void expectChosenRowReadable(PopupMenu* menu, Reached* reached = nullptr)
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
    if (shown != whole) {
        EXPECT_EQ(menu->toolTip().toStdString(), whole.toStdString());
        if (reached)
            reached->shortened.insert(menu->Text());
    } else {
        EXPECT_TRUE(menu->toolTip().isEmpty()) << menu->toolTip().toStdString();
    }
}

// What hovering over a row of the open list shows as its tooltip. A tooltip
// hidden earlier stays up a moment, so only one this hover showed counts.
inline QString rowToolTip(QAbstractItemView* list, const QModelIndex& row)
{
    list->scrollTo(row);
    const QPoint at = list->visualRect(row).center();
    QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &hover);
    return hover.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

inline void expectOpenListReadable(PopupMenu* menu, Reached* reached = nullptr)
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
            if (reached)
                reached->cutInOpenList.insert(menu->List(row));
        }
    }
    menu->hidePopup();
    QToolTip::hideText();
}

[[nodiscard]] inline Reached expectEveryRowReadable(PopupMenu* menu)
{
    Reached reached;
    const int chosen = menu->ListIndex();
    for (int row = 0; row < menu->ListCount(); ++row) {
        menu->SetListIndex(row);
        expectChosenRowReadable(menu, &reached);
    }
    menu->SetListIndex(chosen);
    expectOpenListReadable(menu, &reached);
    return reached;
}

[[nodiscard]] inline Reached expectEveryPopUpReadable(const QWidget* content)
{
    Reached reached;
    for (PopupMenu* menu : content->findChildren<PopupMenu*>())
        reached += expectEveryRowReadable(menu);
    return reached;
}

}
