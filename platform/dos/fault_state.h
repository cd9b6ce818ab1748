// The armed faults, read by the streams and the file services.
#pragma once

#include <cstddef>

namespace dos::detail {

// How many of count bytes may still go to the host; count itself when no write fault
// is armed. The allowance shrinks by the answer.
std::size_t takeWriteAllowance(std::size_t count);

// How many of count bytes a read may ask the host for; count itself when no read
// fault is armed, 0 once the armed bytes are used up.
std::size_t readAllowance(std::size_t count);
// The host delivered n bytes: the armed allowance shrinks by them.
void useReadAllowance(std::size_t n);

bool removeFails();
// Whether the addition to a host file being made now must fail (it counts as one).
bool hostAppendFails();
bool renameFails();
// Whether the sync being started now must fail (it counts as one).
bool syncFails();
// What a sync puts on the disk: a file's bytes and length (fdatasync), or
// everything of it, a folder's entries included (fsync).
enum class SyncOf { data, everything };
// Syncs fd as asked (telling the hook of onHostSync first): 0, or the host's error.
int syncToDisk(int fd, SyncOf what);
// Runs the hook armed for the named point, if any.
void passFaultPoint(const char* name);

// chdir() is about to look at path: the hook of onChdir runs, when set.
void beforeChdir(const char* path);

}  // namespace dos::detail
