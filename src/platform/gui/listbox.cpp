/*
 * Builds a flat, single-level row list on a QTreeWidget. Rows are built off the list by newRow,
 * one at a time or in a Rows batch, and then inserted. A cell keeps its exact bytes under
 * kBytesRole whenever its shown text would not give them back. Column widths are worked out from a
 * stored spec string again on every resize and show. Header presses, cell clicks, keys, selection
 * changes and focus reach the owner's handlers through the Event_ methods. Typed letters choose a
 * row through typed_ and FindTypedRow, and a drag reorder carries this list's address and a row
 * index so that dropEvent moves the row itself.
 */
#include "listbox.h"

#include <algorithm>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolTip>
#include "keys.h"
#include "labeltext.h"
#include "platform/core/text.h"

namespace {
// Role that holds a cell's original bytes. It is set only for texts that are not plain ASCII free
// of CR and LF, so Cell reads it first and otherwise falls back to the shown text.
constexpr int kBytesRole = Qt::UserRole;
// A dragged row: the list it comes from (compared, never followed) and its row.
constexpr char kRowFormat[] = "application/x-kavora-listbox-row";

// Rows compare by the pressed column's text, ignoring letter case.
class Row : public QTreeWidgetItem {
public:
    Row() = default;
    // Uses the owning tree's sort column, or column 0 for a row not yet in a list. For example
    // "apple" sorts before "Banana" because letter case is ignored.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return QString::compare(text(column), other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// Cells are drawn as usual. A cell that shows its text cut short has the whole
// text as its tooltip; one shown whole has none.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes over only tooltip events on valid cells that have no tooltip of their own. The full
    // style option is built first, so the measurement uses the cell's real font, text and rect. A
    // cell that fits goes back to the default handling.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (!isCut(cell))
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // Passing option.rect keeps the tooltip up only while the pointer stays inside this cell.
        QToolTip::showText(event->globalPos(), PlainToolTip(cell.text), view->viewport(), option.rect);
        event->accept();
        return true;
    }

private:
    // Whether the style shows less than the whole text: it keeps one line of
    // the cell's text room, less a margin on either side.
    static bool isCut(const QStyleOptionViewItem& cell)
    {
        // Empty text never counts as cut, and any line break always does, because only one line is
        // drawn.
        if (cell.text.isEmpty())
            return false;
        if (cell.text.contains(QLatin1Char('\n')))
            return true;
        const QWidget* widget = cell.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // For example, text 132 px wide in a 136 px text rect with a focus margin of 2 (so margin
        // 3) is cut, since 132 > 136 - 6.
        return QFontMetricsF(cell.font).horizontalAdvance(cell.text) > room.width() - 2 * margin;
    }
};
}

// Sets the list up flat: no decoration or indentation, one selected row at a time, no editing and
// no horizontal scrolling. Header sections are fixed, so only applyWidths sizes them. Sorting
// stays off, so rows keep the order they were added in until SortBy or a header press.
Listbox::Listbox(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSortingEnabled(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of 0 lets applyWidths give a column any small pixel width it computes.
    header()->setMinimumSectionSize(0);
    header()->setSectionsClickable(true);
    setItemDelegate(new CellDelegate(this));
    // With sorting off, Qt never sorts on a header click; only headerClicked decides the order.
    connect(header(), &QHeaderView::sectionClicked, this, &Listbox::headerClicked);
    // Every selection change, whether by the user, by SetSelected or by a drop, reaches
    // Event_Change.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { Event_Change(); });
}

// ---- rows

namespace {
// Texts of plain ASCII without line breaks read back from the shown text byte
// for byte, so only the others keep a copy of their bytes.
bool readsBackFromDisplay(std::string_view text)
{
    // For example "abc" qualifies, while a text with any byte of 0x80 or more, or a CR or LF,
    // keeps its bytes. Tabs and other control bytes below 0x20 still count as reading back.
    return std::all_of(text.begin(), text.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b < 0x80 && b != '\r' && b != '\n';
    });
}

// Qualifying bytes map one to one through Latin-1, so the text alone stores them. Any other text
// stores its bytes under kBytesRole and shows the ToDisplay rendering of them.
void putCell(QTreeWidgetItem* item, int column, std::string_view text)
{
    if (readsBackFromDisplay(text)) {
        item->setText(column, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        return;
    }
    const std::string bytes(text);
    item->setData(column, kBytesRole, QByteArray::fromStdString(bytes));
    item->setText(column, ToDisplay(bytes));
}
}

// The row gets its cells before it joins the list, so that setting them tells
// no view; an empty cell reads back empty unset.
QTreeWidgetItem* Listbox::newRow(std::span<const std::string_view> cells) const
{
    // Cells beyond the span stay unset. Every checkbox column in types_ gets an unchecked box,
    // even past the given cells, so CellCheck reads false rather than finding no state.
    auto* item = new Row;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c)
        if (!cells[static_cast<size_t>(c)].empty())
            putCell(item, c, cells[static_cast<size_t>(c)]);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Matches the flags SetDragReorder gives rows already in the list, so a row added later can be
    // dragged too.
    if (dragDropMode() == QAbstractItemView::InternalMove)
        flags |= Qt::ItemIsDragEnabled;
    item->setFlags(flags);
    for (int c = 0; c < static_cast<int>(types_.size()); ++c)
        if (types_[c] == TypeCheckbox)
            item->setCheckState(c, Qt::Unchecked);
    return item;
}

