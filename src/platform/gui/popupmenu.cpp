/*
 * Keeps a closed combo-box menu whose rows hold stored bytes beside their shown text, and whose
 * closed face shows the chosen row shortened to its field. AddRow stores the bytes under a private
 * role and fits the new row. fitRow asks fitted() whether the text shrinks; if it does, the row
 * gets its whole text as a tooltip, and followChosenRow copies the chosen row's tooltip to the
 * widget. fitted() caches results until the room or font changes, and resize, font and style
 * changes refit every row. moved_ pairs currentIndexChanged with the activated that follows, so
 * Change is raised only when the user moves to another row.
 */
#include "popupmenu.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/shortentext.h"

namespace {
// AddRow keeps a row's bytes under this role; List falls back to the shown text for a row that
// lacks it.
constexpr int kBytesRole = Qt::UserRole + 1;
// More texts than any menu of the program holds, so that the fitted texts
// kept never grow without end.
constexpr qsizetype kFittedTextsKept = 4096;
}

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // A user's choice moves the current row, then reports it as activated.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // activated also fires when the user picks the row already chosen, so this flag is what
        // tells a real move from a repeat.
        moved_ = true;
        followChosenRow();
    });
    connect(this, &QComboBox::activated, this, [this] {
        if (!moved_)
            return;
        // Cleared before raising Change, so a second activated without a new index change raises
        // nothing.
        moved_ = false;
        Event_Change();
    });
}

void PopupMenu::AddRow(const std::string& text)
{
    const QSignalBlocker block(this);
    // An empty menu has -1 here; after addItem QComboBox has chosen row 0, which the step below
    // puts back to -1.
    const int before = currentIndex();
    addItem(ToDisplay(text));
    setItemData(count() - 1, QByteArray::fromStdString(text), kBytesRole);
    fitRow(count() - 1);
    // QComboBox chooses the first row of an empty menu by itself; we do not.
    if (before != currentIndex())
        setCurrentIndex(before);
    // Any index change made while signals were blocked never set moved_, but a stale true from
    // before is dropped as well.
    moved_ = false;
}

void PopupMenu::DeleteAllRows()
{
    const QSignalBlocker block(this);
    clear();
    moved_ = false;
    // After clear the current index is -1, whose item data is an invalid QVariant, so the menu's
    // tooltip becomes empty.
    followChosenRow();
}

std::string PopupMenu::List(int row) const
{
    // An out-of-range row, including -1 from Text() with nothing chosen, reads as an empty string.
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
        // Blocked so the index-change lambda neither sets moved_ nor runs; Change is raised below
        // every time instead.
        const QSignalBlocker block(this);
        setCurrentIndex(row);
    }
    moved_ = false;
    followChosenRow();
    Event_Change();
}

void PopupMenu::Event_Change()
{
    if (Change)
        Change();
}

QString PopupMenu::fitted(const QString& text) const
{
    QStyleOptionComboBox option;
    QComboBox::initStyleOption(&option);
    // The style draws the chosen row one pixel inside each side of its field.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The room is the edit field's width less one pixel at each side, matching how the style draws
    // the chosen row.
    const int room = field.width() - 2;
    // Any change of room or font makes every cached fit wrong, and the size check caps the cache.
    // For example, a resize that widens the field by 20 pixels clears it, and each text is
    // measured again.
    if (room != fittedRoom_ || font() != fittedFont_ || fittedTexts_.size() > kFittedTextsKept) {
        fittedTexts_.clear();
        fittedRoom_ = room;
        fittedFont_ = font();
    }
    if (const auto known = fittedTexts_.constFind(text); known != fittedTexts_.constEnd())
        return *known;
    const QFontMetrics fm = fontMetrics();
    // A candidate fits when its pixel width in the widget's font is at most the room.
    return fittedTexts_[text] = ShortenToFit(text, [&](const QString& s) { return fm.horizontalAdvance(s) <= room; });
}

void PopupMenu::initStyleOption(QStyleOptionComboBox* option) const
{
    QComboBox::initStyleOption(option);
    // Only the closed face's text is replaced; itemText keeps the whole row, which List and the
    // open list use.
    option->currentText = fitted(option->currentText);
}

void PopupMenu::fitRow(int row)
{
    const QString text = itemText(row);
    // A row that is not shortened gets an invalid QVariant, which removes any tooltip it had.
    const QVariant tip = fitted(text) == text ? QVariant() : QVariant(PlainToolTip(text));
    // Writes only on a difference, so a refit that changes nothing leaves the model alone.
    if (itemData(row, Qt::ToolTipRole) != tip)
        setItemData(row, tip, Qt::ToolTipRole);
}

void PopupMenu::fitRows()
{
    for (int row = 0; row < count(); ++row)
        fitRow(row);
    followChosenRow();
}

void PopupMenu::followChosenRow()
{
    setToolTip(itemData(currentIndex(), Qt::ToolTipRole).toString());
}

void PopupMenu::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // The base resize runs first, so the field rect measured in fitted() already has the new
    // width.
    fitRows();
}

void PopupMenu::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    // Font and style change the width of texts or of the field, so every row's tooltip may change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRows();
}
