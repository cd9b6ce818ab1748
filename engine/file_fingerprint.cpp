/*
 * Hashes bytes in a single pass, however the caller splits them into blocks, because all state
 * carries over between add() calls. finish() must follow the last add(), once, before the page
 * hashes are read.
 */
#include "engine/file_fingerprint.h"

#include "dos/stream.h"

namespace {

constexpr std::uint32_t pagePrime = 16777619u;
constexpr std::uint32_t pageBasis = 2166136261u;

}  // namespace

FingerprintBuilder::FingerprintBuilder(bool pages, long long cut) : keepPages_(pages), cut_(cut) {}

void FingerprintBuilder::add(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length; ++i) {
        hash_ = (hash_ ^ p[i]) * 1099511628211ull;
        if (keepPages_) {
            page_ = (page_ ^ p[i]) * pagePrime;
            const long long at = size_;
            // With pages of 4096 bytes, a cut at 5000 would cover bytes 5000 to 8191.
            if (cut_ >= 0 && at >= cut_ && at / dos::overwritePage == cut_ / dos::overwritePage)
                cutHash_ = (cutHash_ ^ p[i]) * pagePrime;
            if ((at + 1) % dos::overwritePage == 0) {
                pages_.push_back(page_);
                page_ = pageBasis;
            }
        }
        ++size_;
    }
}

void FingerprintBuilder::finish()
{
    // A file ending exactly on a page boundary, or an empty one, has no short page to add.
    if (keepPages_ && size_ % dos::overwritePage != 0) pages_.push_back(page_);
    page_ = pageBasis;
}

// Starts and steps as page_ does, so equal bytes give equal hashes.
std::uint32_t pageHash(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::uint32_t hash = pageBasis;
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * pagePrime;
    return hash;
}
