#pragma once
// One-line fields: a text pasted, dropped or committed by an input method into
// a one-line field never brings a line break or a tab with it, since a stored
// name or value is one line. OneLine turns line breaks (CR, LF, a CR LF pair,
// the Unicode line and paragraph separators) and tabs into one space each and
// drops other control characters.
//
// KeepOnOneLine applies OneLine to every change of a field's text, by typing,
// pasting, dropping or code, before the field reports the change (textEdited,
// textChanged). It does this through the field's validator, so a field that
// brings a validator of its own (a number field) is left to it.
#include <QString>

class QLineEdit;

QString OneLine(const QString& text);
void KeepOnOneLine(QLineEdit* field);
