// Rows of a drag-reorder list move under a drag of the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include "platform/gui/listbox.h"
#include "platform/gui/window.h"
#include "listbox_checks.h"

using TestSupport::dragRow;

namespace {
class Host : public Window {
public:
    // A window whose single list has no heading row.
    Host()
    {
        Content()->resize(300, 200);
        list = new Listbox(Content());
        list->setGeometry(10, 10, 280, 180);   // rows beyond the bottom: dragging scrolls
        list->SetHasHeading(false);
    }
    Listbox* list;
};

// Reads column 0 of each row, top to bottom.
std::vector<std::string> rows(const Listbox& list)
{
    std::vector<std::string> out;
    for (int r = 0; r < list.ListCount(); ++r)
        out.push_back(list.Cell(r, 0));
    return out;
}

TEST(ListboxDrag, ARowDraggedLandsWhereItWasDropped)
{
    std::unique_ptr<Host> host(Window::Make<Host>());
    Listbox& list = *host->list;
    list.SetDragReorder(true);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("row " + std::to_string(i));
    // Expected orders come from removing the row and inserting it at the target index: moving 3 to
    // 4 gives rows 0, 1, 2, 4, 3, 5 and on, and 6 to 6 leaves all in place.
    const struct { int from, to; } moves[] = {{11, 0}, {0, 11}, {3, 4}, {5, 2}, {6, 6}};
    for (const auto& m : moves) {
        SCOPED_TRACE(std::to_string(m.from) + " -> " + std::to_string(m.to));
        list.DeleteAllRows();
        for (const auto& n : names)
            list.AddRow(n);
        // Lets the rows be laid out before dragRow computes positions from them.
        QApplication::processEvents();
        std::vector<std::string> expected = names;
        const std::string moved = expected[m.from];
        expected.erase(expected.begin() + m.from);
        expected.insert(expected.begin() + m.to, moved);
        EXPECT_TRUE(dragRow(list, m.from, m.to));
        EXPECT_EQ(rows(list), expected);
        EXPECT_EQ(list.ListCount(), 12);
    }
}
}

namespace {
// Exposes Listbox's protected mimeData so that drag data can be built from a second list.
class Probe : public Listbox {
public:
    using Listbox::Listbox;
    using Listbox::mimeData;
};

TEST(ListboxDrag, RowsOfAnotherListOrAListThatDoesNotReorderAreRefused)
{
    std::unique_ptr<Host> host(Window::Make<Host>());
    Listbox& list = *host->list;
    list.SetDragReorder(true);
    for (const char* n : {"a", "b", "c"})
        list.AddRow(n);
    Probe other(host->Content());
    other.SetDragReorder(true);
    for (const char* n : {"x", "y", "z"})
        other.AddRow(n);
    QApplication::processEvents();

    // The other list's last row, dropped on "a".
    std::unique_ptr<QMimeData> data(other.mimeData({other.topLevelItem(2)}));
    const QPoint onA = list.visualItemRect(list.topLevelItem(0)).center();
    QDragEnterEvent enter(onA, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    // Rows dragged from another list are refused already on entering, and the drop that follows
    // changes nothing.
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(onA, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
    EXPECT_EQ(rows(list), (std::vector<std::string>{"a", "b", "c"}));

    // With three rows, dragging to index 3 is refused; after reordering is switched off, any drag
    // is refused.
    EXPECT_FALSE(dragRow(list, 0, 3));
    list.SetDragReorder(false);
    EXPECT_FALSE(dragRow(list, 2, 0));
    EXPECT_EQ(rows(list), (std::vector<std::string>{"a", "b", "c"}));
}
}
