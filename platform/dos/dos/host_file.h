// Files named by host paths, outside the drive table: the program's own state
// folder and what it keeps there, and the files an interrupted rewrite left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/files.h"

namespace dos {

class SyncBarrier;
enum class OwnFile;

// What the host tells of a file: who owns it, who may write it, when it was made.
struct HostFacts {
    FileId id;
    unsigned owner = 0;  // the user it belongs to, by number
    unsigned mode = 0;   // its kind and permission bits, as the host keeps them
    long long size = 0;
    long long bornAt =
        -1;  // when it was made, in nanoseconds since 1970; -1 where the file system keeps no such time
    long long changedAt = -1;  // when its bytes last changed, in nanoseconds since 1970

    bool regular() const;
    // A plain file of this user's that nobody else may write: the only kind
    // the program takes its own records from.
    bool privateFile() const;
};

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
    // The lock of one byte of the file, at, for one of many things a file of
    // locks stands for (a run going on): taken without waiting, held until
    // unlockByte or until the file is closed. false when another open file
    // holds it, in any process or in this one; a killed process holds none.
    bool tryLockByte(long long at);
    void unlockByte(long long at);
    // Whether another open file holds the lock of the byte at.
    bool byteLocked(long long at) const;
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
    // What the host tells of the open file. 0 or -1.
    int facts(HostFacts* out) const;
    // The real host path the system gives the open file, "" when it has none.
    std::string hostPath() const;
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
    friend OwnFile openOwnFile(const std::string& path, Mode mode, HostFile& file);
    int fd_ = -1;
    std::uint64_t openOrder_ = 0;  // when the descriptor was opened, for a sync barrier
};

// How a file the program keeps for itself (a journal, a record of a run) was found.
enum class OwnFile {
    opened,      // a plain file of this user's that nobody else may write
    absent,      // nothing is there
    notPrivate,  // a link, no plain file, another user's, or one others may write: never used
    failed,      // it could not be opened
};

// Opens such a file without following a link, and judges it on the open
// descriptor, so that nothing can be put in its place between the look and
// the use. file is open only for opened.
OwnFile openOwnFile(const std::string& path, HostFile::Mode mode, HostFile& file);

// How a folder the program keeps its records in stands.
enum class FolderState {
    privateFolder,  // a real folder (no link) of this user's, nobody else may enter
    absent,
    notPrivate,  // anything else: a link, no folder, another user's, one others may enter
};
// The entry at path as such a folder, a link not followed.
FolderState privateFolderState(const std::string& path);

// Makes the folder and the folders on its way; the last one readable by its
// owner only. It must be a private folder of this user (privateFolderState),
// and writable. 0 or -1.
int makePrivateFolder(const std::string& path);

// The names of a folder's entries ("." and ".." left out); empty when it cannot be read.
std::vector<std::string> folderNames(const std::string& folder);

// Removes the plain file at path, only while it is the file expected. 0 or -1.
int removeHostFile(const std::string& path, const FileId& expected);

// Removes whatever plain file is at path. 0 or -1.
int removeHostFile(const std::string& path);

// The entry at path, a link not followed: 0 with its identity for a plain file, else -1.
int hostFileId(const std::string& path, FileId* id);

// What the host tells of the entry at path, a link not followed. 0 or -1.
int hostFacts(const std::string& path, HostFacts* facts);

// Moves the plain file at path to the new name, which must be free. 0 or -1.
int moveHostFile(const std::string& path, const std::string& to);

// The user this program runs as, by number.
unsigned hostUserId();

// path with every link resolved, for an existing entry; "" otherwise.
std::string realHostPath(const std::string& path);

}  // namespace dos
