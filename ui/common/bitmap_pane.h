// A child pane that shows one picture of the resources at its own size; the
// parameters dialog and the About box both show logos with it.
#pragma once

#include "zapp/zbitmap.h"
#include "zapp/zwindow.h"

class zfBitmapPane : public zPane {
public:
    zfBitmapPane(zWindow* parent, int bitmapId, zSizer* sizer);
    int draw(zDrawEvt*) override;

private:
    zBitmap theBitmap;
};