QTreeWidgetItem* Listbox::row(int index) const
{
    // Gives nullptr for any index outside 0..count-1. Every public per-row call treats that as
    // nothing to do.
    return index >= 0 && index < topLevelItemCount() ? topLevelItem(index) : nullptr;
}

void Listbox::AddRow(const std::string& text)
{
    const std::string_view cell(text);
    // A one-cell span over the text. An empty text leaves the row with no cell set.
    addTopLevelItem(newRow({&cell, 1}));
}

void Listbox::AddRow(const std::vector<std::string>& cells)
{
    // The views point into `cells`, which outlives newRow; putCell makes its own copy of anything
    // it keeps.
    const std::vector<std::string_view> views(cells.begin(), cells.end());
    addTopLevelItem(newRow(views));
}

Listbox::Rows::Rows(Rows&& other) noexcept : list_(other.list_), items_(std::move(other.items_))
{
    // Empties the source so that its destructor frees nothing the new batch now owns.
    other.items_.clear();
}

// Frees only rows never handed to AddRows, because AddRows clears items_ once the tree takes them.
Listbox::Rows::~Rows() { qDeleteAll(items_); }

Listbox::Rows Listbox::NewRows(int expected) const
{
    Rows rows(*this);
    // A negative guess reserves nothing.
    rows.items_.reserve(std::max(0, expected));
    return rows;
}

void Listbox::Rows::Add(std::initializer_list<std::string_view> cells)
{
    // Each row takes the list's drag flag and column types as they stand at the moment Add is
    // called.
    items_.append(list_->newRow({cells.begin(), cells.size()}));
}

void Listbox::AddRows(Rows& rows)
{
    if (rows.items_.isEmpty())
        return;
    // Ownership passes to the tree. Clearing the batch next keeps its destructor from deleting
    // rows the list now holds.
    addTopLevelItems(rows.items_);
    rows.items_.clear();
}

// clear deletes every row item; the headings, widths and column types stay.
void Listbox::DeleteAllRows() { clear(); }

// ---- cells

std::string Listbox::Cell(int index, int column) const
{
    const QTreeWidgetItem* item = row(index);
    if (!item || column < 0)
        return {};
    // Stored bytes take precedence. Otherwise the shown text is turned back by FromTyped, and a
    // negative column or a missing row reads as an empty string.
    const QVariant bytes = item->data(column, kBytesRole);
    return bytes.isValid() ? bytes.toByteArray().toStdString() : FromTyped(item->text(column));
}

