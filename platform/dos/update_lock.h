// The lock the program's runs take on a file they write over, and hold on
// their work files: an open-file-description write lock (F_OFD_SETLK) on the
// whole file. It belongs to the open file, not to the process, so that two
// runs of one user exclude each other as two users' runs do, and it goes with
// the last descriptor of the open file, also when the process is killed.
#pragma once

namespace dos::detail {

// Takes the lock on the file open as fd, without waiting: 0 when it is
// this open file's now, and also where the host keeps no such locks for the
// file (an old kernel, some network file systems); -1 with lockViolation
// when another open file (of any process) holds a lock on the file, or
// invalidHandle when fd is not open for writing.
int takeUpdateLock(int fd);

// Lets this open file's lock go.
void releaseUpdateLock(int fd);

// Whether another open file (of this process or another) holds a lock on the
// file open as fd; false where the host keeps no such locks.
bool updateLockHeldElsewhere(int fd);

}  // namespace dos::detail
