// How a sync barrier puts its files on the disk: which of them one syncfs()
// answers for, and which must be synced one by one. Kept apart from the host
// calls so that the choice can be tested on made-up file systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace dos::detail {

enum class SyncWay {
    wholeFileSystem,  // one syncfs() through one of the group's descriptors
    eachFile,         // fdatasync() (fsync() for a folder) on every descriptor
};

// What the barrier knows of one descriptor it is to put on the disk.
struct SyncTarget {
    std::uint64_t device = 0;     // st_dev
    long fsType = 0;              // f_type as fstatfs() gives it; 0 when unknown
    std::uint64_t openOrder = 0;  // when it was opened (nextOpenOrder()); smaller is earlier
};

// The descriptors of one file system, and how they go to the disk.
struct SyncGroup {
    SyncWay way = SyncWay::eachFile;
    std::vector<std::size_t> targets;  // indexes into the targets planned, in the order given
    // wholeFileSystem: the target whose descriptor the syncfs() goes through.
    // syncfs() reports a write-back error that happened after that
    // descriptor was opened, so it is the one opened first: every byte of the
    // others was written after it was opened.
    std::size_t through = 0;
};

// Whether syncfs() on a file system of this type puts every file's data and
// every name in it on the disk, and reports a failure to write back any of it.
bool syncsWholeFileSystem(long fsType);

// Groups the targets by file system, in the order each file system first
// appears. A group is synced whole when syncfsReportsErrors (the kernel's
// syncfs() returns write-back errors), its type is known to commit
// everything on syncfs(), and its device is not one of the slow ones.
std::vector<SyncGroup> planSyncs(const std::vector<SyncTarget>& targets, bool syncfsReportsErrors,
                                 const std::set<std::uint64_t>& slowDevices);

// The file systems a run found too busy to sync whole: one slow syncfs()
// is forgiven (it wrote what was waiting when the run began), the second
// of a device puts it among the slow ones.
class SlowSyncs {
public:
    void note(std::uint64_t device)
    {
        if (++slowCount_[device] > forgiven) slow_.insert(device);
    }
    const std::set<std::uint64_t>& devices() const { return slow_; }

private:
    static constexpr int forgiven = 1;
    std::map<std::uint64_t, int> slowCount_;
    std::set<std::uint64_t> slow_;
};

// A number that grows with every descriptor the file services open and may
// hand to a barrier: the order in which they were opened.
std::uint64_t nextOpenOrder();

}  // namespace dos::detail
