// FileName: one DOS path held whole (spec) and split into its parts.
#pragma once

#include <cstdint>

class FileName {
public:
    // Component bits of flags, left by split().
    static constexpr std::int16_t hasWildcard = 1;
    static constexpr std::int16_t hasExt = 2;
    static constexpr std::int16_t hasFile = 4;
    static constexpr std::int16_t hasDir = 8;
    static constexpr std::int16_t hasDrive = 16;

    std::int16_t flags = 0;  // component bits of the last split
    char dir[259] = {};      // directory with leading and trailing separator, e.g. \DATA\ .
    char name[13] = {};      // file + ext, e.g. README.TXT
    char drive[10] = {};     // e.g. C:
    char path[266] = {};     // drive + dir, e.g. C:\DATA\ .
    char spec[287] = {};     // the whole path
    char file[9] = {};       // base name, up to 8 characters, wildcards allowed
    char ext[5] = {};        // extension with its dot, up to 4 characters; a lone dot when none
    std::int16_t dnum = 3;   // 0 without a drive letter, 1 = A, 2 = B, 3 = C ...

    // All text fields empty, flags 0, dnum 3.
    FileName() = default;
    // Copies text into spec (as much as fits) and splits it.
    explicit FileName(const char* text);

    // Trims and upper-cases spec, then fills every other field from it.
    void split();
    // Rebuilds spec from drive, dir, file and ext (other fields untouched).
    void join();
    // Rebuilds spec from path and name, then splits.
    void combine();
};
