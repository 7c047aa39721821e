#pragma once
// A message that asks: the box MsgBox shows (MakeMessageBox: its text as a
// message's), with two buttons of the caller's in place of "OK". `stay`
// changes nothing: it is the default, which Return presses wherever the focus
// is, and Escape and the close box answer it too. `goOn` is pressed only by a
// click, or by Space while it has the focus. The box belongs to the window in
// front (MessageParent), as a message does. While a modal seam is installed
// (tests) the seam answers the box instead (ModalSeam::RunQuestion).
#include <memory>
#include <string>

class QDialog;
class QWidget;

// True when `goOn` was pressed.
bool AskBeforeGoingOn(const std::string& text, const std::string& stay, const std::string& goOn);

// The box, for a caller that runs it: accepted for `goOn`, rejected otherwise.
std::unique_ptr<QDialog> MakeQuestionBox(const std::string& text, const std::string& stay, const std::string& goOn,
                                         QWidget* parent = nullptr);
