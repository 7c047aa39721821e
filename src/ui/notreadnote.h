#pragma once
// A note laid over what a window cannot show because its file was not read
// (a day of the food log, a food list, the categories), in place of rows
// that would pretend to be empty: it says what is not shown, why, and what
// reads it again. Hidden while there is nothing to say.
#include <string>

class QLabel;
class QRect;
class QWidget;

// A hidden note named `name` over `area` of `parent`.
QLabel* MakeNotReadNote(QWidget* parent, const QRect& area, const char* name);

// Shows `heading`, then `why`, then `wayOn` (a sentence without its full
// stop) in the note, each a paragraph of its own, and raises it; hides it
// where `why` is empty. A reason too long for the note is shortened in the
// middle, whole in its tooltip. A command is never broken across the note's
// lines: the read's message gives it whole, and the note says so.
void ShowNotRead(QLabel* note, const std::string& heading, const std::string& why, const std::string& wayOn);
