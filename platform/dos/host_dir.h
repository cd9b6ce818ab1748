// The DOS names of one host directory's entries, read once per change of the
// directory, and the DOS view (attributes, size, time) of one host entry.
#pragma once

#include "dir_names.h"
#include "dos/listing.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos::detail {

// The names of hostDir's entries, or nullptr when it cannot be read. The result is
// reused until the directory changes (each call checks with one look at it).
std::shared_ptr<const DirNames> dirNames(const std::string& hostDir);

// The same, also giving the look at the directory that checked them (when the
// names are there). With keepFd, names read from the directory just now come
// with it held open in *keepFd (left alone when the names were known).
std::shared_ptr<const DirNames> dirNames(const std::string& hostDir, struct stat& look,
                                         int* keepFd = nullptr);

// The host names and kinds of the directory open for reading as dirFd, whose
// look st was taken before, in byte order, without their DOS names (nameAll
// gives them): read on any thread, past the cache. margin gets how long after
// a change names read then may miss a second one (the file system's clock tick).
// With seen, each buffer of entries read goes there too, as it is read.
using ListingSeen =
    std::function<void(std::span<const std::string> names, std::span<const unsigned char> types)>;
std::shared_ptr<DirNames> hostNamesOfOpenDir(int dirFd, const struct stat& st, long long& margin,
                                             const ListingSeen& seen = nullptr);

// The next reading of hostDir from the host shows its entries to seen, as
// dos::watchNextReading tells.
void watchReading(const std::string& hostDir, dos::ReadingSeen seen);

// Whether names read at time read (a look st taken before it, margin as
// hostNamesOfOpenDir gives it) tell the directory in full for as long as a look
// finds it as st: they were read a tick after its last change.
bool settledRead(const struct stat& st, const timespec& read, long long margin);

// Names of hostDir read on another thread (hostNamesOfOpenDir and nameAll), from time read
// on, its look before that being look: the next look at hostDir that finds
// no names cached takes them instead of reading the directory, as long as the
// look finds it as it was and they were read a tick after its last change
// (the rule for names kept in the cache). One offer is kept, the last one.
// On the thread that uses the layer, as the looks it serves.
void offerNames(const std::string& hostDir, std::shared_ptr<DirNames> names, const struct stat& look,
                const timespec& read, long long margin);

// An entry this program adds to a host directory or removes from it.
struct EntryChange {
    std::string dir;   // the host directory
    std::string name;  // the entry's host name in it
    bool added = false;
    static EntryChange adding(const std::string& hostPath);
    static EntryChange removing(const std::string& hostPath);
};

// Makes the program's own change to directories: hostCall, a host call that
// makes exactly the changes given and returns 0 (or -1 with errno, kept). The
// names of each directory, when they were current just before, are brought up
// to date for those entries instead of being read again; they are read again
// when anything else may have changed the directory meanwhile (its identity
// changed, a file system with coarse times, an entry added is not there), and
// at the latest a short while after they were last read.
int changeEntries(const std::vector<EntryChange>& changes, const std::function<int()>& hostCall);

// Removes the host file hostPath as such a change: 0, or -1 with errno.
int unlinkOwn(const std::string& hostPath);

// How many times a host directory was read in full so far.
std::uint64_t dirReadings();

// The DOS name of host entry hostName in hostDir; its upper-cased spelling when the
// directory cannot be read or no longer holds it.
std::string dosNameOf(const std::string& hostDir, const std::string& hostName);

struct EntryInfo {
    bool exists = false;  // the name is there (perhaps a broken link)
    unsigned char attrib = 0;
    long size = 0;
    std::int64_t mtime = 0;
    bool isDir() const;
    bool isSystem() const;
    bool isRegular() const;
};

// Attributes of a host entry, following symbolic links; hostName gives the hidden bit.
EntryInfo entryInfo(const std::string& hostPath, const std::string& hostName);

// The same for path relative to the open directory dirFd (or AT_FDCWD), which
// spares the host the walk down to it for every entry of one directory. Without
// readOnlyBit the read-only attribute is left out (one host call less), for
// callers that only need to know what kind of entry it is.
EntryInfo entryInfoAt(int dirFd, const char* path, const std::string& hostName, bool readOnlyBit = true);

// hostDir + "/" + name, without doubling the root's slash.
std::string joinHost(const std::string& hostDir, const std::string& name);

}  // namespace dos::detail
