// A small formatter of our own: the C library's printf would accept
// conversions (%n, %f, ...) that a format read from a resource must never reach.
#include "windows/wsprintf.h"

#include <cstdint>
#include <string>

namespace {

// Counts only what it stores: once capacity - 1 characters are in, further ones are dropped
// silently. So length stays a valid index for the closing NUL.
struct Sink {
    char* out;
    int capacity;  // NUL included
    int length = 0;
    void put(char c)
    {
        if (length < capacity - 1) out[length++] = c;
    }
    void put(const std::string& s)
    {
        for (char c : s) put(c);
    }
};

std::string digits(uint32_t v, unsigned base, bool upper)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    // The body runs before the test, so 0 gives "0" and not an empty string. Remainders come
    // lowest digit first, hence the insertion at the front: 26 in base 16 gives "a", then "1a".
    do {
        s.insert(s.begin(), set[v % base]);
        v /= base;
    } while (v != 0);
    return s;
}

}  // namespace

int wvnsprintf(char* out, int capacity, const char* format, va_list args)
{
    // With no room even for the NUL, nothing is written, so out is not terminated in this case.
    if (out == nullptr || capacity <= 0) return 0;
    Sink sink{out, capacity};
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            sink.put(*p);
            continue;
        }
        // Keeps the place of the '%' so that an unknown conversion can be copied out whole.
        const char* start = p++;
        bool left = false, zero = false;
        for (;; ++p) {
            if (*p == '-')
                left = true;
            else if (*p == '0')
                zero = true;
            else
                break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        // -1 means no precision was given; "%.s" sets 0, which empties the text.
        int precision = -1;
        if (*p == '.') {
            precision = 0;
            ++p;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        }
        bool longArg = false;
        // An 'h' is skipped without effect; 'l' selects the type read from args, which must match
        // what the caller passed.
        if (*p == 'l' || *p == 'h') longArg = (*p++ == 'l');
        std::string field;
        bool numeric = true;
        switch (*p) {
        case 'd':
        case 'i': {
            // Windows passes 16-bit ints unless 'l' is given; here every int is 32 bits.
            int32_t v = longArg ? int32_t(va_arg(args, long)) : int32_t(va_arg(args, int));
            // Negated in 64 bits because -2147483648 has no positive counterpart in 32.
            const uint32_t magnitude = v < 0 ? uint32_t(-(int64_t)v) : uint32_t(v);
            field = std::string(v < 0 ? "-" : "") + digits(magnitude, 10, false);
            break;
        }
        case 'u':
            field =
                digits(longArg ? uint32_t(va_arg(args, unsigned long)) : va_arg(args, unsigned), 10, false);
            break;
        case 'x':
        case 'X':
            field = digits(longArg ? uint32_t(va_arg(args, unsigned long)) : va_arg(args, unsigned), 16,
                           *p == 'X');
            break;
        case 'c':
            field = std::string(1, char(va_arg(args, int)));
            numeric = false;
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            // The string is copied up to its NUL before the precision cuts it, so it must be
            // terminated even with "%.3s".
            field = s ? s : "(null)";
            if (precision >= 0 && int(field.size()) > precision) field.resize(size_t(precision));
            numeric = false;
            break;
        }
        case '%': sink.put('%'); continue;
        default:
            // Not a conversion: shown as written.
            for (const char* q = start; q <= p && *q; ++q) sink.put(*q);
            // Steps back so that the loop's ++p lands on the NUL again and ends there, not beyond
            // it.
            if (*p == '\0') --p;
            continue;
        }
        int pad = width - int(field.size());
        if (pad > 0 && !left) {
            if (zero && numeric) {
                // Zeros go after the sign: "%06d" with -42 has pad 3 and gives "-00042".
                size_t at = (!field.empty() && field[0] == '-') ? 1 : 0;
                field.insert(at, size_t(pad), '0');
            } else {
                field.insert(0, size_t(pad), ' ');
            }
            // Keeps the loop below from padding again on the right; only left-aligned fields reach
            // it with pad still positive.
            pad = 0;
        }
        sink.put(field);
        for (; pad > 0; --pad) sink.put(' ');
    }
    out[sink.length] = '\0';
    return sink.length;
}

int wnsprintf(char* out, int capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = wvnsprintf(out, capacity, format, args);
    va_end(args);
    return n;
}

int wsprintf(char* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The limit is passed whatever the real size of out, so the caller's buffer must hold the
    // whole result, up to 1024 bytes.
    int n = wvnsprintf(out, WSPRINTF_LIMIT, format, args);
    va_end(args);
    return n;
}
