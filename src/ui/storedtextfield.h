#pragma once
// A one-line field whose text is stored: typing or pasting stops where the text
// would pass 255 bytes, on a character boundary.
class QLineEdit;

void KeepStorable(QLineEdit* field);
