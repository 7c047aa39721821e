/*
 * Each picture function keeps its own function-static pointer and hands it to kept, which loads
 * from the resources only while that pointer is empty.
 */
#include "pictures.h"

namespace {
PicturePtr kept(PicturePtr& picture, const char* name)
{
    // A failed load leaves the pointer null, so the next call tries the file again.
    if (!picture)
        picture = Picture::FromResources(name);
    return picture;
}
}

PicturePtr arrow2()
{
    static PicturePtr p;
    return kept(p, "arrow2.pct");
}

PicturePtr arrowLft2()
{
    static PicturePtr p;
    return kept(p, "arrowLft2.pct");
}

PicturePtr rightArrow()
{
    static PicturePtr p;
    return kept(p, "rightArrow.pct");
}

PicturePtr leftArrow()
{
    static PicturePtr p;
    return kept(p, "leftArrow.pct");
}

PicturePtr vun128()
{
    static PicturePtr p;
    return kept(p, "vun_128.jpg");
}

PicturePtr toolBadge()
{
    static PicturePtr p;
    return kept(p, "toolBadge.png");
}
