// Compresses one file as the old distribution disks had it:
//   lzcompress SOURCE OUTPUT
// The character that the old naming takes out of SOURCE's name (README.TXT ->
// README.TX_) is recorded in the header, so the expander gives the name back.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lzexpand/szdd_writer.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lzcompress SOURCE OUTPUT\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::string base = source.substr(source.find_last_of('/') + 1);
    const auto name = kvw::lz::compressedName(base);
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "lzcompress: cannot read %s\n", source.c_str());
        return 1;
    }
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const std::vector<unsigned char> packed =
        kvw::lz::compressSzdd(data.data(), data.size(), name ? name->missingChar : 0);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "lzcompress: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