bool Listbox::CellCheck(int index, int column) const
{
    const QTreeWidgetItem* item = row(index);
    // Only a fully checked state reads true, so a cell with no box or a partly checked one reads
    // false.
    return item && column >= 0 && item->data(column, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void Listbox::SetCellCheck(int index, int column, bool checked)
{
    // Out-of-range rows and negative columns are ignored.
    if (QTreeWidgetItem* item = row(index); item && column >= 0)
        item->setCheckState(column, checked ? Qt::Checked : Qt::Unchecked);
}

// ---- columns

void Listbox::SetColumnCount(int count)
{
    // At least one column always remains, and widths are laid out again for the new count.
    setColumnCount(std::max(1, count));
    applyWidths();
}

void Listbox::SetColumnWidths(const std::string& widths)
{
    // The spec is kept so that every resize and show can lay it out again against the current
    // width.
    columnWidths_ = widths;
    applyWidths();
}

void Listbox::SetColumnType(int column, ColumnType type)
{
    if (column < 0)
        return;
    // Columns up to the one named get TypeDefault, so types_ may be shorter than the column count;
    // an entry that is missing means a plain column.
    if (column >= static_cast<int>(types_.size()))
        types_.resize(column + 1, TypeDefault);
    types_[column] = type;
    // Existing rows follow at once. A checkbox column gives an unchecked box to rows that have no
    // state yet and keeps any state already set. Any other type removes the check state, which
    // takes the box away.
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        if (type == TypeCheckbox && !item->data(column, Qt::CheckStateRole).isValid())
            item->setCheckState(column, Qt::Unchecked);
        else if (type != TypeCheckbox)
            item->setData(column, Qt::CheckStateRole, QVariant());
    }
}

void Listbox::SetHeading(int column, const std::string& text)
{
    if (column >= 0)
        headerItem()->setText(column, ToDisplay(text));
}

// For example, with a 400 px viewport and "0%,100,*,*", column 0 gets 0 and is hidden, column 1
// gets 100, and the two shared columns split 300 at 150 each. A part that parses as neither a
// percent nor a number, a negative number, and any column past the spec's end all count as shared.
void Listbox::applyWidths()
{
    const int n = columnCount();
    // Before the viewport is laid out its width is 0, so the widget's own width is used instead.
    const int total = viewport()->width() > 0 ? viewport()->width() : width();
    const QStringList parts = QString::fromStdString(columnWidths_).split(QLatin1Char(','));
    std::vector<int> px(n, -1);
    int used = 0, shared = 0;
    for (int c = 0; c < n; ++c) {
        const QString part = c < parts.size() ? parts[c].trimmed() : QString();
        bool ok = false;
        if (part.endsWith(QLatin1Char('%'))) {
            const double pct = part.chopped(1).toDouble(&ok);
            if (ok)
                px[c] = static_cast<int>(total * pct / 100.0);
        } else if (!part.isEmpty() && part != QLatin1String("*")) {
            const int v = part.toInt(&ok);
            if (ok)
                px[c] = v;
        }
        if (px[c] >= 0)
            used += px[c];
        else
            ++shared;
    }
    // Shared columns split what the fixed ones leave, rounded down. They get 0, and so are hidden,
    // once the fixed widths use up the whole width.
    const int share = shared > 0 ? std::max(0, total - used) / shared : 0;
    for (int c = 0; c < n; ++c) {
        const int w = px[c] >= 0 ? px[c] : share;
        // A zero width hides the column rather than sizing it, and a later positive width shows it
        // again.
        setColumnHidden(c, w <= 0);
        if (w > 0)
            setColumnWidth(c, w);
    }
}

void Listbox::SortBy(int column, Qt::SortOrder order)
{
    // The column and order are remembered so that the next header press on the same column can
    // flip them. sortItems sorts once through Row::operator< and leaves sorting off, so rows added
    // later go at the end.
    sortColumn_ = column;
    sortOrder_ = order;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    sortItems(column, order);
}

void Listbox::headerClicked(int column)
{
    // A handler that returns true keeps the rows as they are.
    if (Event_HeaderPressed(column))
        return;
    // For example, three presses on column 2 give ascending, then descending, then ascending. A
    // press on a different column always starts ascending.
    const Qt::SortOrder order =
        column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortBy(column, order);
}

// ---- selection and scrolling

bool Listbox::Selected(int index) const
{
    const QTreeWidgetItem* item = row(index);
    return item && item->isSelected();
}

void Listbox::SetSelected(int index, bool selected)
{
    QTreeWidgetItem* item = row(index);
    if (!item)
        return;
    const QModelIndex at = indexFromItem(item);
    // The Rows flag acts on the whole row. In single selection ClearAndSelect drops the old row
    // first, while Deselect leaves any other selected rows alone.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (!selected)
        flags |= QItemSelectionModel::Deselect;
    else if (selectionMode() == QAbstractItemView::SingleSelection)
        flags |= QItemSelectionModel::ClearAndSelect;
    else
        flags |= QItemSelectionModel::Select;
    selectionModel()->select(at, flags);
}

void Listbox::SetListIndex(int index)
{
    // An index outside the list clears the selection, so -1 selects none.
    if (row(index))
        SetSelected(index, true);
    else
        clearSelection();
}

void Listbox::SetScrollPosition(int index)
{
    // A negative index scrolls to the top row; an index past the end does nothing.
    if (QTreeWidgetItem* item = row(std::max(0, index)))
        scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void Listbox::SetDragReorder(bool on)
{
    setDragEnabled(on);
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // Rows move between rows, never into one another.
    invisibleRootItem()->setFlags(invisibleRootItem()->flags() | Qt::ItemIsDropEnabled);
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        // Every existing row loses drop-enabled, and gains or loses drag-enabled with `on`. Rows
        // added later get the drag flag from newRow.
        Qt::ItemFlags flags = item->flags() & ~Qt::ItemIsDropEnabled;
        item->setFlags(on ? flags | Qt::ItemIsDragEnabled : flags & ~Qt::ItemIsDragEnabled);
    }
}

// ---- moving rows by dragging

QMimeData* Listbox::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only a single-row drag carries the row format. Its value is this list's address as a decimal
    // number, a space, then the row index, which draggedRow checks.
    QMimeData* data = QTreeWidget::mimeData(items);
    if (data && items.size() == 1)
        data->setData(kRowFormat, QByteArray::number(reinterpret_cast<quintptr>(this)) + ' ' +
                                      QByteArray::number(indexOfTopLevelItem(items.front())));
    return data;
}

