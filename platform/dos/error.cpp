// The recorded error class of the last failed service.
#include "dos/error.h"

namespace dos {

namespace {
// One variable serves the whole process and only setDoserrno() changes it: reading leaves the
// value in place, and the next recorded error replaces it, so read it before calling another
// service that may fail.
Error lastError = Error::none;
}

Error doserrno()
{
    return lastError;
}

void setDoserrno(Error e)
{
    lastError = e;
}

const char* errorText(Error e)
{
    switch (e) {
    case Error::none: return "No error";
    case Error::fileNotFound: return "File not found";
    case Error::pathNotFound: return "Path not found";
    case Error::accessDenied: return "Access denied";
    case Error::invalidHandle: return "Invalid handle";
    case Error::invalidDrive: return "Invalid drive";
    case Error::noMoreFiles: return "No more files";
    case Error::writeFault: return "Write fault";
    case Error::readFault: return "Read fault";
    case Error::lockViolation: return "Lock violation";
    case Error::diskFull: return "Disk full";
    case Error::nameTooLong: return "Path too long";
    }
    // Reached only by a value outside the cases above.
    return "Unknown error";
}

}  // namespace dos
