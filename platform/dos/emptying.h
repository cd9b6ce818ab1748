// Files cut to nothing on the worker threads (dos::emptyLater).
#pragma once

#include <atomic>
#include <memory>

namespace dos::detail {

struct CutToNothing {
    enum State { pending, done, failed };
    explicit CutToNothing(int descriptor) : fd(descriptor) {}
    const int fd;
    std::atomic<int> state{pending};
    int err = 0;  // the host's error, once failed
};

// Has fd cut to nothing on a worker thread, after the cuts handed over before
// it; done at once when no thread can be had.
std::shared_ptr<CutToNothing> cutLater(int fd);

// Waits for the cut: 0 once fd is empty, else the host's error.
int waitForCut(CutToNothing& cut);

}  // namespace dos::detail
