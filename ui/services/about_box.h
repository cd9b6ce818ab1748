// The About box: the title picture, the version lines, the logo of the
// KORVEX project and a few lines about it, stacked and centred.
#pragma once

#include "zapp/zdialog.h"

#include <QRect>

class zfBitmapPane;

class DAbout : public zFormDialog {
public:
    DAbout(zWindow* parent, const rc::ResourceId& templateId);
    ~DAbout() override;

    // Sizes the box, centres it on the screen and stacks its parts.
    void adjustSize();
    // Draws three lines, each centred on its own width, into pane p.
    void aboutText(zWindow* p, const char* l1, const char* l2, const char* l3);

    zPushButton* pOk = nullptr;
    zPane* pAboutPane1 = nullptr;
    zPane* pAboutPane2 = nullptr;
    zfBitmapPane* makerLogo = nullptr;
    zfBitmapPane* titlePicture = nullptr;
    QRect interior;
    QRect textRect;
    QRect makerLogoRect, titleRect, aboutPane1Rect, aboutPane2Rect, okRect;
};

// The text lines of the box.
extern const char aboutVersion[];  // "Version 1.0"
extern const char aboutFor[];      // "for Windows"
extern const char aboutNotice[];
extern const char aboutMaker1[];
extern const char aboutMaker2[];
extern const char aboutMaker3[];
