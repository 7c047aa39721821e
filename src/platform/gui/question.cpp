/*
 * Builds a two-button question on top of the program's message box and runs it. MakeQuestionBox
 * swaps the message's buttons for `stay`, which rejects and is the default, and `goOn`, which
 * accepts. AskBeforeGoingOn shows the box either through an installed ModalSeam or as a modal
 * message, and reports whether it ended accepted.
 */
#include "question.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include "application.h"
#include "modalseam.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"

std::unique_ptr<QDialog> MakeQuestionBox(const std::string& text, const std::string& stay, const std::string& goOn,
                                         QWidget* parent)
{
    std::unique_ptr<QDialog> box = MakeMessageBox(text, parent);
    auto* buttons = box->findChild<QDialogButtonBox*>();
    if (buttons) {
        // The message's own buttons are removed; a box that has none gets a new button box added
        // to its layout.
        buttons->clear();
    } else {
        buttons = new QDialogButtonBox(box.get());
        box->layout()->addWidget(buttons);
    }
    // Neither button answers Return for itself when it has the focus: the
    // box's default does, and that is `stay`.
    auto* stayButton = new QPushButton(ToDisplay(stay));
    auto* goOnButton = new QPushButton(ToDisplay(goOn));
    stayButton->setObjectName(QStringLiteral("stay"));
    goOnButton->setObjectName(QStringLiteral("goOn"));
    for (QPushButton* b : {stayButton, goOnButton})
        b->setAutoDefault(false);
    stayButton->setDefault(true);
    buttons->addButton(stayButton, QDialogButtonBox::RejectRole);
    // The destructive role only places `goOn` in the platform's order; the connections below set
    // the result.
    buttons->addButton(goOnButton, QDialogButtonBox::DestructiveRole);
    QDialog* dialog = box.get();
    QObject::connect(stayButton, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(goOnButton, &QPushButton::clicked, dialog, &QDialog::accept);
    // The box starts with focus on the harmless answer.
    stayButton->setFocus();
    return box;
}

bool AskBeforeGoingOn(const std::string& text, const std::string& stay, const std::string& goOn)
{
    // An answer ends what the action said, as a message's OK does: it begins
    // no action of its own.
    const PersonsAction::InMessageScope asking;
    if (ModalSeam* seam = ModalSeam::Current()) {
        // Made without a parent, because the seam answers it and never shows it in front of a
        // window.
        const std::unique_ptr<QDialog> box = MakeQuestionBox(text, stay, goOn);
        seam->RunQuestion(CommandsOnce(text), *box);
        // The seam's answer is read from the result it left on the box.
        return box->result() == QDialog::Accepted;
    }
    const std::unique_ptr<QDialog> box = MakeQuestionBox(text, stay, goOn, MessageParent());
    return ExecMessageBox(*box) == QDialog::Accepted;
}
