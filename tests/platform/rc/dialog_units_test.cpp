/*
 * Checks the conversion of dialog units to pixels, for single lengths and for a whole rectangle.
 * Horizontal units are quarters of the base width and vertical ones eighths of the base height,
 * with halves rounded away from zero.
 */
#include "rc/dialog_units.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One base serves as both width and height, so each row tests both divisors.
struct UnitCase {
    int units;
    int base;
    int horizontal;  // units × base / 4, rounded
    int vertical;    // units × base / 8, rounded
};

class DialogUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(DialogUnits, ScaleByTheFontsBaseUnits)
{
    const UnitCase c = GetParam();
    const rc::BaseUnits base{c.base, c.base};
    EXPECT_EQ(rc::horizontalPixels(c.units, base), c.horizontal);
    EXPECT_EQ(rc::verticalPixels(c.units, base), c.vertical);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogUnits,
                         ::testing::Values(UnitCase{0, 8, 0, 0}, UnitCase{4, 8, 8, 4},
                                           UnitCase{299, 8, 598, 299},
                                           UnitCase{1, 7, 2, 1},     // 1.75 and 0.875 round up
                                           UnitCase{3, 6, 5, 2},     // 4.5 rounds away from zero, 2.25 down
                                           UnitCase{-3, 6, -5, -2},  // negatives mirror the positives
                                           UnitCase{30000, 16, 120000, 60000}),  // no 16-bit overflow
                         [](const auto& row) {
                             // Test names allow no minus sign, so -3 at base 6 becomes
                             // "minus3UnitsAtBase6".
                             const int units = row.param.units;
                             return (units < 0 ? "minus" + std::to_string(-units) : std::to_string(units)) +
                                    "UnitsAtBase" + std::to_string(row.param.base);
                         });

// The two bases differ so that swapped axes would show: 15 × 8 / 4 = 30 across, 28 × 16 / 8 = 56
// down.
TEST(DialogUnitsRect, MapsPositionAndSize)
{
    const rc::BaseUnits base{8, 16};
    EXPECT_EQ(rc::toPixels(QRect(15, 28, 220, 110), base), QRect(30, 56, 440, 220));
}

}  // namespace
