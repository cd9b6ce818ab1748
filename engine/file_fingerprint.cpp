#include "engine/file_fingerprint.h"

#include <algorithm>

#include "dos/stream.h"

namespace {

constexpr std::uint32_t pagePrime = 16777619u;
constexpr std::uint64_t hashPrime = 1099511628211ull;
constexpr std::size_t pageSize = static_cast<std::size_t>(dos::overwritePage);

}  // namespace

std::uint32_t fnv1a32(const void* bytes, std::size_t length, std::uint32_t hash)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * pagePrime;
    return hash;
}

std::uint64_t pageHash(HashKind kind, const void* bytes, std::size_t length)
{
    if (kind == HashKind::fnv) return fnv1a32(bytes, length);
    return XXH3_64bits(bytes, length);
}

FingerprintBuilder::FingerprintBuilder(bool pages, long long cut, HashKind kind)
    : kind_(kind), keepPages_(pages), cut_(cut), cutHash_(pageHash(kind, nullptr, 0))
{
    XXH3_64bits_reset(&xxh3_);
    if (kind_ == HashKind::xxh3 && keepPages_) page_.reserve(pageSize);
}

void FingerprintBuilder::add(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (kind_ == HashKind::fnv)
        addFnv(p, length);
    else
        addXxh3(p, length);
}

void FingerprintBuilder::addXxh3(const unsigned char* p, std::size_t length)
{
    XXH3_64bits_update(&xxh3_, p, length);
    size_ += static_cast<long long>(length);
    if (!keepPages_) return;
    // The pages are hashed whole: the bytes of the one under way wait here.
    while (length > 0) {
        const std::size_t n = std::min(length, pageSize - page_.size());
        page_.insert(page_.end(), p, p + n);
        p += n;
        length -= n;
        if (page_.size() == pageSize) endXxh3Page();
    }
}

// The page under way is complete (or the bytes ended inside it).
void FingerprintBuilder::endXxh3Page()
{
    const long long start = static_cast<long long>(pages_.size()) * dos::overwritePage;
    pages_.push_back(XXH3_64bits(page_.data(), page_.size()));
    const long long from = cut_ - start;
    if (cut_ >= 0 && from >= 0 && from < static_cast<long long>(page_.size()))
        cutHash_ = XXH3_64bits(page_.data() + from, page_.size() - static_cast<std::size_t>(from));
    page_.clear();
}

void FingerprintBuilder::addFnv(const unsigned char* p, std::size_t length)
{
    // The hashes run in locals: stores through this would have to be kept in
    // step with every byte read (the bytes may alias anything), and the
    // chains of multiplies are what the time goes into.
    std::uint64_t hash = fnvHash_;
    if (!keepPages_) {
        for (std::size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * hashPrime;
        fnvHash_ = hash;
        size_ += static_cast<long long>(length);
        return;
    }
    while (length > 0) {
        // The bytes of this call that fall in the page under way.
        const long long page = size_ / dos::overwritePage;
        const std::size_t room = static_cast<std::size_t>((page + 1) * dos::overwritePage - size_);
        const std::size_t n = std::min(length, room);
        std::uint32_t pageSoFar = fnvPage_;
        for (std::size_t i = 0; i < n; ++i) {
            hash = (hash ^ p[i]) * hashPrime;
            pageSoFar = (pageSoFar ^ p[i]) * pagePrime;
        }
        fnvPage_ = pageSoFar;
        // The part of the page from the cut on has a hash of its own.
        if (cut_ >= 0 && cut_ / dos::overwritePage == page && cut_ < size_ + static_cast<long long>(n)) {
            const std::size_t from = static_cast<std::size_t>(std::max(cut_ - size_, 0LL));
            fnvCut_ = fnv1a32(p + from, n - from, fnvCut_);
            cutHash_ = fnvCut_;
        }
        size_ += static_cast<long long>(n);
        p += n;
        length -= n;
        if (n == room) {
            pages_.push_back(fnvPage_);
            fnvPage_ = fnvBasis32;
        }
    }
    fnvHash_ = hash;
}

void FingerprintBuilder::finish()
{
    if (!keepPages_) return;
    if (kind_ == HashKind::fnv) {
        if (size_ % dos::overwritePage != 0) pages_.push_back(fnvPage_);
        fnvPage_ = fnvBasis32;
    } else if (!page_.empty()) {
        endXxh3Page();
    }
}

FileFingerprint FingerprintBuilder::result() const
{
    return FileFingerprint{size_, kind_ == HashKind::fnv ? fnvHash_ : XXH3_64bits_digest(&xxh3_), kind_};
}
