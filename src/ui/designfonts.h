#pragma once
// The text sizes of the window designs, applied to a window's controls.
class QWidget;

// Gives every control below `root` whose design sets a font its size in pixels.
void applyDesignFontSizes(QWidget* root);
