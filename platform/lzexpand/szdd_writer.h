// The compressor that matches the SZDD decoder (szdd_reader.h): what the old
// distribution disks held, so that our own distribution can be made with our
// own tools and read back by any SZDD expander.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvw::lz {

// The compressed file of data: the 14-byte header with missingChar (the
// character the compressed file's name lacks, 0 for none) and the expanded
// length, then the LZSS items over the 4096-byte window.
std::vector<unsigned char> compressSzdd(const unsigned char* data, std::size_t size, char missingChar);

// The compressed file's name in the old naming, with the character it takes
// out: README.TXT -> README.TX_ and 'T'. Only a name with an extension has one
// (the underscore stands for the extension's last character); nothing otherwise.
struct CompressedName {
    std::string name;
    char missingChar;
};
std::optional<CompressedName> compressedName(std::string_view fileName);

}  // namespace kvw::lz
