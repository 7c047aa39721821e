#pragma once
// A multi-line text area in a form: Tab and Shift+Tab move the focus, as
// in every other field of the window, so a person moving through it with Tab
// leaves the area rather than typing tabs into it. A tab that arrives all the
// same (pasted, dropped, from an input method) becomes a space, as in the
// one-line fields; line breaks stay. What listens to the area's text
// changes after this call never sees a tab.
class QPlainTextEdit;

void TabsMoveTheFocus(QPlainTextEdit& area);
