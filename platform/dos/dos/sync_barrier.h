// Putting several open files on the disk at once, as few requests to the
// disk after another as the host allows.
//
// Each file gets an fdatasync() (its bytes and length) and each folder an
// fsync() (its entries), and only those: the run pays for what it wrote, not
// for what other programs left waiting on the same file system. The syncs of
// one barrier are handed to the worker threads side by side, since a disk
// answers several requests in about the time of one.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace dos {

class File;
class HostFile;

class SyncBarrier {
public:
    SyncBarrier();
    ~SyncBarrier();
    SyncBarrier(const SyncBarrier&) = delete;
    SyncBarrier& operator=(const SyncBarrier&) = delete;

    // A stream: its buffered data is written to the host now; its bytes and
    // length reach the disk with the barrier (its times may follow later).
    // Counts as one sync for failSyncsAfter. A null stream is left out.
    void add(File* f);
    // A host file's bytes and length. One that is not open is left out.
    void add(const HostFile& f);
    // A folder's entries: the names of files just made in it.
    void addFolder(const std::string& hostPath);

    // Puts everything added on the disk. 0; or -1 with the error recorded
    // (writeFault, diskFull) when any of it may not be there: the barrier
    // fails as a whole, since a file system synced whole cannot tell which of
    // its files the failure hit. The streams of a failed barrier have lost
    // data, as after a failed fsync.
    int sync();

    // sync() in two halves, so that the program can go on while the disk
    // works: start() hands the syncs to a worker thread, wait() waits
    // for them and answers as sync() does. Nothing added may be closed or
    // written to the barrier's account in between; writing more to a member
    // is allowed (whether that reaches the disk with the barrier is open).
    // Only one barrier syncs at a time: the next one starts after wait().
    void start();
    int wait();

private:
    struct Member {
        int fd = -1;
        File* stream = nullptr;  // the stream the descriptor belongs to, if any
        bool folder = false;     // opened by the barrier, closed with it
    };
    struct Syncing;
    // Plans the syncs and runs them: here (sync()) or on a worker (start()).
    void begin(bool here);
    std::vector<Member> members_;
    int error_ = 0;               // a failure met while adding: the host's error
    bool injectedFault_ = false;  // a stream's sync was armed to fail (dos/faults.h)
    std::shared_ptr<Syncing> syncing_;
};

}  // namespace dos
