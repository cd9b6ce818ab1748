// A colour of the display, held as red, green and blue.
#pragma once

#include <QColor>
#include <cstdint>

class zColor {
public:
    zColor() = default;
    zColor(int red, int green, int blue) : r_(red & 255), g_(green & 255), b_(blue & 255) {}
    // A colour reference: red in the low byte, then green, then blue.
    explicit zColor(std::uint32_t colorRef)
        : r_(colorRef & 255), g_((colorRef >> 8) & 255), b_((colorRef >> 16) & 255)
    {}

    int red() const { return r_; }
    int green() const { return g_; }
    int blue() const { return b_; }
    std::uint32_t colorRef() const
    {
        return std::uint32_t(r_) | std::uint32_t(g_) << 8 | std::uint32_t(b_) << 16;
    }
    QColor toQColor() const { return QColor(r_, g_, b_); }

    bool operator==(const zColor&) const = default;

private:
    int r_ = 0, g_ = 0, b_ = 0;
};
