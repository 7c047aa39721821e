#include "common/ui/storedtextfield.h"

#include <QLineEdit>
#include "platform/core/text.h"

namespace {
void capToStoredText(QLineEdit* field)
{
    const QString text = field->text();
    if (FromTyped(text).size() <= kMaxStoredText)
        return;
    // What was just typed or pasted ends at the cursor: cut it back there and keep
    // the text after the cursor whole.
    const int cursor = field->cursorPosition();
    std::string tail = FromTyped(text.mid(cursor));
    if (tail.size() > kMaxStoredText)
        tail = CapBytes(tail, kMaxStoredText);
    const std::string head = CapBytes(FromTyped(text.left(cursor)), kMaxStoredText - tail.size());
    const QString kept = ToDisplay(head);
    field->setText(kept + ToDisplay(tail));
    field->setCursorPosition(static_cast<int>(kept.size()));
}
}

void KeepStorable(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field] { capToStoredText(field); });
}
