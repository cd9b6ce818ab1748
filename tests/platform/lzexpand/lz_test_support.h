// Helpers of the LZ expansion tests: byte buffers as sources, temporary
// directories and the mscompress oracle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lzexpand/szdd_reader.h"
#include "temp_dir.h"

namespace lztest {

using platformtest::TempDir;

using Bytes = std::vector<unsigned char>;

// A source over bytes in memory that hands out at most `chunk` bytes per read,
// and fails with a read error after `failAfter` bytes when that is not negative.
class MemorySource : public kvw::lz::ByteSource {
public:
    explicit MemorySource(Bytes bytes, std::size_t chunk = 4096, long failAfter = -1)
        : bytes_(std::move(bytes)), chunk_(chunk), failAfter_(failAfter)
    {}
    long read(unsigned char* buffer, std::size_t count) override;

private:
    Bytes bytes_;
    std::size_t pos_ = 0;
    std::size_t chunk_;
    long failAfter_;
};

std::unique_ptr<kvw::lz::ExpandingReader> readerOver(Bytes bytes, std::size_t chunk = 4096,
                                                     long failAfter = -1);

// Everything a reader delivers, reading `step` bytes at a time; stops at the
// first negative result and reports it in *error (0 when none).
Bytes readAll(kvw::lz::ExpandingReader& reader, int step, int* error);

// An SZDD header for a stream of the given expanded length.
Bytes szddHeader(std::uint32_t expandedLength, char missingChar = 0, char method = 'A');

Bytes readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const Bytes& bytes);

// Runs mscompress on file (which it leaves in place) and gives the path of the
// compressed file it writes beside it; an empty path when that fails.
std::filesystem::path mscompress(const std::filesystem::path& file);

// Compressed in the old form: mscompress's output renamed from NAME.EXT_ to
// NAME.EX_ with the taken character recorded in the header, as the old
// compressor's name-replacing option left it. Returns the new path.
std::filesystem::path compressOldStyle(const std::filesystem::path& file);

// Debian's msexpand over bytes (standard input to standard output): the
// expanded bytes, or nothing when it did not run or failed.
std::optional<Bytes> msexpand(const Bytes& compressed, const std::filesystem::path& workDir);

// Test inputs: text with repetition, and bytes without any.
Bytes textBytes(std::size_t size);
Bytes noiseBytes(std::size_t size, std::uint32_t seed);

}  // namespace lztest
