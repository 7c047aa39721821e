/*
 * Cuts text back to a byte limit measured in its stored form. The text after the cursor is kept
 * and the part before it is trimmed. The result is then written back into a line edit or text
 * area, with the cursor placed at the cut.
 */
#include "fieldcap.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include "platform/core/text.h"

CappedText CapTyped(const QString& text, int cursor, size_t maxBytes)
{
    if (FromTyped(text).size() <= maxBytes)
        return {text, cursor};
    std::string tail = FromTyped(text.mid(cursor));
    if (tail.size() > maxBytes)
        tail = CapBytes(tail, maxBytes);
    // The tail is capped first, so the subtraction cannot go below zero. The head then gets only
    // the bytes that are left: with a limit of 10 and a 4-byte tail, the head keeps 6.
    const std::string head = CapBytes(FromTyped(text.left(cursor)), maxBytes - tail.size());
    const QString kept = ToDisplay(head);
    return {kept + ToDisplay(tail), static_cast<int>(kept.size())};
}

void CapLineEdit(QLineEdit& field, size_t maxBytes)
{
    const QString text = field.text();
    const CappedText capped = CapTyped(text, field.cursorPosition(), maxBytes);
    // Unchanged text returns here, so the change signal that setText raises again ends at this
    // check.
    if (capped.text == text)
        return;
    field.setText(capped.text);
    field.setCursorPosition(capped.cursor);
}

void CapTextArea(QPlainTextEdit& area, size_t maxBytes)
{
    const QString text = area.toPlainText();
    const CappedText capped = CapTyped(text, area.textCursor().position(), maxBytes);
    if (capped.text == text)
        return;
    {
        // The change below is the cap's own, not the user's.
        const QSignalBlocker quiet(area);
        area.setPlainText(capped.text);
    }
    QTextCursor at = area.textCursor();
    at.setPosition(capped.cursor);
    area.setTextCursor(at);
}
