/*
 * Builds a menu bar from a menu resource and turns Qt's signals into command numbers. The
 * constructor walks the top level of the template and addItems recurses into the popups; both fill
 * one map from command number to action, which enable later searches. A triggered action ends in
 * run, which calls the handler registered for its number. Hovering over an item and closing a
 * popup show and clear help on the owner's status line.
 */
#include "zapp/zmenu.h"

#include "zapp/zapp.h"
#include "zapp/zstatus.h"
#include "zapp/zwindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

zMenu::zMenu(zWindow* owner, const rc::ResourceId& menuId) : QObject(owner), owner_(owner)
{
    const rc::MenuTemplate* t = app ? app->resources().menu(menuId) : nullptr;
    // With no such menu the map stays empty, so action() answers null and enable() does nothing.
    if (!t) return;
    valid_ = true;
    bar_ = new QMenuBar(owner);
    for (const rc::MenuItem& item : t->items) {
        if (item.kind == rc::MenuItem::Kind::Popup) {
            addItems(bar_->addMenu(item.text), item.items);
        } else if (item.kind == rc::MenuItem::Kind::Command) {
            QAction* a = bar_->addAction(item.text);
            const int command = item.command;
            actions_[command] = a;
            connect(a, &QAction::triggered, this, [this, command] { run(command); });
        }
    }
    owner->setMenuBar(bar_);
}

void zMenu::addItems(QMenu* menu, const std::vector<rc::MenuItem>& items)
{
    connect(menu, &QMenu::aboutToHide, this, [this] { closed(); });
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (beforeOpen_) beforeOpen_();
    });
    for (const rc::MenuItem& item : items) {
        switch (item.kind) {
        case rc::MenuItem::Kind::Separator: menu->addSeparator(); break;
        case rc::MenuItem::Kind::Popup: addItems(menu->addMenu(item.text), item.items); break;
        case rc::MenuItem::Kind::Command: {
            QAction* a = menu->addAction(item.text);
            const int command = item.command;
            // A command number used twice keeps its last action here, so enable() reaches that one
            // alone, while both items still run the command.
            actions_[command] = a;
            connect(a, &QAction::triggered, this, [this, command] { run(command); });
            connect(a, &QAction::hovered, this, [this, command] { hovered(command); });
            break;
        }
        }
    }
}

QAction* zMenu::action(int command) const
{
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void zMenu::enable(int command, bool enabled)
{
    if (QAction* a = action(command)) a->setEnabled(enabled);
}

void zMenu::hovered(int command)
{
    zStatusLine* line = owner_->statusLine();
    if (!line || !app || !app->resources().hasString(command)) return;
    line->showMenuHelp(app->resources().string(command));
}

void zMenu::closed()
{
    if (zStatusLine* line = owner_->statusLine()) line->endMenuHelp();
}

void zMenu::run(int command)
{
    // Help is cleared before the handler runs, so it cannot linger on the status line during a
    // long command.
    closed();
    auto it = handlers_.find(command);
    if (it == handlers_.end()) return;
    // The event lives on this stack frame; a handler must not keep the pointer.
    zCommandEvt e(command);
    it->second(&e);
}
