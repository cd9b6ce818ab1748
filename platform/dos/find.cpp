// Find-first / find-next: one directory read in full, filtered and sorted by DOS
// name, then handed out entry by entry.
#include "dos/find.h"

#include "dos/datetime.h"
#include "dos/names.h"
#include "drive_state.h"
#include "find_state.h"
#include "host_dir.h"
#include "name_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace dos {

std::shared_ptr<const int> ownFd(int fd)
{
    return std::shared_ptr<const int>(new int(fd), [](const int* p) {
        ::close(*p);
        delete p;
    });
}

namespace detail {

struct FoundEntry {
    std::string dosName;
    EntryInfo info;
    std::string hostName;
    unsigned char type = DT_UNKNOWN;  // as the directory's listing gave it
    std::uint32_t listedAt = unlisted;
};

struct FindCursor {
    std::string hostDir;  // the directory searched
    FolderLook look;      // and the look that checked its names
    // That directory held open for what is done with the entries found, from
    // the first time it is needed; gone once it is no longer the same directory.
    std::shared_ptr<const int> dir;
    bool gone = false;
    std::vector<FoundEntry> entries;
    std::size_t next = 0;
    bool plainFilesOnly = false;  // every entry of the directory is listed as a plain file

    // The directory, held open; -1 when it is gone or another one has its name.
    int held()
    {
        if (!dir && !gone) {
            const int fd = ::open(hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            struct stat st {};
            const bool same =
                fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == look.dev && st.st_ino == look.ino;
            if (fd >= 0 && !same) ::close(fd);
            if (same)
                dir = ownFd(fd);
            else
                gone = true;
        }
        return dir ? *dir : -1;
    }
};

bool searchedDir(const ffblk* blk, dev_t& dev, ino_t& ino)
{
    const FindCursor* c = blk ? blk->ff_cursor.get() : nullptr;
    if (!c) return false;
    dev = c->look.dev;
    ino = c->look.ino;
    return true;
}

bool foundEntry(const ffblk* blk, int& atFd, std::string& hostName, unsigned char& type)
{
    FindCursor* c = blk ? blk->ff_cursor.get() : nullptr;
    if (!c || c->next == 0 || c->next > c->entries.size()) return false;
    atFd = c->held();
    if (atFd < 0) return false;
    const FoundEntry& e = c->entries[c->next - 1];
    hostName = e.hostName;
    type = e.type;
    return true;
}

}  // namespace detail

using namespace detail;

bool foundHostPath(const ffblk* blk, std::string& hostPath)
{
    const FindCursor* c = blk ? blk->ff_cursor.get() : nullptr;
    if (!c || c->next == 0 || c->next > c->entries.size()) return false;
    hostPath = joinHost(c->hostDir, c->entries[c->next - 1].hostName);
    return true;
}

namespace {

// Whether the listing names nothing but plain files: none of its entries can
// be a folder to walk into.
bool allPlainFiles(const detail::DirNames& names)
{
    return std::all_of(names.type.begin(), names.type.end(), [](unsigned char t) { return t == DT_REG; });
}

// Normal, read-only and archive entries always pass; hidden, system and directory
// entries only when asked for.
bool passesFilter(unsigned char entryAttrib, int wanted)
{
    unsigned char special = entryAttrib & (FA_HIDDEN | FA_SYSTEM | FA_DIREC);
    return (special & ~wanted) == 0;
}

void fill(ffblk* blk, const FoundEntry& e)
{
    blk->ff_attrib = e.info.attrib;
    toPacked(static_cast<std::time_t>(e.info.mtime), &blk->ff_fdate, &blk->ff_ftime);
    blk->ff_fsize = e.info.size;
    std::memset(blk->ff_name, 0, sizeof blk->ff_name);
    std::memcpy(blk->ff_name, e.dosName.c_str(), std::min(e.dosName.size(), sizeof blk->ff_name - 1));
}

int handOut(ffblk* blk)
{
    FindCursor* c = blk->ff_cursor.get();
    if (!c || c->next >= c->entries.size()) {
        blk->ff_cursor.reset();
        return fail(Error::noMoreFiles);
    }
    fill(blk, c->entries[c->next++]);
    return 0;
}

// Whether the filter must drop an entry, told from its name and its kind in the
// directory listing alone (DT_REG, DT_DIR), without a look at the entry itself.
bool droppedUnseen(const std::string& hostName, unsigned char type, int wanted, bool dirsOnly)
{
    if (type != DT_REG && type != DT_DIR)
        return false;  // a link, or a file system that does not say: only a look tells
    if (dirsOnly && type == DT_REG) return true;
    unsigned char special = type == DT_DIR ? FA_DIREC : 0;
    if (!hostName.empty() && hostName[0] == '.') special |= FA_HIDDEN;
    return (special & ~wanted) != 0;
}

// What a search hands out: every entry with all it shows, only directories, or
// every entry; the last two with name and kind only where the listing tells them.
enum class Listing { full, dirsOnly, names };

// An entry's name and kind as the directory listing gives them, without a look
// at it; exists is false when only a look can tell (a link, an unknown kind).
EntryInfo kindOnly(const std::string& hostName, unsigned char type)
{
    EntryInfo info;
    if (type != DT_REG && type != DT_DIR) return info;
    info.exists = true;
    info.attrib = type == DT_DIR ? FA_DIREC : FA_ARCH;
    if (!hostName.empty() && hostName[0] == '.' && hostName != "." && hostName != "..")
        info.attrib |= FA_HIDDEN;
    return info;
}

FolderLook lookOf(const struct stat& st)
{
    return FolderLook{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

// The entries of names (but "." and "..") a search for namePattern with attrib
// hands out, in order of DOS name; infoOf looks at an entry by its host name.
template <class InfoOf>
std::vector<FoundEntry> entriesOf(const DirNames& names, const std::string& namePattern, int attrib,
                                  Listing listing, const InfoOf& infoOf)
{
    const bool dirsOnly = listing == Listing::dirsOnly;
    const bool kindsOnly = listing != Listing::full;
    std::vector<FoundEntry> found;
    for (const std::uint32_t i : names.dosOrder) {
        if (!matchDosPattern(namePattern, names.dos[i])) continue;
        // Each entry looked at costs the host calls: those the filter drops anyway are not.
        if (droppedUnseen(names.host[i], names.type[i], attrib, dirsOnly)) continue;
        EntryInfo info = kindsOnly ? kindOnly(names.host[i], names.type[i]) : EntryInfo();
        if (!info.exists) info = infoOf(names.host[i]);
        if (info.exists && passesFilter(info.attrib, attrib) && (!dirsOnly || info.isDir()))
            found.push_back(FoundEntry{names.dos[i], info, names.host[i], names.type[i], names.listedAt[i]});
    }
    return found;
}

int findEntries(const char* pattern, ffblk* blk, int attrib, Listing listing)
{
    if (!blk) return fail(Error::invalidHandle);
    blk->ff_cursor.reset();
    std::string text = pattern ? pattern : "";
    std::size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos && text.size() >= 2 && text[1] == ':') cut = 1;
    std::string dirPart = cut == std::string::npos ? std::string{} : text.substr(0, cut + 1);
    std::string namePattern = cut == std::string::npos ? text : text.substr(cut + 1);
    if (namePattern.empty()) return fail(Error::fileNotFound);

    Resolved dir;
    if (resolve(dirPart.c_str(), dir, false) != 0)
        return fail(doserrno() == Error::fileNotFound ? Error::pathNotFound : doserrno());
    std::string hostDir = dir.host();
    auto cursor = std::make_shared<FindCursor>();
    cursor->hostDir = hostDir;
    struct stat look {};
    int keptFd = -1;
    auto names = dirNames(hostDir, look, &keptFd);
    // A directory that is there but may not be read is refused, not missing.
    if (!names)
        return fail(::access(hostDir.c_str(), R_OK) != 0 && errno == EACCES ? Error::accessDenied
                                                                            : Error::pathNotFound);
    cursor->look = lookOf(look);
    if (keptFd >= 0) cursor->dir = ownFd(keptFd);
    cursor->plainFilesOnly = allPlainFiles(*names);

    // Entries are looked at relative to the directory, held open for them all
    // from when the first one needs a look.
    const bool kindsOnly = listing != Listing::full;
    const auto infoOf = [&](const std::string& name) {
        const int dirFd = cursor->held();
        return dirFd >= 0 ? entryInfoAt(dirFd, name.c_str(), name) : entryInfo(joinHost(hostDir, name), name);
    };
    // "." and ".." always name directories: a search without FA_DIREC never lists them.
    if (!dir.parts.empty() && (attrib & FA_DIREC)) {
        for (const char* link : {".", ".."}) {
            EntryInfo info = kindsOnly ? kindOnly(link, DT_DIR) : infoOf(link);
            if (info.exists && passesFilter(info.attrib, attrib) && matchDosPattern(namePattern, link))
                cursor->entries.push_back(FoundEntry{link, info, link, DT_DIR});
        }
    }
    std::vector<FoundEntry> found = entriesOf(*names, namePattern, attrib, listing, infoOf);
    cursor->entries.insert(cursor->entries.end(), std::make_move_iterator(found.begin()),
                           std::make_move_iterator(found.end()));
    if (cursor->entries.empty()) return fail(Error::fileNotFound);
    blk->ff_cursor = cursor;
    return handOut(blk);
}

EntryAhead aheadOf(const FoundEntry& e)
{
    return EntryAhead{e.dosName, e.hostName, e.type, (e.info.attrib & FA_HIDDEN) != 0, e.listedAt};
}

}  // namespace

int findfirst(const char* pattern, ffblk* blk, int attrib)
{
    return findEntries(pattern, blk, attrib, Listing::full);
}

int findnames(const char* pattern, ffblk* blk, int attrib)
{
    return findEntries(pattern, blk, attrib, Listing::names);
}

int findsubdirs(const char* pattern, ffblk* blk, int attrib)
{
    return findEntries(pattern, blk, attrib | FA_DIREC, Listing::dirsOnly);
}

int findnext(ffblk* blk)
{
    if (!blk) return fail(Error::invalidHandle);
    return handOut(blk);
}

bool entriesAhead(const ffblk* blk, FolderLook& look, std::vector<EntryAhead>& entries)
{
    entries.clear();
    const FindCursor* c = blk ? blk->ff_cursor.get() : nullptr;
    if (!c || c->next == 0 || c->next > c->entries.size()) return false;
    look = c->look;
    entries.reserve(c->entries.size() - (c->next - 1));
    for (std::size_t i = c->next - 1; i < c->entries.size(); ++i) entries.push_back(aheadOf(c->entries[i]));
    return true;
}

bool mayHoldFolders(const ffblk* blk)
{
    const FindCursor* c = blk ? blk->ff_cursor.get() : nullptr;
    return !c || !c->plainFilesOnly;
}

std::shared_ptr<const int> heldDir(const ffblk* blk)
{
    FindCursor* c = blk ? blk->ff_cursor.get() : nullptr;
    if (!c || c->held() < 0) return nullptr;
    return c->dir;
}

bool listAhead(int dirFd, const std::string& namePattern, int attrib, bool filesToo, ListingAhead& out)
{
    out = ListingAhead();
    struct stat st {};
    // From its first entry, whatever was read through the descriptor before.
    if (::fstat(dirFd, &st) != 0 || !S_ISDIR(st.st_mode) || ::lseek(dirFd, 0, SEEK_SET) != 0) return false;
    ::clock_gettime(CLOCK_REALTIME, &out.read);
    auto names = hostNamesOfOpenDir(dirFd, st, out.margin);
    if (!names) return false;
    out.look = lookOf(st);
    out.settled = settledRead(st, out.read, out.margin);
    // Naming a big folder of files costs far more than reading it.
    if (!filesToo && allPlainFiles(*names)) return true;
    nameAll(*names);
    const auto infoOf = [&](const std::string& name) { return entryInfoAt(dirFd, name.c_str(), name); };
    if (filesToo)
        for (const FoundEntry& e : entriesOf(*names, namePattern, attrib, Listing::names, infoOf))
            out.files.push_back(aheadOf(e));
    for (const FoundEntry& e : entriesOf(*names, "*.*", FA_DIREC | FA_HIDDEN, Listing::dirsOnly, infoOf))
        out.dirs.push_back(aheadOf(e));
    out.names = std::move(names);
    return true;
}

void watchNextReading(const std::string& hostDir, ReadingSeen seen)
{
    watchReading(hostDir, std::move(seen));
}

void offerListing(const std::string& hostDir, const ListingAhead& listing)
{
    if (!listing.names || !listing.settled) return;
    struct stat look {};
    look.st_dev = listing.look.dev;
    look.st_ino = listing.look.ino;
    look.st_mtim = listing.look.mtime;
    look.st_ctim = listing.look.ctime;
    offerNames(hostDir, std::static_pointer_cast<DirNames>(listing.names), look, listing.read,
               listing.margin);
}

}  // namespace dos
