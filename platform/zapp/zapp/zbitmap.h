// A picture from the program's resources.
#pragma once

#include "rc/resource_model.h"

#include <QImage>

class zBitmap {
public:
    explicit zBitmap(const rc::ResourceId& id);
    // A null image makes this false and width() and height() 0, so test it before relying on the
    // size.
    bool valid() const { return !image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};
