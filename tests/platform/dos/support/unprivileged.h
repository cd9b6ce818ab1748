// Runs a piece of a test as a user without privileges, so refusals that root
// never meets (no search permission, a directory it may not write) are checked
// whoever runs the tests.
#pragma once

#include <functional>

namespace dos_testing {

// The answer when the check cannot be made: the child could not drop its
// privileges, or (the body's own answer) the unprivileged user cannot even reach
// what the test laid out. The caller skips instead of failing for a reason that
// has nothing to do with what it checks.
constexpr int unreachable = 255;

// Runs body in a child process; when this process runs as root the child first
// becomes user and group "nobody" (65534) with no other groups. Returns the body's
// result (0..254, or unreachable), or -1 when the child could not be started or
// did not end normally. The body runs in another
// process: it must not use the test framework's assertions, only return its answer.
int runUnprivileged(const std::function<int()>& body);

}  // namespace dos_testing
