// A scroller that can also take the key-down messages of its owner window,
// so that the keys scroll the window the way its bars do.
#pragma once

#include "zapp/zevent.h"
#include "zapp/zscroll.h"

class zWindow;

class zScrollerWKeyboard : public zScroller {
public:
    explicit zScrollerWKeyboard(zWindow* owner);
    ~zScrollerWKeyboard() override;

    // Hooks the owner's key-down messages: each goes to processKeyboard
    // first; a key it reports as used (1) goes no further.
    void setKeyProcessing();
    void removeKeyProcessing();
    virtual int processKeyboard(zKeyEvt*) { return 0; }

private:
    class KeyHook;
    KeyHook* hook_ = nullptr;
};
