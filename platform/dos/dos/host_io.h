// Files named by host paths, outside the drive table: the records the
// program keeps in its own state folder, and the files those records name,
// which are found again by their host path and identity, whatever drives are
// mapped at the time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/files.h"

namespace dos {

// What the host says about an open file.
struct HostFacts {
    FileId id;
    long long size = 0;
    long long changedNs = 0;  // time of the last change of its bytes, in nanoseconds
    bool plain = false;       // a regular file
};

// One open host file, closed with the object. Failures return the host's
// error number (errno), 0 meaning success.
class HostHandle {
public:
    HostHandle() = default;
    ~HostHandle();
    HostHandle(HostHandle&& other) noexcept;
    HostHandle& operator=(HostHandle&& other) noexcept;
    HostHandle(const HostHandle&) = delete;
    HostHandle& operator=(const HostHandle&) = delete;

    // An existing file, for reading or for reading and writing in place. A link
    // as the last component is not followed: the file is the one the path names.
    int openExisting(const std::string& path, bool write);
    // A new file, readable and writable by its owner only; fails when the name is taken.
    int createPrivate(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Takes the file's lock, without waiting, for as long as it stays open:
    // false when another open file description (any process) holds it.
    bool tryLock();

    int facts(HostFacts& out) const;
    // Up to size bytes at offset; the number read, or -1.
    long readAt(void* buffer, std::size_t size, long long offset) const;
    // Writes every byte at offset.
    int writeAt(const void* bytes, std::size_t size, long long offset);
    int truncate(long long size);
    // The file's bytes (and its size) on the disk.
    int sync();

private:
    int fd_ = -1;
};

// Makes the folder and the folders on its way; the last one is readable by its
// owner only. It must then be a folder (no link) that may be written.
int makeHostFolder(const std::string& path);

// Puts the folder's entries (a file just made in it) on the disk.
int syncHostFolder(const std::string& path);

// The names in a folder ("." and ".." left out); empty when it cannot be read.
std::vector<std::string> hostFolderNames(const std::string& folder);

// Removes the plain file (not a link's target) at path.
int removeHostEntry(const std::string& path);

// The identity of the file path names, the last link followed: 0 or an error number.
int hostFileIdentity(const std::string& path, FileId& id);

// path with every link resolved, for an existing entry; "" otherwise.
std::string resolvedHostPath(const std::string& path);

// The host's words for an error number.
std::string hostErrorText(int error);

// This process, by number.
long hostProcessId();

}  // namespace dos
