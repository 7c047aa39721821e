#include "selone.h"

namespace {
constexpr int kCheckColumn = 1;
}

selOne::selOne(QWidget* parent) : Listbox(parent) {}

bool selOne::Event_CellClick(int row, int column, int, int)
{
    for (int r = 0; r < ListCount(); ++r) {
        SetCellCheck(r, kCheckColumn, false);
        SetSelected(r, false);
    }
    if (row == prevSelection) {
        SetCellCheck(row, kCheckColumn, false);
        prevSelection = -1;
    } else {
        SetCellCheck(row, kCheckColumn, true);
        SetSelected(row, true);
        prevSelection = row;
    }
    mySelection = prevSelection;
    if (CellClick)
        CellClick(row, column);
    return true;
}

bool selOne::Event_KeyDown(const std::string& key)
{
    const int code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (code == 13 || code == 3)
        return false;
    const int last = ListCount() - 1;
    // A checked row that no longer exists (a list emptied or refilled without
    // resetting the numbers) is no row to move from.
    const bool checked = prevSelection >= 0 && prevSelection <= last;
    if (code == 31 && checked)
        moveCheck(prevSelection, prevSelection < last ? prevSelection + 1 : 0);
    else if (code == 30 && checked)
        moveCheck(prevSelection, prevSelection > 0 ? prevSelection - 1 : last);
    else if (code != 30 && code != 31 && KeyDown)
        KeyDown(key);
    return true;
}

void selOne::moveCheck(int from, int to)
{
    // The numbers first: the Change raised by the selection below reads them.
    prevSelection = to;
    mySelection = to;
    SetCellCheck(from, kCheckColumn, false);
    SetSelected(from, false);
    SetCellCheck(to, kCheckColumn, true);
    SetSelected(to, true);
    SetScrollPosition(to);
}

void selOne::Event_Change()
{
    // With single selection, selecting one checked row deselects another; without
    // this guard two checked rows would hand the selection back and forth forever.
    if (inChange_)
        return;
    inChange_ = true;
    for (int r = 0; r < ListCount(); ++r)
        if (CellCheck(r, kCheckColumn) && !Selected(r))
            SetSelected(r, true);
    inChange_ = false;
    if (Change)
        Change();
}
