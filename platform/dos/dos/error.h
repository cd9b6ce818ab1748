// Error classes of the DOS file services.
#pragma once

namespace dos {

// The DOS error classes a caller can tell apart. Every service that fails
// records one of these (see doserrno) and returns its failure result.
enum class Error : int {
    none = 0,
    fileNotFound = 2,   // the last component of the path does not exist
    pathNotFound = 3,   // a directory on the way does not exist, or the path is malformed
    accessDenied = 5,   // refused: permissions, read-only, an existing directory, a system entry
    invalidHandle = 6,  // a stream used after a failure or in the wrong direction
    invalidDrive = 15,  // a drive letter that is not in the drive table
    noMoreFiles = 18,   // a search has no (more) matching entries
    writeFault = 29,    // the host refused a write
    readFault = 30,     // the host refused a read
    // another open file (of any process) holds a lock on the file
    lockViolation = 33,
    diskFull = 39,      // the disk took only part of a write
    nameTooLong = 206,  // a path beyond the DOS limits (80 for a path, 66 for a current directory)
};

// The class of the last failure (not reset by a success), like the C runtime's errno.
Error doserrno();

// Sets the recorded class; the services use it, tests may clear it.
void setDoserrno(Error e);

// A short English text for the class, for messages.
const char* errorText(Error e);

}  // namespace dos
