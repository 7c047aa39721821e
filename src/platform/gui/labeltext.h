#pragma once
// Stored texts in labels: always plain text, shown through ToDisplay (so
// carriage returns become new lines), read back as stored bytes. Also the
// captions buttons get while the program runs, and tooltips of plain text.
#include <string>

class QColor;
class QFont;
class QString;
class QLabel;
class QPushButton;

void SetLabelText(QLabel* label, const std::string& bytes);
// The stored text the label shows: what ShowFittedName was given, whole, or
// else the label's text.
std::string LabelText(const QLabel* label);
// The label's text colour in every state. Only a new colour touches the
// palette: setting one repolishes the label.
void SetLabelColor(QLabel* label, const QColor& color);
// A tooltip that shows `text` as plain text: Qt shows one that looks like
// markup as rich text.
QString PlainToolTip(const QString& text);
// Makes a one-line label at least as wide as its text; the height and left edge stay.
void WidenToText(QLabel* label);

// A text whose lines are broken where it breaks them; a line wider than
// maxWidth in that font is broken too, at a word boundary where it has one,
// else where it must.
QString BreakToWidth(const QString& text, const QFont& font, int maxWidth);
// A line of a message broken to maxWidth in that font between its words
// only: never inside a name in double quotes (Quoted in text.h), so that no
// line a person copies from it begins or ends inside a name. A word or name
// wider than maxWidth gets a line of its own, broken there for the eye only
// (at line separators, U+2028, which end no paragraph: a line copied with a
// triple click takes it whole).
QString BreakBetweenWords(const QString& line, const QFont& font, int maxWidth);
// Shows a stored text whole in a label that does not wrap on its own: one
// line per line of the text (BreakBetweenWords at maxWidth), but a command
// line (CommandLine in text.h) is never broken, however wide. The label grows to
// its text, never below the size it has (a single line keeps its height);
// its left and top stay. Its text can be selected and copied, with the mouse
// and with the keyboard once it has the focus (a click gives it).
void ShowWholeText(QLabel* label, const std::string& bytes, int maxWidth);

// Shows before + name + after in a label of fixed size: lines broken where the
// text breaks them and at the label's width, no more than its height holds.
// When the whole text needs more, the name alone is shortened in the middle
// with an ellipsis, just enough (ShortenToFit), and the whole name is the
// label's tooltip; otherwise the label has no tooltip. The label fits them
// again whenever its size or font changes, until its text is set otherwise.
void ShowFittedName(QLabel* label, const std::string& before, const std::string& name,
                    const std::string& after = {});

// Gives a button a caption while the program runs and shows it whole: the
// button grows to the caption's text in its font with the style's margins,
// never narrower than the width it had when a caption was first given here
// (its design). A button in the right half of its window at that first
// caption keeps its right edge, any other its left edge, however far it grows
// later; top and height stay.
void SetButtonCaption(QPushButton* button, const std::string& caption);
// The same for the caption the button has now, however it was set.
void FitButtonToCaption(QPushButton* button);
