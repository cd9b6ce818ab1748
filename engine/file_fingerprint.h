// A file's bytes as a length and a hash: to tell whether some other program
// changed a file while it was being rewritten, and to prove, after a crash,
// what state a file that was being written over is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FileFingerprint {
    long long size = -1;  // -1: the file could not be read whole
    std::uint64_t hash = 0;
    bool operator==(const FileFingerprint&) const = default;
};

// The 32-bit FNV-1a basis, and the hash of a page or part of one as
// FingerprintBuilder keeps it (going on from hash, for bytes that follow).
constexpr std::uint32_t pageBasis = 2166136261u;
std::uint32_t pageHash(const void* bytes, std::size_t length, std::uint32_t hash = pageBasis);

// Takes the bytes of a file in order. With pages, it also keeps a hash of
// each page of dos::overwritePage bytes (the last one may be short), and of the
// bytes from cut to the end of the page holding cut: a copy back that wrote
// some pages of the rewrite over this text leaves the rest of these pages as
// they were, and recovery checks them by these hashes.
class FingerprintBuilder {
public:
    explicit FingerprintBuilder(bool pages = false, long long cut = -1);
    void add(const void* bytes, std::size_t length);
    // The bytes have ended: the short last page gets its hash.
    void finish();
    FileFingerprint result() const { return FileFingerprint{size_, hash_}; }
    const std::vector<std::uint32_t>& pageHashes() const { return pages_; }
    std::uint32_t cutHash() const { return cutHash_; }

private:
    bool keepPages_;
    long long cut_;
    long long size_ = 0;
    std::uint64_t hash_ = 14695981039346656037ull;  // 64-bit FNV-1a
    std::vector<std::uint32_t> pages_;
    std::uint32_t page_ = pageBasis;  // 32-bit FNV-1a of the page so far
    std::uint32_t cutHash_ = pageBasis;
};
