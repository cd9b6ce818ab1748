// Fault injection: a disk that fills up, a read that fails, a removal or a rename
// the host refuses, a sync that fails.
#include "dos/faults.h"

#include "fault_state.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace dos {

namespace {
// In the counters here zero still means armed, with nothing left: the fault then stays in force
// until it is set again or clearFaults() runs.
long long writeAllowance = -1;  // bytes still accepted; negative: no fault armed
long long readBytesLeft = -1;   // bytes still delivered; negative: no fault armed
bool removeFault = false;
bool renameFault = false;
int syncsLeft = -1;        // syncs still allowed; negative: no fault armed
int hostAppendsLeft = -1;  // additions to host files still allowed; negative: no fault armed
std::function<void(int, bool)> syncHook;
std::function<void(const char*)> chdirHook;

std::map<std::string, FaultHook>& hooks()
{
    // Built on first use, so a hook can be armed even while other units' statics are being
    // initialised.
    static std::map<std::string, FaultHook> armed;
    return armed;
}
}  // namespace

// Keeps one hook for each name: arming a name again replaces its hook, an empty hook disarms it,
// and a null name is ignored.
void atFaultPoint(const char* name, FaultHook hook)
{
    if (!name) return;
    if (hook)
        hooks()[name] = hook;
    else
        hooks().erase(name);
}

void failWritesAfter(long long bytes)
{
    writeAllowance = bytes < 0 ? -1 : bytes;
}
void failReadsAfter(long long bytes)
{
    readBytesLeft = bytes < 0 ? -1 : bytes;
}
void failRemove(bool on)
{
    removeFault = on;
}
void failRename(bool on)
{
    renameFault = on;
}
void failSyncsAfter(int count)
{
    syncsLeft = count < 0 ? -1 : count;
}

void failHostAppendsAfter(int count)
{
    hostAppendsLeft = count < 0 ? -1 : count;
}

void onHostSync(std::function<void(int fd, bool entries)> hook)
{
    syncHook = std::move(hook);
}

void onChdir(std::function<void(const char* path)> hook)
{
    chdirHook = std::move(hook);
}

void clearFaults()
{
    chdirHook = nullptr;
    writeAllowance = -1;
    readBytesLeft = -1;
    removeFault = false;
    renameFault = false;
    syncsLeft = -1;
    hostAppendsLeft = -1;
    syncHook = nullptr;
    hooks().clear();
}

namespace detail {

std::size_t takeWriteAllowance(std::size_t count)
{
    if (writeAllowance < 0) return count;
    // With 10 left and a count of 16 this grants 10 and leaves 0, so the next call grants 0. The
    // return above keeps a negative value out of the cast, which would turn it into a huge
    // allowance.
    std::size_t granted = std::min<std::size_t>(count, static_cast<std::size_t>(writeAllowance));
    writeAllowance -= static_cast<long long>(granted);
    return granted;
}

std::size_t readAllowance(std::size_t count)
{
    if (readBytesLeft < 0) return count;
    // Nothing is deducted here, as the host may deliver less than was asked for;
    // useReadAllowance() takes off what really arrived.
    return std::min<std::size_t>(count, static_cast<std::size_t>(readBytesLeft));
}

void useReadAllowance(std::size_t n)
{
    // The deduction is capped at what is left: 3 left and 5 delivered gives 0, whereas -2 would
    // disarm the fault.
    if (readBytesLeft >= 0) readBytesLeft -= std::min<long long>(readBytesLeft, static_cast<long long>(n));
}

bool removeFails()
{
    return removeFault;
}
bool renameFails()
{
    return renameFault;
}
bool syncFails()
{
    if (syncsLeft < 0) return false;
    // Zero is not counted down further: after failSyncsAfter(2) two calls return false, then the
    // third and later ones return true.
    if (syncsLeft == 0) return true;
    --syncsLeft;
    return false;
}

bool hostAppendFails()
{
    if (hostAppendsLeft < 0) return false;
    if (hostAppendsLeft == 0) return true;
    --hostAppendsLeft;
    return false;
}

int syncToDisk(int fd, SyncOf what)
{
    // The hook runs once for each call, before the loop, however often a signal makes the sync
    // start again. The armed sync fault is not consulted here; syncFails() is a separate question.
    if (syncHook) syncHook(fd, what == SyncOf::everything);
    int result;
    do result = what == SyncOf::everything ? ::fsync(fd) : ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

void beforeChdir(const char* path)
{
    if (chdirHook) chdirHook(path);
}

void passFaultPoint(const char* name)
{
    // Looked up with find(), since indexing would add an empty hook for an unarmed name, and
    // calling that throws.
    const auto hook = hooks().find(name);
    if (hook != hooks().end()) hook->second();
}

}  // namespace detail

}  // namespace dos
