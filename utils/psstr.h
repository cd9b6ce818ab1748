// In-place string functions on caller-owned, NUL-terminated 8-bit buffers.
//
// None of them allocates or checks buffer sizes: the room each needs is the
// caller's duty. Case conversion touches a-z only; a blank is the space (32) only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// One (length, destination) pair of unstr.
struct UnstrField {
    long length;
    char* dest;
};

// unstr's work: cuts source into fields[0..count) in turn, each receiving the next
// length characters (fewer when the source runs out) and a NUL. A length of 0 (or
// less) ends the list. Returns 0.
int unstrFields(const char* source, const UnstrField* fields, std::size_t count);

namespace unstr_detail {
inline void collect(UnstrField*, long) {}  // the closing length (0)
template <class Len, class Dest, class... Rest>
void collect(UnstrField* out, Len length, Dest* dest, Rest... rest)
{
    static_assert(std::is_integral_v<Len>, "unstr: a length must be an integer");
    static_assert(std::is_same_v<Dest, char>, "unstr: a destination must be a char buffer");
    *out = UnstrField{static_cast<long>(length), dest};
    collect(out + 1, rest...);
}
}  // namespace unstr_detail

// unstr(source, length1, dest1, length2, dest2, ..., 0): each destination gets the
// next length characters of source and a NUL. Result 0.
template <class... Pairs>
int unstr(const char* source, Pairs... pairs)
{
    static_assert(sizeof...(pairs) % 2 == 1, "unstr: (length, destination) pairs ended by 0");
    UnstrField fields[sizeof...(pairs) / 2 + 1];
    unstr_detail::collect(fields, pairs...);
    return unstrFields(source, fields, sizeof...(pairs) / 2);
}

// Replaces from by to at every index first..last inclusive (not checked against the length).
void editstr(char* s, char from, char to, int first, int last);
// editstr over the whole string.
void editchr(char* s, char from, char to);
// Removes every trailing CR and LF, in any mix.
void stripcr(char* s);
// Removes every trailing pad.
void unpad(char* s, char pad);
// Removes every leading pad, moving the rest to the front.
void unlead(char* s, char pad);
// unpad then unlead.
void nopad(char* s, char pad);

// Deletes the first occurrence of sub: 0 deleted, 1 not found.
int delstr(char* s, const char* sub);
// delstr until nothing is found, searching from the start each time; returns 1.
// An empty sub deletes nothing.
int delstrall(char* s, const char* sub);
// Sum of the characters taken as signed 8-bit values.
std::int32_t chksumstr(const char* s);
// Sum of the upper-cased characters taken as 0..254; the byte 255 adds -1.
std::int32_t chksumistr(const char* s);
// Inserts ins before position offset of s (s needs room for both and a NUL;
// offset must not exceed the length of s).
void insstr(char* s, const char* ins, int offset);
// 1 when every character is a blank (the empty string too), else 0.
int isblank(const char* s);
// 1 when a and b are equal byte for byte, else 0.
int streq(const char* a, const char* b);
// 1 when a and b are equal ignoring the case of a-z, else 0.
int streqi(const char* a, const char* b);
