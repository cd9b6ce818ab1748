// The streaming SZDD decoder behind LZRead, apart from where its bytes come
// from, so that it can be driven from a file or from memory.
//
// The format: a 14-byte header ("SZDD", 0x88 0xF0 0x27 0x33, the method 'A',
// the character the compressor took out of the file name, the expanded length
// as 32-bit little endian), then LZSS data over a 4096-byte ring window that
// starts filled with blanks, writing from position 4096 - 16. Each flag byte
// governs the next eight items, lowest bit first: a set bit is one literal
// byte, a clear bit a two-byte reference (12-bit window position, 4-bit
// length + 3).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lzexpand/lz_errors.h"

namespace kvw::lz {

// Where the compressed (or plain) bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to count bytes into buffer; the number read, 0 at the end, negative on error.
    virtual long read(unsigned char* buffer, std::size_t count) = 0;
};

inline constexpr std::size_t kHeaderSize = 14;
inline constexpr std::size_t kWindowSize = 4096;

// What the start of a file says about it.
struct FileKind {
    enum Kind { Plain, Compressed, Damaged, UnknownMethod, Unreadable } kind = Plain;
    char missingChar = 0;              // Compressed: the character taken out of the name (0: none)
    std::uint32_t expandedLength = 0;  // Compressed: the length of the expanded file
};

// Reads a file's bytes, expanded when the file is compressed.
class ExpandingReader {
public:
    // Looks at the start of the source; read() then delivers the expanded bytes.
    explicit ExpandingReader(std::unique_ptr<ByteSource> source);

    const FileKind& kind() const { return kind_; }

    // Up to count bytes into out: the number stored, 0 at the end, or a
    // negative LZERROR_ code (the reader then stays failed).
    int read(unsigned char* out, int count);

private:
    int readPlain(unsigned char* out, int count);
    int readExpanded(unsigned char* out, int count);
    // One compressed byte, or -1 at the end of the source / on a read error.
    int nextByte();

    std::unique_ptr<ByteSource> source_;
    FileKind kind_;
    int error_ = 0;

    // Bytes of the header read while probing a plain file, delivered first.
    std::array<unsigned char, kHeaderSize> pending_{};
    std::size_t pendingCount_ = 0;
    std::size_t pendingPos_ = 0;

    // Input buffering of the compressed stream.
    std::array<unsigned char, 2048> in_{};
    std::size_t inCount_ = 0;
    std::size_t inPos_ = 0;
    bool sourceFailed_ = false;

    // LZSS state, kept between calls.
    std::array<unsigned char, kWindowSize> window_{};
    std::size_t writePos_ = kWindowSize - 16;
    unsigned flags_ = 0;        // remaining flag bits, with a marker bit above them
    std::size_t copyFrom_ = 0;  // a reference being copied out
    int copyLeft_ = 0;
    std::uint32_t produced_ = 0;
};

}  // namespace kvw::lz
