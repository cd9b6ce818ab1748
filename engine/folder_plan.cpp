#include "engine/folder_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/run_state.h"

FolderAhead::FolderAhead(std::string path, std::shared_ptr<const int> fd, dos::FolderLook seen,
                         std::vector<dos::EntryAhead> listed)
    : FolderAhead(std::move(path), std::move(fd), seen, std::move(listed), nullptr, nullptr)
{}

FolderAhead::FolderAhead(std::string path, std::shared_ptr<const int> fd, dos::FolderLook seen,
                         std::vector<dos::EntryAhead> listed,
                         const std::function<AheadSlot*(const dos::EntryAhead&)>& slotOf,
                         std::shared_ptr<const void> keep)
    : hostDir(std::move(path)), dir(std::move(fd)), look(seen), entries(std::move(listed)),
      own_(std::make_unique<AheadSlot[]>(this->entries.size())), slots_(this->entries.size()),
      keep_(std::move(keep))
{
    for (std::size_t i = 0; i < this->entries.size(); ++i) {
        own_[i].store(aheadWaiting);
        AheadSlot* other = slotOf ? slotOf(this->entries[i]) : nullptr;
        slots_[i] = other ? other : &own_[i];
    }
}

FolderBeingNamed::FolderBeingNamed(std::string path, std::shared_ptr<const int> fd)
    : hostDir(std::move(path)), dir(std::move(fd))
{}

AheadSlot* FolderBeingNamed::slotOf(std::uint32_t listedAt, const std::string& hostName) const
{
    const auto after = std::upper_bound(starts.begin(), starts.end(), std::size_t{listedAt});
    if (after == starts.begin()) return nullptr;
    // With starts 0, 100, 250 and listedAt 120, after points at 250, so b is 1 and at is 20.
    const std::size_t b = static_cast<std::size_t>(after - starts.begin()) - 1;
    const std::size_t at = listedAt - starts[b];
    const Batch& batch = *batches[b];
    // A listing taken at another time can have a different file at this place, so the name has to
    // agree too.
    if (at >= batch.hostNames.size() || batch.hostNames[at] != hostName) return nullptr;
    return &batch.slots[at];
}

namespace {

constexpr int dirFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

std::string childPath(const std::string& hostDir, const std::string& name)
{
    // hostDir must not be empty, as back() needs a character.
    return hostDir.back() == '/' ? hostDir + name : hostDir + "/" + name;
}

// The subfolders in the order the walk enters them: the first one that is not
// hidden, then every one after it, hidden or not (after its first subfolder
// the walk goes on in a listing that shows hidden ones too).
std::vector<std::string> walkOrder(const std::vector<dos::EntryAhead>& dirs)
{
    std::vector<std::string> order;
    // With hidden .a, then b, hidden .c and d, the order is b, .c, d; when all are hidden it is
    // empty.
    const auto first =
        std::find_if(dirs.begin(), dirs.end(), [](const dos::EntryAhead& d) { return !d.hidden; });
    for (auto it = first; it != dirs.end(); ++it) order.push_back(it->hostName);
    return order;
}

}  // namespace

void FolderPlan::configure(std::string namePattern, bool recursive)
{
    pattern_ = std::move(namePattern);
    recursive_ = recursive;
    clear();
}

void FolderPlan::startFrom(const std::string& hostDir, int level)
{
    clear();
    if (recursive_) start_ = Start{true, hostDir, level};
}

void FolderPlan::clear()
{
    frames_.clear();
    start_ = Start();
}

bool FolderPlan::push(const std::shared_ptr<const int>& held, std::string hostDir, int level, bool filesToo,
                      dos::ListingAhead& listing)
{
    if (!dos::listAhead(*held, pattern_, dos::FA_NORMAL, filesToo, listing)) return false;
    // The walk enters no subfolder below its deepest level.
    if (recursive_ && level < maxWalkDepth && !listing.dirs.empty())
        frames_.push_back(Frame{held, std::move(hostDir), listing.look, walkOrder(listing.dirs), 0, level});
    return true;
}

void FolderPlan::settle()
{
    // The mark is dropped before the open, so a start folder that cannot be opened or listed is
    // not tried again.
    if (start_.pending) {
        // Only its subfolders are wanted: the walk lists its files itself.
        start_.pending = false;
        const int fd = ::open(start_.hostDir.c_str(), dirFlags);
        dos::ListingAhead listing;
        if (fd >= 0) push(dos::ownFd(fd), start_.hostDir, start_.level, false, listing);
    }
    while (!frames_.empty() && frames_.back().next == frames_.back().subdirs.size()) frames_.pop_back();
}

std::string FolderPlan::nextFolder()
{
    settle();
    if (frames_.empty()) return {};
    const Frame& top = frames_.back();
    return childPath(top.hostDir, top.subdirs[top.next]);
}

std::shared_ptr<FolderAhead> FolderPlan::step()
{
    for (settle(); !frames_.empty(); settle()) {
        Frame& top = frames_.back();
        // next moves on before anything can fail, so a skipped subfolder is not tried again.
        const std::string name = top.subdirs[top.next++];
        const int parent = *top.dir;
        std::string hostDir = childPath(top.hostDir, name);
        const int level = top.level + 1;
        const int fd = ::openat(parent, name.c_str(), dirFlags);
        if (fd < 0) continue;  // the walk cannot list it either, and says so
        struct stat st {};
        // A link back up to a folder the walk is inside is not entered.
        const bool backUp =
            ::fstat(fd, &st) != 0 || std::any_of(frames_.begin(), frames_.end(), [&](const Frame& f) {
                // A used-up parent stays under its child's frame, since settle pops only from the
                // top, so the chain back to the start folder is here to compare.
                return f.look.dev == st.st_dev && f.look.ino == st.st_ino;
            });
        if (backUp) {
            ::close(fd);
            continue;
        }
        const std::shared_ptr<const int> held = dos::ownFd(fd);
        dos::ListingAhead listing;
        // push may grow frames_ and leave top dangling; what is needed of it was copied above.
        if (!push(held, hostDir, level, true, listing)) continue;
        auto folder =
            std::make_shared<FolderAhead>(std::move(hostDir), held, listing.look, std::move(listing.files));
        folder->listing = std::move(listing);
        return folder;
    }
    return nullptr;
}
