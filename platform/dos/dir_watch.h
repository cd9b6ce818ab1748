// Which of the folders the program changes itself someone else changed too.
// The host tells every entry made, removed or renamed in a watched folder;
// those the program made itself are told apart by name and kind, so its own
// changes never make it read a folder again, while anybody else's is known.
//
// Not locked on its own: only host_dir calls it, one call at a time, as it
// keeps its cache.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dos::detail {

// One entry the program itself makes appear in a folder or go from it.
struct OwnEvent {
    std::string name;
    bool added = false;
};

// Folders of fewer names are not watched. Reading such a folder again, as the
// program does each time its own changes outlast the while they are trusted
// for on the folder's times alone, costs about what the host takes to set a
// watch up and take it down: the few watches are kept for folders that cost
// more to read.
constexpr std::size_t namesWorthWatching = 64;

// Starts watching hostDir, the directory a look just found as dev/ino holding
// names entries, unless it is watched already or holds fewer than
// namesWorthWatching. Only for local file systems: the host does not tell what
// other machines change on a shared one.
void watchDir(const std::string& hostDir, dev_t dev, ino_t ino, std::size_t names);

// The program has just made these changes to hostDir's entries.
void expectOwn(const std::string& hostDir, const std::vector<OwnEvent>& events);

// hostDir, as dev/ino, is about to be read in full: what the host tells
// about it from now on concerns that reading. The reading's mark for
// onlyOwnSince, or 0 when the folder is not watched.
std::uint64_t startReading(const std::string& hostDir, dev_t dev, ino_t ino);

// Whether every change to hostDir's entries since the reading marked so was
// the program's own, as far as the host has told them by now.
bool onlyOwnSince(const std::string& hostDir, std::uint64_t reading);

// For tests: whether folders are watched at all (on by default). Off, the
// names of a folder the program changes are read again now and then instead.
void setDirWatching(bool on);

// For tests: whether hostDir is watched now.
bool isWatched(const std::string& hostDir);

}  // namespace dos::detail
