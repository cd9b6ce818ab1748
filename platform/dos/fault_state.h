// The armed faults, read by the streams and the file services.
#pragma once

#include <cstddef>

namespace dos::detail {

// How many of count bytes may still go to the host; count itself when no write fault
// is armed. The allowance shrinks by the answer.
std::size_t takeWriteAllowance(std::size_t count);

bool removeFails();
bool renameFails();

}  // namespace dos::detail
