// Journals laid out by a test as a process of the program leaves them, or as
// somebody else could plant them: their lines as the program writes them
// (journal_lines.h), about files the test made.
#pragma once

#include <string>
#include <vector>

#include "engine/rewrite_journal.h"

namespace planted {

// A copy back of the text work holds over target, as the journal names it
// just before the copy begins: both files as they are now, by host path,
// with hashes of the kind given (fnv: as an earlier program wrote them).
CopyBackEntry copyBack(const std::string& target, const std::string& work, HashKind kind = newHashKind);

// The identity of the file at the host path (the test fails without one).
dos::FileId idOf(const std::string& path);

// Writes a journal of these lines at the host path, with the permission bits
// given (a journal of ours is readable by its owner only).
void writeJournal(const std::string& path, const std::vector<std::string>& lines, unsigned mode = 0600);

}  // namespace planted
