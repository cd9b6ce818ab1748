/*
 * Payloads are built field by field with Fields, framed by entry() as tag, length, payload and
 * checksum, and read back through EntryReader and FieldReader. Nothing in a payload tells its
 * field types, so they must be read in the order and widths they were written. opensRecord() finds
 * the hash kind from the file's first bytes; EntryReader needs that same kind, or the checksums
 * will not match.
 */
#include "engine/undo_format.h"

#include <algorithm>
#include <cstring>

namespace undo_format {

namespace {

void putLittle(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller makes sure that in holds enough bytes. Going through unsigned char keeps a byte of
// 0x80 or more from spreading its sign into the higher bits.
std::uint64_t getLittle(std::string_view in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

// An entry's check: 32 bits of the hash its record's fingerprints are made with.
std::uint32_t checksum(std::string_view bytes, HashKind kind)
{
    if (kind == HashKind::fnv) return fnv1a32(bytes.data(), bytes.size());
    return static_cast<std::uint32_t>(XXH3_64bits(bytes.data(), bytes.size()));
}

constexpr std::size_t headSize = 1 + 4;  // the tag and the payload's length
constexpr std::size_t tailSize = 4;      // the checksum
constexpr std::size_t readAhead = 1 << 16;

}  // namespace

Fields& Fields::u32(std::uint32_t value)
{
    putLittle(bytes_, value, 4);
    return *this;
}

Fields& Fields::u64(std::uint64_t value)
{
    putLittle(bytes_, value, 8);
    return *this;
}

Fields& Fields::text(std::string_view value)
{
    u32(static_cast<std::uint32_t>(value.size()));
    bytes_.append(value);
    return *this;
}

// A short take uses up nothing but fails the reader for good: later fields come back as 0 or empty
// even if they would fit. The view points into the bytes the reader was given.
std::string_view FieldReader::take(std::size_t n)
{
    if (!ok_ || rest_.size() < n) {
        ok_ = false;
        return {};
    }
    const std::string_view part = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return part;
}

std::uint32_t FieldReader::u32()
{
    const std::string_view part = take(4);
    return ok_ ? static_cast<std::uint32_t>(getLittle(part, 4)) : 0;
}

std::uint64_t FieldReader::u64()
{
    const std::string_view part = take(8);
    return ok_ ? getLittle(part, 8) : 0;
}

std::string FieldReader::text()
{
    const std::uint32_t length = u32();
    return std::string(take(length));
}

std::string entry(Tag tag, const std::string& payload, HashKind kind)
{
    std::string out;
    out.reserve(headSize + payload.size() + tailSize);
    out += static_cast<char>(tag);
    putLittle(out, payload.size(), 4);
    out += payload;
    // The checksum is worked out before its own bytes are appended, so it covers tag, length and
    // payload. A 5-byte payload makes an entry of 1 + 4 + 5 + 4 = 14 bytes.
    putLittle(out, checksum(out, kind), 4);
    return out;
}

bool EntryReader::read(void* into, std::size_t size, long long offset)
{
    // Entries are small and read in order: one read of the file serves many.
    const bool inBuffer = offset >= bufferAt_ && offset + static_cast<long long>(size) <=
                                                     bufferAt_ + static_cast<long long>(buffer_.size());
    // A range only partly held is read afresh from offset, so an entry across the buffer's end
    // comes out whole.
    if (!inBuffer) {
        buffer_.resize(std::max(size, readAhead));
        const long got = file_.readAt(buffer_.data(), static_cast<long>(buffer_.size()), offset);
        buffer_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        bufferAt_ = offset;
        if (buffer_.size() < size) return false;
    }
    std::memcpy(into, buffer_.data() + (offset - bufferAt_), size);
    return true;
}

bool EntryReader::next(Tag& tag, std::string& payload)
{
    char head[headSize];
    if (!read(head, headSize, at_)) return false;
    const std::uint64_t length = getLittle(std::string_view(head + 1, 4), 4);
    // Checked before the length sizes a buffer: damaged bytes could ask for nearly 4 GB.
    if (length > maxPayload) return false;
    std::string whole(headSize + length + tailSize, '\0');
    if (!read(whole.data(), whole.size(), at_)) return false;
    const std::string_view framed(whole.data(), headSize + length);
    if (getLittle(std::string_view(whole).substr(framed.size()), 4) != checksum(framed, kind_)) return false;
    // Reached only once the checksum matches; on failure tag, payload and at_ stay as they were,
    // which position() relies on.
    tag = static_cast<Tag>(head[0]);
    payload.assign(whole, headSize, length);
    at_ += static_cast<long long>(whole.size());
    return true;
}

bool opensRecord(const dos::HostFile& file, HashKind* kind)
{
    char start[opening.size()];
    if (file.readAt(start, static_cast<long>(sizeof start), 0) != static_cast<long>(sizeof start))
        return false;
    const std::string_view read(start, sizeof start);
    if (read != opening && read != fnvOpening) return false;
    if (kind) *kind = read == opening ? HashKind::xxh3 : HashKind::fnv;
    return true;
}

}  // namespace undo_format
