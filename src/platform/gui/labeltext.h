#pragma once
// Stored texts in labels: always plain text, shown through ToDisplay (so
// carriage returns become new lines), read back as stored bytes.
#include <string>

class QColor;
class QLabel;

void SetLabelText(QLabel* label, const std::string& bytes);
std::string LabelText(const QLabel* label);
// The label's text colour in every state. Only a new colour touches the
// palette: setting one repolishes the label.
void SetLabelColor(QLabel* label, const QColor& color);
// Makes a one-line label at least as wide as its text; the height and left edge stay.
void WidenToText(QLabel* label);