void Listbox::startDrag(Qt::DropActions supportedActions)
{
    // Falls back to Qt's drag unless the list is in InternalMove mode and the current row is
    // selected. The drag image is a grab of that row, with the hot spot where the pointer sits
    // within it.
    QTreeWidgetItem* item = currentItem();
    if (dragDropMode() != QAbstractItemView::InternalMove || !item || !item->isSelected()) {
        QTreeWidget::startDrag(supportedActions);
        return;
    }
    // Qt's own drag would delete the row after a move; here the drop has moved it
    // already, so the drag only carries it.
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData({item}));
    const QRect rect = visualItemRect(item);
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    // Only MoveAction is offered, and the result of exec is not used, so nothing removes the row
    // once the drag ends.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

int Listbox::draggedRow(const QMimeData* data) const
{
    // A drag from another list, from another program, or naming a row that no longer exists gives
    // -1: the address must match this list and the row must exist now.
    if (!data || dragDropMode() != QAbstractItemView::InternalMove || !data->hasFormat(kRowFormat))
        return -1;
    const QList<QByteArray> parts = data->data(kRowFormat).split(' ');
    if (parts.size() != 2 || parts[0].toULongLong() != reinterpret_cast<quintptr>(this))
        return -1;
    bool isNumber = false;
    const int index = parts[1].toInt(&isNumber);
    return isNumber && row(index) ? index : -1;
}

bool Listbox::acceptRowDrag(QDropEvent* event)
{
    // Runs after the base handler, so its accept or ignore is the final one for the event.
    if (draggedRow(event->mimeData()) < 0) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    return true;
}

void Listbox::dragEnterEvent(QDragEnterEvent* event)
{
    QTreeWidget::dragEnterEvent(event);   // auto-scroll and the drop indicator
    acceptRowDrag(event);
}

void Listbox::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidget::dragMoveEvent(event);
    acceptRowDrag(event);
}

