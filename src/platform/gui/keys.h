#pragma once
// Key presses as the text that KeyDown handlers compare: a character for a
// printing key, otherwise the classic control codes: Return 13, keypad Enter 3,
// Tab 9, Backspace 8, Escape 27, Delete 127, left/right/up/down arrows 28/29/30/31.
#include <string>

class QKeyEvent;

std::string KeyString(const QKeyEvent& event);
