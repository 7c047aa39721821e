#pragma once
// The program's pictures, read from the resources folder on first use and kept
// for the rest of the run. A picture that did not load gives nullptr and is
// tried again at the next call.
#include "platform/gui/picture.h"

PicturePtr arrow2();       // "arrow2.pct": copy from favorites to base
PicturePtr arrowLft2();    // "arrowLft2.pct": copy from base to favorites
PicturePtr rightArrow();   // "rightArrow.pct": the calendar's next year
PicturePtr leftArrow();    // "leftArrow.pct": the calendar's previous year
PicturePtr vun128();       // "vun_128.jpg": the About window's emblem
PicturePtr toolBadge();    // "toolBadge.png": the About window's tool badge
