/*
 * Works out where child windows go: each sizer returns a rectangle, and the gravity sizer also
 * cuts its strip off the free area.
 */
#include "zapp/zsizer.h"

QRect zSizer::place(QRect&, const QRect&) const
{
    return rect_;
}

QRect zGravSizer::place(QRect& free, const QRect&) const
{
    // QRect's bottom is top + height - 1, hence the ones: Top with extent 20 in rows 0 to 99 takes
    // 0 to 19 and leaves 20 to 99.
    QRect r = free;
    switch (gravity_) {
    case Top:
        r.setHeight(std::min(extent_, free.height()));
        free.setTop(r.bottom() + 1);
        break;
    case Bottom:
        r.setTop(free.bottom() + 1 - std::min(extent_, free.height()));
        free.setBottom(r.top() - 1);
        break;
    case Left:
        r.setWidth(std::min(extent_, free.width()));
        free.setLeft(r.right() + 1);
        break;
    case Right:
        r.setLeft(free.right() + 1 - std::min(extent_, free.width()));
        free.setRight(r.left() - 1);
        break;
    case Middle: break;
    }
    return r;
}

QRect zSizeWithParent::place(QRect& free, const QRect&) const
{
    return free;
}
