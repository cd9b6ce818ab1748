/*
 * Works from outer rectangles in pixels and clamps right and bottom first, left and top last.
 */
#include "korvex.h"

#include <QGuiApplication>
#include <QScreen>

void centerWindow(zWindow* window, short onParent)
{
    if (!window) return;
    const QRect outer = window->getExterior();
    const int w = outer.width(), h = outer.height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the window's own size stands in.
    const QSize screenSize = screen ? screen->geometry().size() : QSize(w, h);
    int x, y;
    zWindow* parent = window->parentWindow();
    if (onParent && parent) {
        const QRect p = parent->getExterior();
        x = p.left() + (p.width() - w) / 2;
        y = p.top() + (p.height() - h) / 2;
        if (x + w > screenSize.width()) x = screenSize.width() - w;
        if (y + h > screenSize.height()) y = screenSize.height() - h;
    } else {
        x = (screenSize.width() - w) / 2;
        y = (screenSize.height() - h) / 2;
    }
    // Comes last so an oversized window keeps its top left corner: width 1000 on 800 gives -100,
    // then 0.
    if (x <= 0) x = 0;
    if (y <= 0) y = 0;
    window->move(x, y);
}
