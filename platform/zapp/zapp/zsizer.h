// Sizers say where a child window goes inside its parent's client area, and
// are asked again whenever the parent changes size.
#pragma once

#include <QRect>

class zSizer {
public:
    zSizer() = default;
    // A fixed place, in the parent's client coordinates.
    zSizer(int x, int y, int width, int height) : rect_(x, y, width, height) {}
    explicit zSizer(const QRect& rect) : rect_(rect) {}
    virtual ~zSizer() = default;

    // free: the part of the parent's client area the children placed before
    // this one left over. A docking sizer takes its share out of it.
    virtual QRect place(QRect& free, const QRect& client) const;

protected:
    QRect rect_;
};

// Docks a child at one side of the free area, `extent` pixels thick; middle
// gravity fills what is left.
class zGravSizer : public zSizer {
public:
    enum Gravity { Top, Bottom, Left, Right, Middle };
    zGravSizer(Gravity gravity, int extent = 0) : gravity_(gravity), extent_(extent) {}
    QRect place(QRect& free, const QRect& client) const override;
    void extent(int pixels) { extent_ = pixels; }
    int extent() const { return extent_; }

private:
    Gravity gravity_;
    int extent_;
};

// Sizes a child with its parent: the whole free client area.
class zSizeWithParent : public zSizer {
public:
    QRect place(QRect& free, const QRect& client) const override;
};
