// DOS packed dates and times, converted through the local time zone.
#include "dos/datetime.h"

#include <algorithm>

namespace dos {

std::uint16_t packDate(const DateTime& t)
{
    return static_cast<std::uint16_t>(((t.year - 1980) & 0x7F) << 9 | (t.month & 0x0F) << 5 | (t.day & 0x1F));
}

std::uint16_t packTime(const DateTime& t)
{
    return static_cast<std::uint16_t>((t.hour & 0x1F) << 11 | (t.minute & 0x3F) << 5 |
                                      ((t.second / 2) & 0x1F));
}

DateTime unpack(std::uint16_t date, std::uint16_t time)
{
    DateTime t;
    t.year = 1980 + (date >> 9);
    t.month = (date >> 5) & 0x0F;
    t.day = date & 0x1F;
    t.hour = time >> 11;
    t.minute = (time >> 5) & 0x3F;
    t.second = (time & 0x1F) * 2;
    return t;
}

namespace {

// A day before 1980-01-01 00:00 UTC: earlier times fall before 1980 in every
// time zone, so they need no conversion (searches that hand out no times give 0).
constexpr std::time_t before1980Everywhere = 315532800 - 86400;

}  // namespace

void toPacked(std::time_t when, std::uint16_t* date, std::uint16_t* time)
{
    std::tm local{};
    DateTime t;
    if (when >= before1980Everywhere && localtime_r(&when, &local)) {
        t = DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
    }
    if (t.year < 1980)
        t = DateTime{};
    else if (t.year > 2107)
        t = DateTime{2107, 12, 31, 23, 59, 58};
    if (date) *date = packDate(t);
    if (time) *time = packTime(t);
}

std::time_t fromPacked(std::uint16_t date, std::uint16_t time)
{
    DateTime t = unpack(date, time);
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace dos
