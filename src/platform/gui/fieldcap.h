#pragma once
// Typed text that feeds a stored text stops at the most bytes the store can
// hold: what was just typed or pasted (it ends at the cursor) is cut back on a
// character boundary; the text after the cursor stays whole. Call from the
// field's text-change signal.
#include <cstddef>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

struct CappedText {
    QString text;
    int cursor = 0;
};
// `text` with the cursor at `cursor`, cut to at most maxBytes as stored.
CappedText CapTyped(const QString& text, int cursor, size_t maxBytes);

void CapLineEdit(QLineEdit& field, size_t maxBytes);
void CapTextArea(QPlainTextEdit& area, size_t maxBytes);
