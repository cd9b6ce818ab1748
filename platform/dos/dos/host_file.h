// Files named by host paths, outside the drive table: the program's own state
// folder and what it keeps there, and the files an interrupted rewrite left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/files.h"

namespace dos {

class SyncBarrier;

// One open host file; closed with the object. A link as the last component of
// a path is never followed.
class HostFile {
public:
    enum class Mode {
        read,           // an existing file, read only
        readWrite,      // an existing file, to be written in place
        createPrivate,  // a new file (fails when the name is taken), readable by its owner only
    };
    HostFile() = default;
    HostFile(const std::string& path, Mode mode);
    ~HostFile();
    HostFile(HostFile&& other) noexcept;
    HostFile& operator=(HostFile&& other) noexcept;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    // Open, and a plain file.
    bool isOpen() const { return fd_ >= 0; }
    // Takes the file's lock for as long as it stays open, without waiting:
    // false when another open file (in any process) holds it.
    bool tryLock();
    // Takes the update lock of dos::lockForUpdate on a file open to be
    // written (readWrite): 0, also where the host keeps no such locks; -1
    // (lockViolation) when another open file holds a lock on the file. It
    // goes with the object.
    int lockForUpdate();
    // Adds bytes at the end; with sync they are on the disk when it returns. 0 or -1.
    int append(const std::string& bytes, bool sync);
    // Up to size bytes from offset; the number read, or -1.
    long readAt(void* buffer, long size, long long offset) const;
    // The whole file (for small files). false on a read failure.
    bool readAll(std::string& out) const;
    long long size() const;
    int id(FileId* out) const;
    // Writes every byte of source over this file in place, page by page as
    // dos::overwrite does, then puts it on the disk. 0 or -1.
    int overwriteFrom(const HostFile& source);
    // Cuts the file to size bytes. 0 or -1.
    int truncate(long long size);
    // Puts the file's bytes on the disk. 0 or -1.
    int sync();
    // When its bytes last changed, in nanoseconds; -1 when that cannot be told.
    long long changedAt() const;

private:
    friend class SyncBarrier;  // syncs the descriptor with others
    int fd_ = -1;
    std::uint64_t openOrder_ = 0;  // when the descriptor was opened, for a sync barrier
};

// Makes the folder and the folders on its way; the last one readable by its
// owner only. It must be a folder of this user, no link, and writable. 0 or -1.
int makePrivateFolder(const std::string& path);

// The names of a folder's entries ("." and ".." left out); empty when it cannot be read.
std::vector<std::string> folderNames(const std::string& folder);

// Removes the plain file at path, only while it is the file expected. 0 or -1.
int removeHostFile(const std::string& path, const FileId& expected);

// Removes whatever plain file is at path. 0 or -1.
int removeHostFile(const std::string& path);

// The entry at path, a link not followed: 0 with its identity for a plain file, else -1.
int hostFileId(const std::string& path, FileId* id);

// The user this program runs as, by number.
unsigned hostUserId();

// path with every link resolved, for an existing entry; "" otherwise.
std::string realHostPath(const std::string& path);

}  // namespace dos
