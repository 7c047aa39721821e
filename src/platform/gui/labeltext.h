#pragma once
// Stored texts in labels: always plain text, shown through ToDisplay (so
// carriage returns become new lines), read back as stored bytes.
#include <string>

class QLabel;

void SetLabelText(QLabel* label, const std::string& bytes);
std::string LabelText(const QLabel* label);
// Makes a one-line label at least as wide as its text; the height and left edge stay.
void WidenToText(QLabel* label);
