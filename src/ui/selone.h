#pragma once
// selOne: the single-choice check list. At most one row carries a check mark in
// column 1, and that row is also the selected one. A click anywhere in a row
// checks it (clearing every other row), a click on the checked row clears it;
// the up and down arrows move the check, wrapping at the ends, and scroll the
// checked row to the top. Return and Enter pass to the window (its default
// button); letters typed check a row as a click on it would (see Listbox);
// every other key is consumed.
//
// mySelection is the chosen row and prevSelection the checked row (0-based,
// -1 for none). Windows read them and set them whenever they fill or empty the
// list; a new list has both at 0. The window's handlers: GotFocus and
// HeaderPressed as on any Listbox; CellClick, KeyDown and Change are raised
// after the list's own handling (their results are not used).
#include <cstdint>
#include <string>
#include "platform/gui/listbox.h"

class selOne : public Listbox {
    Q_OBJECT
public:
    explicit selOne(QWidget* parent = nullptr);

    std::string myColWdths;
    int32_t mySelection = 0;
    int32_t prevSelection = 0;

protected:
    bool Event_CellClick(int row, int column, int x, int y) override;
    bool Event_KeyDown(const std::string& key) override;
    void Event_Change() override;

private:
    void moveCheck(int from, int to);
    bool inChange_ = false;   // selecting rows below raises Change again
};
