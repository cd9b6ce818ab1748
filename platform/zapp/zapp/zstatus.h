// The status line at the foot of a window. Its text is what the program last
// set, unless overwrite mode is on (then the overwrite text) or a menu item
// is highlighted (then that item's help text).
#pragma once

#include "zapp/zwindow.h"

#include <QString>

class zStatusLine : public zPane {
public:
    zStatusLine(zWindow* parent, zSizer* sizer);

    void setText(const QString& text);
    // While overwrite mode is on, overwriteText replaces what is shown and
    // draws it at once (a long run does not get back to the message loop).
    // Leaving the mode shows the text from before again.
    void enterOverwrite();
    void exitOverwrite();
    void overwriteText(const QString& text);

    // Menu help: shown while an item is highlighted, gone when the menu closes.
    void showMenuHelp(const QString& text);
    void endMenuHelp();

    // What the line shows now.
    QString shownText() const;

    // Height the line chooses for itself with its font.
    int preferredHeight() const;

    int draw(zDrawEvt*) override;

private:
    QString text_, overwriteText_, menuHelp_;
    bool overwrite_ = false, helpShown_ = false;
};

// The ready-made status line: the system font, no clock or keyboard-state
// fields.
class zStatusLineEZ : public zStatusLine {
public:
    zStatusLineEZ(zWindow* parent, zSizer* sizer) : zStatusLine(parent, sizer) {}
};
