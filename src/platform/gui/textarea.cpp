#include "textarea.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

namespace {
void spacesForTabs(QPlainTextEdit& area)
{
    QTextDocument* text = area.document();
    QTextCursor tab = text->find(QStringLiteral("\t"));
    if (tab.isNull())
        return;
    // The change below is the area's own, not the person's; one space for
    // one tab keeps the person's cursor where it was.
    const QSignalBlocker quiet(area);
    QTextCursor edit(text);
    edit.beginEditBlock();
    for (; !tab.isNull(); tab = text->find(QStringLiteral("\t"), tab))
        tab.insertText(QStringLiteral(" "));
    edit.endEditBlock();
}
}

void TabsMoveTheFocus(QPlainTextEdit& area)
{
    area.setTabChangesFocus(true);
    QObject::connect(&area, &QPlainTextEdit::textChanged, &area, [&area] { spacesForTabs(area); });
}
