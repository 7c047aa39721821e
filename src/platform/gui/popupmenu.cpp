#include "popupmenu.h"

#include <QSignalBlocker>
#include "platform/core/text.h"

namespace {
constexpr int kBytesRole = Qt::UserRole + 1;
}

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // A user's choice moves the current row, then reports it as activated.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { moved_ = true; });
    connect(this, &QComboBox::activated, this, [this] {
        if (!moved_)
            return;
        moved_ = false;
        Event_Change();
    });
}

void PopupMenu::AddRow(const std::string& text)
{
    const QSignalBlocker block(this);
    const int before = currentIndex();
    addItem(ToDisplay(text));
    setItemData(count() - 1, QByteArray::fromStdString(text), kBytesRole);
    // QComboBox chooses the first row of an empty menu by itself; we do not.
    if (before != currentIndex())
        setCurrentIndex(before);
    moved_ = false;
}

void PopupMenu::DeleteAllRows()
{
    const QSignalBlocker block(this);
    clear();
    moved_ = false;
}

std::string PopupMenu::List(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const QVariant bytes = itemData(row, kBytesRole);
    return bytes.isValid() ? bytes.toByteArray().toStdString() : FromTyped(itemText(row));
}

void PopupMenu::SetListIndex(int row)
{
    if (row < -1 || row >= count())
        return;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(row);
    }
    moved_ = false;
    Event_Change();
}

void PopupMenu::Event_Change()
{
    if (Change)
        Change();
}
