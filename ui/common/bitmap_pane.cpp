/*
 * Shows the pane as soon as it is built and paints the picture at the interior's top left corner.
 */
#include "bitmap_pane.h"

zfBitmapPane::zfBitmapPane(zWindow* parent, int bitmapId, zSizer* sizer)
    : zPane(parent, sizer, WS_CHILD), theBitmap(bitmapId)
{
    show();
}

int zfBitmapPane::draw(zDrawEvt*)
{
    const QRect interior = getInterior();
    canvas()->lock();
    canvas()->image(interior.left(), interior.top(), theBitmap.image());
    canvas()->unlock();
    return 1;
}
