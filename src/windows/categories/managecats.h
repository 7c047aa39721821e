#pragma once
// The category manager: shows the current user, previews the categories of a
// user chosen from the user list, resets the current user's categories to the
// built-in ones, imports another user's, and opens the rename and reorder
// windows (at most one of them at a time).
//
// Another user's categories are read without opening their diary (a visit,
// store/uservisit.h): the current user and the category variables stay as
// they are. A visit that cannot read them stops the operation with nothing
// written. A visit closes an open rename window; a refresh asked for while a
// visit runs (the rename window's Close event asks for one) does nothing: the
// operation in progress fills the preview.
//
// The manager and its children act only for the user they show: when another
// window made someone else current, a preview, reset, import, rename or
// reorder first shows the current user, says so and does nothing else.
//
// The current user's categories not read are shown as not read: the preview
// lists none and a note over it says why. Opening the manager reads them
// again, and so does each of its buttons, which goes on only once they are
// read; the children show them as not read alike.
#include <functional>
#include <memory>
#include <string>
#include <QPointer>
#include "common/categories.h"
#include "platform/gui/window.h"

class QLabel;
namespace Ui { class manageCats; }

class manageCats;

// Shows in `note` why the current user's categories were not read, or hides
// it where `unread` is empty: the note of the manager and of its children.
void ShowCategoriesNotRead(QLabel* note, const std::string& unread);

// Categories not read are read again, and the manager shows them (they are
// read alone where it is gone): true, and the caller then fills itself anew
// and goes no further. False where they were read already.
bool ReadCategoriesAgain(manageCats* manager);

class manageCats final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::manageCats> ui;

    manageCats();
    ~manageCats() override;

    void init(Window* callingW);
    void finishedPB_Action();
    void rearrangeCatsB_Action();
    void renameCatsB_Action();
    void resetCategories_Action();
    void importCats_Action();
    void CategoriesPopUp_Change() {}
    void UserNamesPopUp_Change();
    // Refills the preview with importUser's categories; after a change of the
    // current user made elsewhere, shows the current user instead.
    void refreshCategories();
    // False, after showing the current user and saying so, when the current
    // user is no longer the one shown. The children ask it before they save.
    bool showsCurrentUser();
    // Where the categories were not read, they are read again and shown;
    // false where they still are not. The children ask it before they save.
    bool categoriesRead();

    // Over the preview of the current user's categories not read.
    QLabel* notReadNote = nullptr;

    QPointer<Window> callingW;
    std::string saveTheUser;   // the user the manager shows and acts for
    bool firstRun = true;      // until init has run, a choice of user previews nothing
    std::string importUser;    // the user the preview shows and an import copies from

protected:
    void Event_Close() override;

private:
    // Reads `user`'s categories, closes an open rename window and runs `look`
    // on them. False, after the reader's message, when they could not be read.
    bool visit(const std::string& user, const std::function<void(const Categories::Snapshot&)>& look);
    // The label, the preview, the user pop-up and any open child, for the
    // current user, who becomes the user shown and the one to import from.
    void showCurrentUser();
    void fillPreview(const Categories::Snapshot& shown);
    // The preview of the current user's own categories, or the note where
    // they were not read; open children that showed them as not read are
    // filled again.
    void fillOwnPreview();

    bool visiting_ = false;
};
