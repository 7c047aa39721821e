/*
 * Builds the hidden label used as a not-read note, and fills it. MakeNotReadNote only creates and
 * places it; ShowNotRead sets its text and visibility whenever the store's state may have changed.
 */
#include "ui/notreadnote.h"

#include <QLabel>
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"

QLabel* MakeNotReadNote(QWidget* parent, const QRect& area, const char* name)
{
    auto* note = new QLabel(parent);
    note->setObjectName(name);
    note->setAlignment(Qt::AlignCenter);
    note->setAutoFillBackground(true);
    note->setFrameShape(QFrame::Box);
    note->setMargin(12);
    note->setGeometry(area);
    note->hide();
    return note;
}

void ShowNotRead(QLabel* note, const std::string& heading, const std::string& why, const std::string& wayOn)
{
    // A reason holding a command is shown without it, and the closing sentence points to the
    // read's message instead.
    const bool command = GivesCommand(why);
    if (why.empty())
        SetLabelText(note, "");
    else
        ShowFittedName(note, heading + Chr(13) + Chr(13), command ? WithoutCommands(why) : why,
                       Chr(13) + Chr(13) + wayOn + (command ? "; its message gives the command to run." : "."));
    note->setVisible(!why.empty());
    // Raised on every call so that the note stays above sibling controls, whatever order they were
    // made in.
    note->raise();
}
