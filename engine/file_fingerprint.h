// A file's bytes as a length and a hash: to tell whether some other program
// changed a file while it was being rewritten, and to prove, after a crash,
// what state a file that was being written over is in.
//
// Files and pages are hashed with XXH3. Journals and records of changes
// written by earlier programs hold FNV-1a hashes instead; each says which
// kind it holds, and is checked with that kind.
#pragma once

#define XXH_STATIC_LINKING_ONLY  // the streaming state lives inside FingerprintBuilder
#include <xxhash.h>

#include <cstddef>
#include <cstdint>
#include <vector>

enum class HashKind : std::uint8_t {
    fnv,   // 64-bit FNV-1a of the file, 32-bit of its pages: what earlier programs wrote
    xxh3,  // XXH3 (64 bits) of the file and of its pages
};

// The kind every new journal line and record of changes is written with.
constexpr HashKind newHashKind = HashKind::xxh3;

struct FileFingerprint {
    long long size = -1;  // -1: the file could not be read whole
    std::uint64_t hash = 0;
    HashKind kind = newHashKind;  // fingerprints of two kinds never match
    bool operator==(const FileFingerprint&) const = default;
};

// The hash of a page, or of part of one, as FingerprintBuilder keeps them.
std::uint64_t pageHash(HashKind kind, const void* bytes, std::size_t length);

// 32-bit FNV-1a, from hash on: the check at the end of each journal line, and
// of each entry of a record of changes written by earlier programs.
constexpr std::uint32_t fnvBasis32 = 2166136261u;
std::uint32_t fnv1a32(const void* bytes, std::size_t length, std::uint32_t hash = fnvBasis32);

// Takes the bytes of a file in order. With pages, it also keeps a hash of
// each page of dos::overwritePage bytes (the last one may be short), and of the
// bytes from cut to the end of the page holding cut: a copy back that wrote
// some pages of the rewrite over this text leaves the rest of these pages as
// they were, and recovery checks them by these hashes.
class FingerprintBuilder {
public:
    explicit FingerprintBuilder(bool pages = false, long long cut = -1, HashKind kind = newHashKind);
    void add(const void* bytes, std::size_t length);
    // The bytes have ended: the short last page gets its hash.
    void finish();
    FileFingerprint result() const;
    const std::vector<std::uint64_t>& pageHashes() const { return pages_; }
    // The hash of no bytes when the cut falls at or past the end.
    std::uint64_t cutHash() const { return cutHash_; }
    HashKind kind() const { return kind_; }

private:
    void addFnv(const unsigned char* bytes, std::size_t length);
    void addXxh3(const unsigned char* bytes, std::size_t length);
    void endXxh3Page();

    HashKind kind_;
    bool keepPages_;
    long long cut_;
    long long size_ = 0;
    std::vector<std::uint64_t> pages_;
    std::uint64_t cutHash_;
    // FNV-1a runs byte by byte: the whole file's (64-bit) and the page's so far (32-bit).
    std::uint64_t fnvHash_ = 14695981039346656037ull;
    std::uint32_t fnvPage_ = fnvBasis32;
    std::uint32_t fnvCut_ = fnvBasis32;
    // XXH3 takes the file as it comes, and each page whole once it is complete.
    XXH3_state_t xxh3_;
    std::vector<unsigned char> page_;  // the bytes of the page under way
};
