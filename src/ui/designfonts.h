#pragma once
// The design's point sizes are those of a 72-dpi screen: one point per pixel.
class QWidget;

// Gives every control below `root` whose design sets a font its size in pixels.
void applyDesignFontSizes(QWidget* root);
