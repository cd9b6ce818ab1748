// How a journal of rewrites is laid out: one line per step, its fields without
// blanks, and a check at its end, so that a line cut by a crash is known.
//
//     N <time> <path>       a work file is about to be made under this name
//     W <dev:ino> <path>    a work file is there, of this identity
//     X <target id> <work id> <original> <rewrite> <cut> <target> <work> <pages>
//                           its copy back over target may have begun (XXH3 hashes)
//     C ...                 the same with FNV-1a hashes, as earlier programs wrote it
//     D <path>              nothing is to be done for that work file any more
//
// The check at the end of each line is its 32-bit FNV-1a.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dos/files.h"
#include "engine/file_fingerprint.h"

// A copy back as the journal names it: what the next start needs to tell how
// far it got.
struct CopyBackEntry {
    std::string target;  // the file's host path, links resolved
    dos::FileId targetId;
    std::string work;  // the work file's host path
    dos::FileId workId;
    // The hashes below are all of one kind (original.kind).
    FileFingerprint original;                  // the file before the copy back
    std::vector<std::uint64_t> originalPages;  // its page hashes (FingerprintBuilder)
    std::uint64_t originalCut = 0;             // its hash from the rewrite's length to that page's end
    FileFingerprint rewrite;                   // the work file
};

namespace journal_lines {

std::string newWorkFileLine(const std::string& work, long long at);
std::string workFileLine(const std::string& work, const dos::FileId& id);
std::string copyBackLine(const CopyBackEntry& entry);
std::string doneLine(const std::string& work);

// What a journal tells of one work file (or copy of a restore), by its host path.
struct WorkFileFate {
    bool named = false;  // it was about to be made at namedAt (nanoseconds since 1970)
    long long namedAt = 0;
    bool made = false;  // it was made, as the file id
    dos::FileId id;
    bool copying = false;  // its copy back may have begun
    CopyBackEntry copy;
    bool done = false;  // nothing is to be done for it
};

struct Journal {
    std::map<std::string, WorkFileFate> fates;
    // Whole lines that are none a process of ours writes (their numbers, from 1),
    // or damage before the journal's last line.
    std::vector<long> refused;
};

// Reads a journal's text; a last line cut by a crash is left out.
Journal parse(std::string_view text);

}  // namespace journal_lines
