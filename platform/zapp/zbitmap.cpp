/*
 * Loads the picture a bitmap resource names; without app or a match, image_ keeps its default.
 */
#include "zapp/zbitmap.h"

#include "zapp/zapp.h"

zBitmap::zBitmap(const rc::ResourceId& id)
{
    const rc::BitmapRef* ref = app ? app->resources().bitmap(id) : nullptr;
    if (ref) image_ = QImage(ref->path);
}
