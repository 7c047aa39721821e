#pragma once
// Reading and clicking the check lists of a window as a user does.
#include <QHeaderView>
#include <QTest>
#include <string>
#include <vector>
#include "ui/selone.h"

namespace TestSupport {

// The texts of one column of a list, top to bottom.
inline std::vector<std::string> column(const Listbox* list, int c)
{
    std::vector<std::string> out;
    for (int r = 0; r < list->ListCount(); ++r)
        out.push_back(list->Cell(r, c));
    return out;
}

// A user's click on a row of a check list.
inline void clickRow(selOne* list, int row)
{
    const QPoint at(list->columnViewportPosition(2) + list->columnWidth(2) / 2,
                    list->visualItemRect(list->topLevelItem(row)).center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

inline void clickHeader(Listbox* list, int column)
{
    QHeaderView* h = list->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}

}
