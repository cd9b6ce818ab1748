// Putting several open files on the disk at once, with as few requests to the
// disk as the file systems allow.
//
// Each sync is a request the disk answers on its own, and on a virtual disk
// most of its cost is the request itself; a file system that journals its
// changes commits every file's data and every name with one syncfs(). So the
// files of a barrier are grouped by file system: a file system known to
// commit everything on syncfs() (and to report a failed write-back of any of
// it) gets one syncfs(); any other (network and user-space file systems, or
// one whose type is not known) gets an fdatasync() for each file and an
// fsync() for each folder. A syncfs() also writes what other programs left
// waiting on that file system: the second one in a run that takes far longer
// than syncing the files one by one would makes the barrier sync that file
// system's files one by one from then on (the first has most likely written
// what was waiting when the run began).
#pragma once

#include <cstdint>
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
        std::uint64_t openOrder = 0;
    };
    struct Syncing;
    // Plans the syncs and runs them: here (sync()) or on a worker (start()).
    void begin(bool here);
    std::vector<Member> members_;
    int error_ = 0;               // a failure met while adding: the host's error
    bool injectedFault_ = false;  // a stream's sync was armed to fail (dos/faults.h)
    std::shared_ptr<Syncing> syncing_;
};

// A new run: file systems found too slow to sync whole are tried whole again.
void forgetSlowFileSystems();

}  // namespace dos
