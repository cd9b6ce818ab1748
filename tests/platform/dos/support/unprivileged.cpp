#include "unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace dos_testing {

int runUnprivileged(const std::function<int()>& body)
{
    constexpr uid_t nobody = 65534;
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // _exit throughout: the child must not run the test's destructors, which
        // would remove the tree under the parent.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(unreachable);
        if (::geteuid() == 0) ::_exit(unreachable);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace dos_testing
