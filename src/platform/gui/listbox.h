#pragma once
// Listbox: a multi-column list of rows (promotable from a QTreeWidget in a .ui).
// Rows and columns count from 0. Cells hold stored bytes, shown as plain text;
// a cell written beyond the current column count keeps its text and shows once
// the list has that many columns. The program's lists keep a hidden key in
// column 0 (width "0%"), so a row keeps its key wherever sorting moves it.
//
// ColumnWidths: a text like "0%,10%,90%": percentages of the list's width,
// plain numbers are pixels, missing or "*" entries share what is left; a width
// of 0 hides the column.
// ColumnType TypeCheckbox: the cells of that column show a check box that only
// CellCheck changes; Qt never toggles it, a click is reported to the owner.
// A cell too narrow for its text shows it cut short with an ellipsis and has
// the whole text as its tooltip; a cell that shows its text whole has none.
//
// Handlers (leave empty for none); subclasses override the Event_ methods:
//   HeaderPressed(column) -> true keeps the order; false (or no handler) sorts
//     the rows by that column as text, ascending, then descending on the next
//     press. Rows are never sorted while they are added.
//   CellClick(row, column) -> true: handled, the list does nothing more (no
//     selection change); false: the row is selected as usual.
//   Change() (the selection changed, by the user or by code),
//   KeyDown(key as keys.h gives it) -> true: handled,
//   GotFocus() only when the user moves the focus in, by mouse or Tab.
// Typing chooses a row (typedprefix.h): a letter typed goes to the KeyDown
// handler (never to a subclass's Event_KeyDown); one the handler leaves makes
// the first row whose name begins with the letters typed within a moment the
// chosen row, as a click on its name would (Event_CellClick, then the usual
// selection), and scrolls it into view. The name is the first shown column that
// is not a check-box column. A row already chosen stays as it is, and no row
// beginning so leaves the list as it is. A space is typing only within a prefix.
// The moment is the desktop's keyboard input interval (400 ms unless set).
// SetDragReorder(true) lets the user drag rows to new places. The list moves a
// dropped row itself, so a drop moves it the same way whoever sends the drag
// events.
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <QTreeWidget>
#include "typedprefix.h"

class Listbox : public QTreeWidget {
    Q_OBJECT
public:
    enum ColumnType { TypeDefault = 0, TypeCheckbox = 2 };

    explicit Listbox(QWidget* parent = nullptr);

    std::function<bool(int column)> HeaderPressed;
    std::function<bool(int row, int column)> CellClick;
    std::function<void()> Change;
    std::function<bool(const std::string& key)> KeyDown;
    std::function<void()> GotFocus;

    // Rows
    void AddRow(const std::string& text = {});
    void AddRow(const std::vector<std::string>& cells);
    // Rows gathered first and added at the end in one step, so that a view
    // hears of them once:
    //   Listbox::Rows rows = list.NewRows(expected);   // room for that many
    //   rows.Add({key, "", name});   // cells as AddRow takes them
    //   list.AddRows(rows);          // leaves `rows` empty; rows of this list only
    // Rows never added are freed with the batch.
    class Rows {
    public:
        Rows(Rows&& other) noexcept;
        Rows& operator=(Rows&&) = delete;
        ~Rows();
        void Add(std::initializer_list<std::string_view> cells);

    private:
        friend class Listbox;
        explicit Rows(const Listbox& list) : list_(&list) {}
        const Listbox* list_;
        QList<QTreeWidgetItem*> items_;
    };
    Rows NewRows(int expected = 0) const;
    void AddRows(Rows& rows);
    void DeleteAllRows();
    int ListCount() const { return topLevelItemCount(); }

    // Cells
    std::string Cell(int row, int column) const;
    bool CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, bool checked);

    // Columns
    void SetColumnCount(int count);
    void SetColumnWidths(const std::string& widths);
    void SetColumnType(int column, ColumnType type);
    void SetHeading(int column, const std::string& text);
    void SetHasHeading(bool shown) { setHeaderHidden(!shown); }
    // Sorts the rows by a column as text now.
    void SortBy(int column, Qt::SortOrder order);

    // Selection and scrolling
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    void SetListIndex(int row);     // -1 selects none
    void SetScrollPosition(int row);   // the first visible row

    void SetDragReorder(bool on);

    // Qt's own search by typed text goes to the list's.
    void keyboardSearch(const QString& search) override;

protected:
    virtual bool Event_HeaderPressed(int column);
    virtual bool Event_CellClick(int row, int column, int x, int y);
    virtual void Event_Change();
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_GotFocus();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* newRow(std::span<const std::string_view> cells) const;   // not yet in the list
    QTreeWidgetItem* row(int index) const;
    bool clickAt(QMouseEvent* event);
    void applyWidths();
    void headerClicked(int column);
    int draggedRow(const QMimeData* data) const;   // -1: not a row of this list
    bool acceptRowDrag(QDropEvent* event);
    bool typedKey(const QKeyEvent& event) const;
    void findTyped(const QString& text);
    int nameColumn() const;
    int chosenRow() const;   // the first selected row, -1 for none
    void chooseTyped(int row);

    std::string columnWidths_;
    std::vector<ColumnType> types_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    TypedPrefix typed_;
};
