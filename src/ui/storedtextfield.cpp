/*
 * Ties each text change of a field to CapLineEdit, so its text is cut back to kMaxStoredText.
 */
#include "ui/storedtextfield.h"

#include <QLineEdit>
#include "platform/core/text.h"
#include "platform/gui/fieldcap.h"

void KeepStorable(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field] { CapLineEdit(*field, kMaxStoredText); });
}
