// DOS packed dates and times, in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace dos {

// date = (year - 1980) << 9 | month << 5 | day; time = hour << 11 | minute << 5 | second / 2.
struct DateTime {
    int year = 1980, month = 1, day = 1;   // 1980..2107, 1..12, 1..31
    int hour = 0, minute = 0, second = 0;  // 0..23, 0..59, 0..58 (even)
};

std::uint16_t packDate(const DateTime& t);
std::uint16_t packTime(const DateTime& t);
DateTime unpack(std::uint16_t date, std::uint16_t time);

// Host time to packed local date and time, clamped to 1980-01-01 .. 2107-12-31 23:59:58.
void toPacked(std::time_t t, std::uint16_t* date, std::uint16_t* time);
// Packed local date and time to host time.
std::time_t fromPacked(std::uint16_t date, std::uint16_t time);

}  // namespace dos
