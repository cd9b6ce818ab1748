#include "sync_plan.h"

#include <linux/magic.h>

#include <algorithm>
#include <atomic>

namespace dos::detail {

// The file systems whose syncfs() writes back every dirty page and commits
// every change of metadata (names included) with one flush of the disk. ext2,
// ext3 and ext4 share their f_type. tmpfs has nothing to write: one call
// answers for all its files as well as a call for each would.
bool syncsWholeFileSystem(long fsType)
{
    switch (fsType) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC: return true;
    default: return false;
    }
}

std::vector<SyncGroup> planSyncs(const std::vector<SyncTarget>& targets, bool syncfsReportsErrors,
                                 const std::set<std::uint64_t>& slowDevices)
{
    std::vector<SyncGroup> groups;
    std::vector<std::uint64_t> devices;  // of each group
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const SyncTarget& t = targets[i];
        const auto at = std::find(devices.begin(), devices.end(), t.device);
        if (at == devices.end()) {
            SyncGroup group;
            group.way =
                syncfsReportsErrors && syncsWholeFileSystem(t.fsType) && slowDevices.count(t.device) == 0
                    ? SyncWay::wholeFileSystem
                    : SyncWay::eachFile;
            group.through = i;
            group.targets.push_back(i);
            groups.push_back(std::move(group));
            devices.push_back(t.device);
            continue;
        }
        SyncGroup& group = groups[static_cast<std::size_t>(at - devices.begin())];
        group.targets.push_back(i);
        if (t.openOrder < targets[group.through].openOrder) group.through = i;
    }
    return groups;
}

std::uint64_t nextOpenOrder()
{
    static std::atomic<std::uint64_t> opened{0};
    return ++opened;
}

}  // namespace dos::detail
