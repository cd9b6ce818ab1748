/*
 * Checks how calendar fields are packed into the DOS date and time words and unpacked again, and
 * how these convert to and from host time by way of local time.
 */
#include "dos/datetime.h"

#include <gtest/gtest.h>

namespace {

TEST(DosDateTime, PacksFieldsAsDos)
{
    dos::DateTime t{1994, 7, 15, 13, 45, 30};
    // Years count from 1980, so 1994 is 14, and seconds are halved, so 30 is 15.
    EXPECT_EQ(dos::packDate(t), (14 << 9) | (7 << 5) | 15);
    EXPECT_EQ(dos::packTime(t), (13 << 11) | (45 << 5) | 15);
    dos::DateTime back = dos::unpack(dos::packDate(t), dos::packTime(t));
    EXPECT_EQ(back.year, 1994);
    EXPECT_EQ(back.month, 7);
    EXPECT_EQ(back.day, 15);
    EXPECT_EQ(back.hour, 13);
    EXPECT_EQ(back.minute, 45);
    EXPECT_EQ(back.second, 30);
}

TEST(DosDateTime, HostTimeRoundTripsThroughLocalTime)
{
    std::uint16_t date = 0, time = 0;
    // An even second, since an odd one would not survive the halving.
    dos::DateTime t{2021, 3, 4, 5, 6, 8};
    std::time_t host = dos::fromPacked(dos::packDate(t), dos::packTime(t));
    std::tm local{};
    localtime_r(&host, &local);
    EXPECT_EQ(local.tm_year + 1900, 2021);
    EXPECT_EQ(local.tm_hour, 5);
    dos::toPacked(host, &date, &time);
    EXPECT_EQ(date, dos::packDate(t));
    EXPECT_EQ(time, dos::packTime(t));
}

TEST(DosDateTime, TimesOutsideTheDosRangeAreClamped)
{
    std::uint16_t date = 1, time = 1;
    dos::toPacked(0, &date, &time);  // 1970
    EXPECT_EQ(date, dos::packDate(dos::DateTime{}));
    EXPECT_EQ(time, 0);
}

}  // namespace
