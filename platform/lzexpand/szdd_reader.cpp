/*
 * Expands an SZDD stream piece by piece, or passes a plain file through unchanged. The constructor
 * runs probe once, which settles the kind and either leaves the bytes it took in pending_ for
 * readPlain or discards them as header. read() then chooses the path by that kind. The window,
 * flag bits and half-copied reference live in members, so a call may stop at any byte and the next
 * goes on from there. A decoding or source failure is kept in error_ and returned by later reads.
 */
#include "lzexpand/szdd_reader.h"

#include <cstring>
#include <utility>

namespace kvw::lz {

namespace {

constexpr unsigned char kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr unsigned char kMethodA = 'A';
// Wrapping with a mask works only while kWindowSize is a power of two.
constexpr std::size_t kWindowMask = kWindowSize - 1;

// Reads until count bytes or the end; the number read, or -1 on a read error.
long readFully(ByteSource& source, unsigned char* buffer, std::size_t count)
{
    std::size_t total = 0;
    while (total < count) {
        long got = source.read(buffer + total, count - total);
        if (got < 0) return -1;
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<long>(total);
}

FileKind probe(ByteSource& source, std::array<unsigned char, kHeaderSize>& header, std::size_t& headerCount)
{
    FileKind kind;
    long got = readFully(source, header.data(), header.size());
    if (got < 0) {
        kind.kind = FileKind::Unreadable;
        return kind;
    }
    headerCount = static_cast<std::size_t>(got);
    // A file shorter than the magic is plain, not damaged; the length test also keeps memcmp to
    // bytes really read.
    if (headerCount < sizeof kMagic || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
        kind.kind = FileKind::Plain;
        return kind;
    }
    if (headerCount < kHeaderSize) {
        kind.kind = FileKind::Damaged;
        return kind;
    }
    if (header[8] != kMethodA) {
        kind.kind = FileKind::UnknownMethod;
        return kind;
    }
    kind.kind = FileKind::Compressed;
    kind.missingChar = static_cast<char>(header[9]);
    kind.expandedLength =
        static_cast<std::uint32_t>(header[10]) | static_cast<std::uint32_t>(header[11]) << 8 |
        static_cast<std::uint32_t>(header[12]) << 16 | static_cast<std::uint32_t>(header[13]) << 24;
    headerCount = 0;  // the header is not part of the expanded data
    return kind;
}

}  // namespace

ExpandingReader::ExpandingReader(std::unique_ptr<ByteSource> source) : source_(std::move(source))
{
    kind_ = probe(*source_, pending_, pendingCount_);
    switch (kind_.kind) {
    case FileKind::Plain:
    case FileKind::Compressed: break;
    case FileKind::UnknownMethod: error_ = LZERROR_UNKNOWNALG; break;
    case FileKind::Damaged:
    case FileKind::Unreadable: error_ = LZERROR_READ; break;
    }
    window_.fill(' ');
}

int ExpandingReader::read(unsigned char* out, int count)
{
    if (error_ != 0) return error_;
    // Not stored in error_, so a bad argument does not spoil later reads.
    if (count < 0 || (count > 0 && out == nullptr)) return LZERROR_BADVALUE;
    return kind_.kind == FileKind::Compressed ? readExpanded(out, count) : readPlain(out, count);
}

int ExpandingReader::readPlain(unsigned char* out, int count)
{
    int n = 0;
    while (n < count && pendingPos_ < pendingCount_) out[n++] = pending_[pendingPos_++];
    if (n < count) {
        long got = readFully(*source_, out + n, static_cast<std::size_t>(count - n));
        if (got < 0) return error_ = LZERROR_READ;
        n += static_cast<int>(got);
    }
    return n;
}

int ExpandingReader::nextByte()
{
    if (inPos_ == inCount_) {
        // Once the source has ended or failed it is not asked again.
        if (sourceFailed_) return -1;
        long got = source_->read(in_.data(), in_.size());
        if (got <= 0) {
            sourceFailed_ = true;
            return -1;
        }
        inCount_ = static_cast<std::size_t>(got);
        inPos_ = 0;
    }
    return in_[inPos_++];
}

int ExpandingReader::readExpanded(unsigned char* out, int count)
{
    int n = 0;
    auto emit = [&](unsigned char byte) {
        window_[writePos_] = byte;
        writePos_ = (writePos_ + 1) & kWindowMask;
        out[n++] = byte;
        ++produced_;
    };
    while (n < count && produced_ < kind_.expandedLength) {
        if (copyLeft_ > 0) {
            // Copied one byte at a time because a reference may overlap its own output: one
            // starting at the byte just written repeats that byte.
            unsigned char byte = window_[copyFrom_];
            copyFrom_ = (copyFrom_ + 1) & kWindowMask;
            --copyLeft_;
            emit(byte);
            continue;
        }
        // The 0x100 marker counts the bits: flag byte 0x05 becomes 0x105, and after eight shifts
        // only 1 is left, so a new flag byte is due. The initial 0 also lands here.
        if (flags_ <= 1) {
            int flagByte = nextByte();
            if (flagByte < 0) return error_ = LZERROR_READ;
            flags_ = static_cast<unsigned>(flagByte) | 0x100;
        }
        bool literal = flags_ & 1;
        flags_ >>= 1;
        if (literal) {
            int byte = nextByte();
            if (byte < 0) return error_ = LZERROR_READ;
            emit(static_cast<unsigned char>(byte));
        } else {
            int low = nextByte();
            int high = nextByte();
            if (low < 0 || high < 0) return error_ = LZERROR_READ;
            // The high nibble of the second byte tops the position: 0xF0 0xF2 gives position 0xFF0
            // (4080) and length 2 + 3 = 5.
            copyFrom_ = static_cast<std::size_t>(low | (high & 0xF0) << 4);
            copyLeft_ = (high & 0x0F) + 3;
        }
    }
    return n;
}

}  // namespace kvw::lz
