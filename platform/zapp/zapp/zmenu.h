// A window's menu bar, built from a menu template. While the user
// highlights an item, the window's status line shows the string-table text
// numbered like the item's command; it shows again what it showed before
// when the menu closes.
#pragma once

#include "rc/resource_model.h"
#include "zapp/zevent.h"

#include <QObject>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class zWindow;

class zMenu : public QObject {
public:
    zMenu(zWindow* owner, const rc::ResourceId& menuId);

    bool valid() const { return valid_; }

    template <typename T>
    void setCommand(T* object, int (T::*handler)(zCommandEvt*), int command)
    {
        handlers_[command] = [object, handler](zCommandEvt* e) { return (object->*handler)(e); };
    }

    // The action of a command, or none.
    QAction* action(int command) const;
    // Greys an item out (enabled false), or makes it available again.
    void enable(int command, bool enabled);
    // Runs every time one of the menus opens, before it shows, so that its
    // items can be greyed or made available as things stand then.
    void setBeforeOpen(std::function<void()> step) { beforeOpen_ = std::move(step); }
    QMenuBar* bar() const { return bar_; }

private:
    void addItems(QMenu* menu, const std::vector<rc::MenuItem>& items);
    void hovered(int command);
    void closed();
    void run(int command);

    zWindow* owner_;
    QMenuBar* bar_ = nullptr;
    bool valid_ = false;
    std::map<int, QAction*> actions_;
    std::map<int, std::function<int(zCommandEvt*)>> handlers_;
    std::function<void()> beforeOpen_;
};