void Listbox::dropEvent(QDropEvent* event)
{
    // The base dropEvent is not called. The drag state, auto-scroll and drop indicator are reset
    // here before the row is moved.
    const int from = draggedRow(event->mimeData());
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (from < 0) {
        event->ignore();
        return;
    }
    // Between rows: above a row's upper half, below its lower half, after the
    // last row below them all.
    const QPoint pos = event->position().toPoint();
    const QModelIndex at = indexAt(pos);
    // A point below every row (no item under it) sends the row to the end.
    int to = topLevelItemCount();
    if (at.isValid())
        to = at.row() + (pos.y() < visualRect(at).center().y() ? 0 : 1);
    // Taking the row out first shifts later rows up, so a target below it is one less. Dragging
    // row 1 below row 3 gives 4, then 3, and the row ends at index 3. A drop on either half of row
    // 1 itself gives 1 or 2, and both end at 1 with no move.
    if (to > from)
        --to;
    if (to != from)
        insertTopLevelItem(to, takeTopLevelItem(from));
    // The moved row becomes the selection, which also fires Event_Change.
    SetListIndex(to);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// ---- events

bool Listbox::Event_HeaderPressed(int column) { return HeaderPressed ? HeaderPressed(column) : false; }
// The pixel offsets within the cell are for subclasses; the handler gets only the row and column.
bool Listbox::Event_CellClick(int r, int column, int, int) { return CellClick ? CellClick(r, column) : false; }
void Listbox::Event_Change()
{
    if (Change)
        Change();
}
bool Listbox::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
void Listbox::Event_GotFocus()
{
    if (GotFocus)
        GotFocus();
}

// Only left presses on a cell go to Event_CellClick. Focus is taken first with the mouse reason,
// so GotFocus can fire before the click is reported.
bool Listbox::clickAt(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return false;
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const QRect cell = visualRect(index);
    return Event_CellClick(index.row(), index.column(), pos.x() - cell.x(), pos.y() - cell.y());
}

void Listbox::mousePressEvent(QMouseEvent* event)
{
    if (clickAt(event)) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void Listbox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a click like the first.
    if (!clickAt(event))
        QTreeWidget::mousePressEvent(event);
    // The event is always accepted, so it never goes on to the parent.
    event->accept();
}

void Listbox::keyPressEvent(QKeyEvent* event)
{
    const std::string key = KeyString(*event);
    // typedKey is asked before Event_KeyDown. A typed letter is accepted even when no row matches,
    // and it never reaches Qt's own handling.
    if (typedKey(*event)) {
        if (!(KeyDown && KeyDown(key)))
            findTyped(event->text());
        event->accept();
        return;
    }
    if (Event_KeyDown(key)) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- choosing a row by typing

namespace {
// The desktop interval is read on each call, so a change of setting applies from the next key.
TypedPrefix::Millis typingMoment() { return TypedPrefix::Millis(QApplication::keyboardInputInterval()); }
}

bool Listbox::typedKey(const QKeyEvent& event) const
{
    // Shortcuts are never typing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // typed_ is only consulted here; the key is passed to Type later, in findTyped.
    return typed_.Takes(event.text(), TypedPrefix::Now(), typingMoment());
}

void Listbox::keyboardSearch(const QString& search)
{
    // Qt's own calls are held to the same rule as key presses, so text that typing would not take
    // chooses nothing.
    if (search.isEmpty() || !typed_.Takes(search, TypedPrefix::Now(), typingMoment()))
        return;
    findTyped(search);
}

void Listbox::findTyped(const QString& text)
{
    // The search starts from chosenRow and compares each row's shown text in the name column,
    // looked up by row index.
    const TypedPrefix::Search search = typed_.Type(text, TypedPrefix::Now(), typingMoment());
    const int column = nameColumn();
    const int found = FindTypedRow(topLevelItemCount(), chosenRow(), search,
                                   [this, column](int r) { return topLevelItem(r)->text(column); });
    if (found >= 0)
        chooseTyped(found);
}

// For example, with column 0 hidden, column 1 a checkbox and column 2 shown, the name is column 2.
// If every shown column is a checkbox the first of them is used, and with none shown, column 0.
int Listbox::nameColumn() const
{
    int firstShown = -1;
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        if (c >= static_cast<int>(types_.size()) || types_[c] != TypeCheckbox)
            return c;
        if (firstShown < 0)
            firstShown = c;
    }
    return std::max(firstShown, 0);
}

int Listbox::chosenRow() const
{
    int first = -1;
    // Takes the smallest top row among valid top-level ranges, whatever order the ranges come in.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.isValid() && !range.parent().isValid() && (first < 0 || range.top() < first))
            first = range.top();
    return first;
}

void Listbox::chooseTyped(int index)
{
    QTreeWidgetItem* item = row(index);
    // Scrolls even when the row is already chosen, so it always comes into view.
    scrollToItem(item);
    // A click on the chosen row of a check list would clear its check.
    if (item->isSelected())
        return;
    const int column = nameColumn();
    const QModelIndex at = indexFromItem(item, column);
    const QRect cell = visualRect(at);
    // The click lands in the middle of the name cell. A handler that returns true leaves the
    // selection alone.
    if (Event_CellClick(index, column, cell.width() / 2, cell.height() / 2))
        return;
    // setCurrentIndex also moves the current row, so the arrow keys go on from the found row.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Listbox::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // Focus gained through code, window activation or popups does not fire GotFocus.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        Event_GotFocus();
}

void Listbox::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    // Percent and shared widths depend on the viewport width, so they are computed again once the
    // base handler has resized it.
    applyWidths();
}

void Listbox::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    // On show the viewport has its laid-out width, so percent widths are computed against it.
    applyWidths();
}
