// Find-first / find-next over one directory, with DOS attributes and wildcards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dos/listing.h"

namespace dos {

namespace detail {
struct FindCursor;
}

// One found entry, and the rest of its search.
struct ffblk {
    unsigned char ff_attrib = 0;                    // FA_* bits
    std::uint16_t ff_ftime = 0;                     // packed DOS time of last change (local time)
    std::uint16_t ff_fdate = 0;                     // packed DOS date of last change (local time)
    long ff_fsize = 0;                              // size in bytes (0 for directories)
    char ff_name[13] = {};                          // DOS 8.3 name
    std::shared_ptr<detail::FindCursor> ff_cursor;  // remaining matches; released with the record
};

// Starts a search for pattern (a DOS path whose last component may hold wildcards)
// with the attribute filter attrib: normal, read-only and archive entries always
// match; hidden, system and directory entries only when their bits are in attrib;
// labels never. The directory is read once, in order of DOS name ("." and ".."
// first, outside the root), so a walk is repeatable. Fills blk with the first match:
// 0 on success, -1 with fileNotFound (nothing matches), pathNotFound,
// accessDenied (a directory that may not be read) or invalidDrive.
int findfirst(const char* pattern, ffblk* blk, int attrib);

// As findfirst, for a caller that needs only the names and the kind of each
// entry: the same entries in the same order, but an entry the directory
// listing names as a plain file or a directory is not looked at, so its
// ff_attrib holds only FA_ARCH or FA_DIREC (and FA_HIDDEN), its size and time 0.
// A walk that opens the files it finds by name spares the host two calls a file.
int findnames(const char* pattern, ffblk* blk, int attrib);

// As findfirst with FA_DIREC added to attrib, but only directory entries are
// handed out ("." and ".." too, outside the root), with name and kind only as
// findnames gives them (ff_attrib FA_DIREC, perhaps FA_HIDDEN; size and time 0)
// wherever the listing says it is a directory. A walk looking for
// subdirectories spares the host a look at every file and every directory.
int findsubdirs(const char* pattern, ffblk* blk, int attrib);

// Next match of the search begun in blk: 0, or -1 with noMoreFiles.
int findnext(ffblk* blk);

// The host path of the entry blk's search handed out last, as the search
// listed it (its directory's host path and its host name), without a look at
// the host; false when blk holds no search or no entry yet.
bool foundHostPath(const ffblk* blk, std::string& hostPath);

// An entry a search has still to hand out, as its directory's listing gave it:
// for reading files ahead at the host level, on threads that must not touch the
// layer's caches.
struct EntryAhead {
    std::string dosName;
    std::string hostName;    // relative to the directory
    unsigned char type = 0;  // DT_REG, DT_DIR, ... as listed; DT_UNKNOWN when not told
    bool hidden = false;     // FA_HIDDEN
    // Where it came in the host's listing of the directory the search's names
    // were read from (as ReadingSeen showed it), or unlisted. Not part of
    // what the entry is: another reading of the same directory may list it
    // elsewhere.
    std::uint32_t listedAt = unlisted;
    bool operator==(const EntryAhead& o) const
    {
        return dosName == o.dosName && hostName == o.hostName && type == o.type && hidden == o.hidden;
    }
};

// The entry blk's search handed out last and every one it will hand out after
// it, in order, with the look at the directory that the search's listing was
// checked by. False when blk holds no search.
bool entriesAhead(const ffblk* blk, FolderLook& look, std::vector<EntryAhead>& entries);

// Whether the directory blk's search read holds any entry its listing does
// not name a plain file (a folder, a link, an unknown kind); true when blk
// holds no search.
bool mayHoldFolders(const ffblk* blk);

// fd, closed when the last holder lets it go.
std::shared_ptr<const int> ownFd(int fd);

// The directory blk's search lists, held open for looks and opens relative to
// it for as long as the result is kept (on any thread); nullptr when blk holds
// no search, or when the directory searched is gone from its place.
std::shared_ptr<const int> heldDir(const ffblk* blk);

// A directory's listing read ahead, on any thread, past the layer's caches:
// what a search of it would hand out, read from the directory open as dirFd.
struct ListingAhead {
    FolderLook look;  // taken before the reading
    // Read a tick after the directory's last change: as long as a look finds
    // it as look, the listing is what a listing then would give.
    bool settled = false;
    std::vector<EntryAhead> files;  // what findnames(pattern, attrib) hands out, in order
    // Every directory a search with FA_DIREC | FA_HIDDEN hands out, but "." and
    // "..", in order.
    std::vector<EntryAhead> dirs;
    std::shared_ptr<void> names;  // the names read, for offerListing
    timespec read{};
    long long margin = 0;
};

// Lists the directory open for reading as dirFd (whose files are searched for
// with the name pattern, wildcards allowed, and attrib); without filesToo only
// its directories are wanted (and no names are kept when it has none). False
// when it cannot be read.
bool listAhead(int dirFd, const std::string& namePattern, int attrib, bool filesToo, ListingAhead& out);

// The next time the layer reads hostDir (a host path) from the host, seen
// gets each buffer of its entries as soon as it is read, on the thread that
// reads it (the layer's user's). One watch at a time, for one reading; an
// empty hostDir ends it.
void watchNextReading(const std::string& hostDir, ReadingSeen seen);

// Offers the names of listing, read ahead from hostDir (a host path), to the
// next search or resolution through hostDir that finds its names not yet known:
// it takes them instead of reading the directory when a look at it finds it
// as listed and the listing settled. On the thread of the layer's user.
void offerListing(const std::string& hostDir, const ListingAhead& listing);

}  // namespace dos
