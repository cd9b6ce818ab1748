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
#include <cstdint>
#include <functional>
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

// Where a file read ahead stands: an AheadState, and the waits for it to change.
using AheadSlot = std::atomic<int>;

// A folder the walk will reach (or is in), with its files in the walk's order.
struct FolderAhead {
    FolderAhead(std::string hostDir, std::shared_ptr<const int> dir, dos::FolderLook look,
                std::vector<dos::EntryAhead> entries);
    // The same, where an entry may have been read ahead already, by another
    // reading of the folder as found as this one: slotOf gives the slot that
    // reading keeps for it (kept alive by keep), or nullptr.
    FolderAhead(std::string hostDir, std::shared_ptr<const int> dir, dos::FolderLook look,
                std::vector<dos::EntryAhead> entries,
                const std::function<AheadSlot*(const dos::EntryAhead&)>& slotOf,
                std::shared_ptr<const void> keep);

    const std::string hostDir;             // its host path, as the walk's current directory names it
    const std::shared_ptr<const int> dir;  // the folder held open, for reading its files
    const dos::FolderLook look;            // as it was listed
    const std::vector<dos::EntryAhead> entries;
    AheadSlot& state(std::size_t at) const { return *slots_[at]; }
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

private:
    std::unique_ptr<AheadSlot[]> own_;  // the slots of entries no other reading holds
    std::vector<AheadSlot*> slots_;     // each entry's
    std::shared_ptr<const void> keep_;  // what holds the other slots
};

// A folder the walk is about to list itself, read meanwhile in the order the
// host lists it: while the walk works out its DOS names (for a big folder of
// long names it takes long), the threads already read its files. Its files
// come in batch by batch; once the walk has its own listing it takes the
// slots of its entries, as long as its look finds the folder as this one did.
struct FolderBeingNamed {
    FolderBeingNamed(std::string hostDir, std::shared_ptr<const int> dir);

    const std::string hostDir;
    const std::shared_ptr<const int> dir;  // held open, for reading its files
    // One buffer of the listing: its entries in the host's order.
    struct Batch {
        std::vector<std::string> hostNames;
        std::vector<unsigned char> types;
        std::unique_ptr<AheadSlot[]> slots;  // one for each
    };

    // The slot of the entry at place listedAt of the listing, if it has that
    // host name; nullptr otherwise. The walk's thread only.
    AheadSlot* slotOf(std::uint32_t listedAt, const std::string& hostName) const;

    // Under the reading pool's lock while the folder is being named: the look
    // its reading was taken by, and whether that was a tick after its last change.
    dos::FolderLook look;
    bool settled = false;
    std::vector<std::unique_ptr<Batch>> batches;
    std::vector<std::size_t> starts;  // the place in the listing of each batch's first entry
    // The next entry a thread takes: its batch, and its place there.
    std::size_t nextBatch = 0;
    std::size_t next = 0;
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
