#pragma once
// The food name dialog: while a food of the category "Miscellaneous Calories" is
// added to the day, the user may give the logged copy a name of its own.
// init shows the present name, runs modally and returns the new name, or the
// empty text when the food keeps its name (either button with an empty field,
// "No Name Change; Continue", or the close box). A new dialog for every use.
#include <string>
#include "platform/gui/window.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace Ui { class editFoodNameW; }

class editFoodNameW final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::editFoodNameW> ui;

    editFoodNameW();
    ~editFoodNameW() override;

    std::string init(const std::string& name);

    void PBCancelChange_Action();
    void PBaccept_Action();

    std::string newText;

private:
    // A stored name is at most 255 bytes: typing stops there, on a character boundary.
    void capNewName();
};
