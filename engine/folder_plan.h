// The folders a walk will reach next, in its order, listed ahead of it on the
// reading threads: depth first, each folder's subfolders in the order the walk
// takes them, each with its files as the walk's own listing of it would give
// them. Only host calls and the DOS layer's listing past its caches
// (dos::listAhead) are used, so any thread may plan, one at a time.
//
// A plan is a guess: the walk still lists every folder itself when it gets
// there, and takes what was listed ahead only when its own look finds the
// folder as it was listed (see ReadAheadFolder).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dos/find.h"

// How far a file read ahead got.
enum AheadState : int {
    aheadWaiting,   // no one has taken it yet
    aheadReading,   // a thread reads it
    aheadWalkOwn,   // the walk took it as it stands: it reads it itself
    aheadNothing,   // read to its end: no match, no long line
    aheadHandOver,  // may hold something, or could not be judged
};

// A folder the walk will reach (or is in), with its files in the walk's order.
struct FolderAhead {
    FolderAhead(std::string hostDir, std::shared_ptr<const int> dir, dos::FolderLook look,
                std::vector<dos::EntryAhead> entries);

    const std::string hostDir;             // its host path, as the walk's current directory names it
    const std::shared_ptr<const int> dir;  // the folder held open, for reading its files
    const dos::FolderLook look;            // as it was listed
    const std::vector<dos::EntryAhead> entries;
    const std::unique_ptr<std::atomic<int>[]> states;  // an AheadState for each entry
    // Listed ahead by the plan: what was read, names to offer the DOS layer
    // included. Empty for a folder the walk listed itself.
    dos::ListingAhead listing;
    // Under the reading pool's lock: the walk-order number of the first entry,
    // and the next entry a thread takes.
    std::size_t base = 0;
    std::size_t next = 0;
    // The walk's thread only: the entry the walk is at; the folder's host path
    // for the names shown ("" with DOS names).
    std::size_t walkAt = 0;
    std::string shownDir;
};

class FolderPlan {
public:
    // The name pattern of the run's files; recursive: whether the walk enters
    // subfolders at all.
    void configure(std::string namePattern, bool recursive);

    // The walk is in hostDir (at depth level) where the plan did not lead:
    // the plan goes on from there, with its subfolders.
    void startFrom(const std::string& hostDir, int level);
    void clear();

    // The host path of the folder step() lists next; "" when there is none.
    std::string nextFolder();
    // Lists the next folder the walk will reach; nullptr when none is left.
    std::shared_ptr<FolderAhead> step();

private:
    struct Frame {
        std::shared_ptr<const int> dir;
        std::string hostDir;
        dos::FolderLook look;
        std::vector<std::string> subdirs;  // host names, in the walk's order
        std::size_t next = 0;
        int level = 0;
    };
    // Lists the folder held open for reading (at level), and keeps a frame
    // for its subfolders; false when it cannot be listed.
    // (with its files, or only its subfolders).
    bool push(const std::shared_ptr<const int>& held, std::string hostDir, int level, bool filesToo,
              dos::ListingAhead& listing);
    // Lists the folder to start from, and drops frames whose subfolders are all planned.
    void settle();

    std::string pattern_;
    bool recursive_ = false;
    std::vector<Frame> frames_;
    struct Start {
        bool pending = false;
        std::string hostDir;
        int level = 0;
    } start_;
};
