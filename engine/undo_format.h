// How the record of a run is laid out on the disk: a fixed opening, then
// entries, each framed by its kind, its length and a checksum, so that a
// record cut short by a crash is read up to its last whole entry and no
// further. Numbers are little-endian; texts are a length and their bytes.
//
// The opening says how the record hashes: a record of an earlier program
// ("KORVEXU1") holds FNV-1a fingerprints and checks its entries with 32-bit
// FNV-1a; one of this program ("KORVEXU2") uses XXH3 for both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/host_file.h"
#include "engine/file_fingerprint.h"

// A run, as the list of kept runs shows it.
struct UndoRunInfo {
    long long time = 0;       // when it began, in seconds since 1970
    std::string path;         // the path and pattern searched, in DOS form
    std::string search;       // the search string as typed
    std::string replacement;  // the replacement as typed
    bool deleting = false;    // the run deleted the matching records
    std::string folder;       // the real host path of the folder it searched: nothing outside is restored
};

namespace undo_format {

// The first bytes of every record file: of those written now, and of those earlier programs wrote.
constexpr std::string_view opening = "KORVEXU2";
constexpr std::string_view fnvOpening = "KORVEXU1";
static_assert(opening.size() == fnvOpening.size());

enum class Tag : char {
    run = 'R',     // the run: its time, path, search and replacement
    file = 'F',    // a file the run rewrites: where it is
    change = 'C',  // one changed or deleted record of that file
    ready = 'Y',  // the file's changes are complete, with its bytes before and after: its copy back may begin
    dropped = 'X',    // the copy back was given up before it touched the file
    tooLarge = 'O',   // the record would have passed its limit: the run cannot be undone
    broken = 'B',     // the record could not be written: the run cannot be undone
    ended = 'E',      // the run ended
    takenBack = 'U',  // an undo of the run has been done
    restored = 'u',   // one file has been restored
};

// A time the host did not tell (a file system that keeps no time of making).
constexpr std::uint64_t unknownTime = ~std::uint64_t{0};

// Builds the payload of an entry. Fields added to an entry later go at its
// end, so that a record written before them is read as it was.
class Fields {
public:
    Fields& u32(std::uint32_t value);
    Fields& u64(std::uint64_t value);
    Fields& text(std::string_view value);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads the payload of an entry in the order it was built; ok() turns false
// (and stays so) when the payload is shorter than what is asked of it.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : rest_(bytes) {}
    std::uint32_t u32();
    std::uint64_t u64();
    std::string text();
    bool ok() const { return ok_; }
    // Whether fields are left to read (an entry written by an older program has fewer).
    bool more() const { return ok_ && !rest_.empty(); }

private:
    std::string_view take(std::size_t n);
    std::string_view rest_;
    bool ok_ = true;
};

// One whole entry as it goes on the disk, in a record hashed with kind.
std::string entry(Tag tag, const std::string& payload, HashKind kind = newHashKind);

// Reads the entries of an open record file in order, from just after its opening.
class EntryReader {
public:
    EntryReader(const dos::HostFile& file, HashKind kind,
                long long from = static_cast<long long>(opening.size()))
        : file_(file), kind_(kind), at_(from)
    {}
    // The next whole entry; false at the end of the record, or where an
    // entry is cut short or damaged (the record is taken to end there).
    bool next(Tag& tag, std::string& payload);
    // Where the next entry starts: after next() returned false, the end of
    // the last whole entry.
    long long position() const { return at_; }

private:
    bool read(void* into, std::size_t size, long long offset);
    const dos::HostFile& file_;
    HashKind kind_;
    long long at_;
    std::string buffer_;
    long long bufferAt_ = 0;
};

// Whether the open file starts with an opening, and how its record hashes (kind, when given).
bool opensRecord(const dos::HostFile& file, HashKind* kind = nullptr);

// The longest payload an entry may have: anything longer is damage.
constexpr std::uint32_t maxPayload = 64u << 20;

}  // namespace undo_format
