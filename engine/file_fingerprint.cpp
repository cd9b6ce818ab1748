#include "engine/file_fingerprint.h"

#include <algorithm>

#include "dos/stream.h"

namespace {

constexpr std::uint32_t pagePrime = 16777619u;
constexpr std::uint64_t hashPrime = 1099511628211ull;

}  // namespace

FingerprintBuilder::FingerprintBuilder(bool pages, long long cut) : keepPages_(pages), cut_(cut) {}

void FingerprintBuilder::add(const void* bytes, std::size_t length)
{
    // The hashes run in locals: stores through this would have to be kept in
    // step with every byte read (the bytes may alias anything), and the
    // chains of multiplies are what the time goes into.
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::uint64_t hash = hash_;
    if (!keepPages_) {
        for (std::size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * hashPrime;
        hash_ = hash;
        size_ += static_cast<long long>(length);
        return;
    }
    while (length > 0) {
        // The bytes of this call that fall in the page under way.
        const long long page = size_ / dos::overwritePage;
        const std::size_t room = static_cast<std::size_t>((page + 1) * dos::overwritePage - size_);
        const std::size_t n = std::min(length, room);
        std::uint32_t pageSoFar = page_;
        for (std::size_t i = 0; i < n; ++i) {
            hash = (hash ^ p[i]) * hashPrime;
            pageSoFar = (pageSoFar ^ p[i]) * pagePrime;
        }
        page_ = pageSoFar;
        // The part of the page from the cut on has a hash of its own.
        if (cut_ >= 0 && cut_ / dos::overwritePage == page && cut_ < size_ + static_cast<long long>(n)) {
            const std::size_t from = static_cast<std::size_t>(std::max(cut_ - size_, 0LL));
            cutHash_ = pageHash(p + from, n - from, cutHash_);
        }
        size_ += static_cast<long long>(n);
        p += n;
        length -= n;
        if (n == room) {
            pages_.push_back(page_);
            page_ = pageBasis;
        }
    }
    hash_ = hash;
}

void FingerprintBuilder::finish()
{
    if (keepPages_ && size_ % dos::overwritePage != 0) pages_.push_back(page_);
    page_ = pageBasis;
}

std::uint32_t pageHash(const void* bytes, std::size_t length, std::uint32_t hash)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * pagePrime;
    return hash;
}
