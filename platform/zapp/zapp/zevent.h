// The events the layer hands to a window's handlers.
#pragma once

#include <QKeyEvent>
#include <QRect>
#include <QSize>

class zEvent {
public:
    virtual ~zEvent() = default;
};

// A paint: the part of the window to draw.
class zDrawEvt : public zEvent {
public:
    explicit zDrawEvt(const QRect& area) : area_(area) {}
    const QRect& area() const { return area_; }

private:
    QRect area_;
};

// A size change of a window; minimised says the window became an icon.
class zSizeEvt : public zEvent {
public:
    zSizeEvt(QSize newSize, bool minimised) : size_(newSize), minimised_(minimised) {}
    QSize newSize() const { return size_; }
    bool minimised() const { return minimised_; }

private:
    QSize size_;
    bool minimised_;
};

// Virtual-key codes of the keys the program looks at.
enum zVirtualKey : int {
    VK_NONE = 0,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_PRIOR = 0x21,  // Page Up
    VK_NEXT = 0x22,   // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_F1 = 0x70,
};

// A key pressed: its virtual-key code and whether Control was held.
class zKeyEvt : public zEvent {
public:
    zKeyEvt(int virtualKey, bool control) : vk_(virtualKey), control_(control) {}
    static zKeyEvt fromQt(const QKeyEvent& e);
    int virtualKey() const { return vk_; }
    bool controlDown() const { return control_; }

private:
    int vk_;
    bool control_;
};

// A menu command or a button click.
class zCommandEvt : public zEvent {
public:
    explicit zCommandEvt(int id) : id_(id) {}
    int id() const { return id_; }

private:
    int id_;
};
