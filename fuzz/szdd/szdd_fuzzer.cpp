// The SZDD reader over any bytes, handed out in pieces of any size and read
// in steps of any size; and the compressor's output read back, which must
// give the very bytes compressed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lzexpand/szdd_reader.h"
#include "lzexpand/szdd_writer.h"
#include "support/private_place.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Bytes in memory, at most chunk of them per read.
class MemorySource : public kvw::lz::ByteSource {
public:
    MemorySource(const unsigned char* bytes, std::size_t size, std::size_t chunk)
        : bytes_(bytes, bytes + size), chunk_(chunk)
    {}
    long read(unsigned char* buffer, std::size_t count) override
    {
        const std::size_t n = std::min({count, chunk_, bytes_.size() - at_});
        std::copy_n(bytes_.begin() + static_cast<long>(at_), n, buffer);
        at_ += n;
        return static_cast<long>(n);
    }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
    std::size_t chunk_;
};

// Everything the reader delivers, step bytes at a time, and how it ended (0, or an error code).
Bytes expanded(const unsigned char* bytes, std::size_t size, std::size_t chunk, int step, int& error,
               kvw::lz::FileKind& kind)
{
    kvw::lz::ExpandingReader reader(std::make_unique<MemorySource>(bytes, size, chunk));
    kind = reader.kind();
    Bytes out;
    std::vector<unsigned char> piece(static_cast<std::size_t>(step));
    for (;;) {
        const int got = reader.read(piece.data(), step);
        FUZZ_CHECK(got <= step);
        if (got <= 0) {
            error = got;
            break;
        }
        out.insert(out.end(), piece.begin(), piece.begin() + got);
    }
    // A failed reader stays failed.
    if (error < 0) FUZZ_CHECK(reader.read(piece.data(), step) == error);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses how the bytes are handed out and read; the rest is the file.
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 16;
    const int step = 1 + data[0] / 16 * 37;
    const unsigned char* file = data + 1;
    const std::size_t length = size - 1;

    int error = 0, wholeError = 0;
    kvw::lz::FileKind kind, wholeKind;
    const Bytes bySteps = expanded(file, length, chunk, step, error, kind);
    const Bytes whole = expanded(file, length, 1 << 16, 1 << 16, wholeError, wholeKind);
    // How the bytes come and go changes nothing of what they say. A read that
    // meets damage gives the error alone, so a larger step may deliver fewer
    // of the bytes before it; those it delivers are the same.
    FUZZ_CHECK(kind.kind == wholeKind.kind && error == wholeError);
    if (error == 0) FUZZ_CHECK(bySteps == whole);
    const std::size_t common = std::min(bySteps.size(), whole.size());
    FUZZ_CHECK(std::equal(whole.begin(), whole.begin() + static_cast<long>(common), bySteps.begin()));
    if (kind.kind == kvw::lz::FileKind::Plain) FUZZ_CHECK(whole == Bytes(file, file + length));
    if (kind.kind == kvw::lz::FileKind::Compressed) {
        FUZZ_CHECK(whole.size() <= kind.expandedLength);
        if (error == 0) FUZZ_CHECK(whole.size() == kind.expandedLength);
    }

    // What our compressor makes of the file reads back as the file.
    const Bytes packed = kvw::lz::compressSzdd(file, length, 'T');
    const Bytes unpacked = expanded(packed.data(), packed.size(), chunk, step, error, kind);
    FUZZ_CHECK(kind.kind == kvw::lz::FileKind::Compressed && kind.missingChar == 'T');
    FUZZ_CHECK(error == 0 && unpacked == Bytes(file, file + length));
    return 0;
}
