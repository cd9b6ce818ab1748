#include "lzexpand/szdd_writer.h"

#include <array>
#include <cstdint>

#include "lzexpand/szdd_reader.h"

namespace kvw::lz {

namespace {

constexpr unsigned char kHeader[] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A'};
constexpr std::size_t kMinMatch = 3, kMaxMatch = 18;
// The decoder writes its first byte here; a reference names a window position.
constexpr std::size_t kFirstWrite = kWindowSize - 16;
// How far back a match may start: every byte of it must still be in the window.
constexpr std::size_t kReach = kWindowSize - 1;
// Candidates looked at per position: a bound on the time, not on correctness.
constexpr int kChainLimit = 256;
constexpr std::size_t kHashSize = 1 << 14;
constexpr std::size_t kNone = SIZE_MAX;

std::size_t hashAt(const unsigned char* p)
{
    return ((std::size_t(p[0]) << 10) ^ (std::size_t(p[1]) << 5) ^ p[2]) & (kHashSize - 1);
}

// Groups items eight to a flag byte, lowest bit first: 1 a literal, 0 a reference.
class ItemWriter {
public:
    explicit ItemWriter(std::vector<unsigned char>& out) : out_(out) {}
    void literal(unsigned char byte)
    {
        start();
        out_[flagAt_] |= static_cast<unsigned char>(1u << count_);
        out_.push_back(byte);
        ++count_;
    }
    void reference(std::size_t windowPos, std::size_t length)
    {
        start();
        out_.push_back(static_cast<unsigned char>(windowPos & 0xFF));
        out_.push_back(static_cast<unsigned char>(((windowPos >> 4) & 0xF0) | (length - kMinMatch)));
        ++count_;
    }

private:
    void start()
    {
        if (count_ < 8) return;
        flagAt_ = out_.size();
        out_.push_back(0);
        count_ = 0;
    }
    std::vector<unsigned char>& out_;
    std::size_t flagAt_ = 0;
    unsigned count_ = 8;
};

}  // namespace

std::vector<unsigned char> compressSzdd(const unsigned char* data, std::size_t size, char missingChar)
{
    std::vector<unsigned char> out(std::begin(kHeader), std::end(kHeader));
    out.push_back(static_cast<unsigned char>(missingChar));
    const auto length = static_cast<std::uint32_t>(size);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(length >> shift));

    // Earlier positions with the same three bytes, newest first.
    std::vector<std::size_t> head(kHashSize, kNone), previous(size, kNone);
    auto remember = [&](std::size_t pos) {
        if (pos + kMinMatch > size) return;
        const std::size_t h = hashAt(data + pos);
        previous[pos] = head[h];
        head[h] = pos;
    };

    ItemWriter items(out);
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t bestLength = 0, bestFrom = 0;
        if (pos + kMinMatch <= size) {
            const std::size_t limit = std::min(kMaxMatch, size - pos);
            int looked = 0;
            for (std::size_t from = head[hashAt(data + pos)];
                 from != kNone && pos - from <= kReach && looked < kChainLimit;
                 from = previous[from], ++looked) {
                // A match may run into the bytes it produces, as the decoder copies one at a time.
                std::size_t n = 0;
                while (n < limit && data[from + n] == data[pos + n]) ++n;
                if (n > bestLength) {
                    bestLength = n;
                    bestFrom = from;
                    if (n == limit) break;
                }
            }
        }
        if (bestLength >= kMinMatch) {
            items.reference((kFirstWrite + bestFrom) & (kWindowSize - 1), bestLength);
            for (std::size_t i = 0; i < bestLength; ++i) remember(pos + i);
            pos += bestLength;
        } else {
            items.literal(data[pos]);
            remember(pos);
            ++pos;
        }
    }
    return out;
}

std::optional<CompressedName> compressedName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size() ||
        fileName.find_first_of("/\\", dot) != std::string_view::npos)
        return std::nullopt;
    std::string name(fileName);
    const char missing = name.back();
    name.back() = '_';
    return CompressedName{name, missing};
}

}  // namespace kvw::lz
