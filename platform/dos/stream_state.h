// What a sync barrier needs of a stream (sync_barrier.cpp).
#pragma once

#include <cstdint>

namespace dos {
class File;
}

namespace dos::detail {

// Writes the stream's buffered data to the host: its descriptor, or -1 when
// some of it could not be written (the error recorded).
int flushedDescriptor(File* f);

// The stream's data may not be on the disk (err, the host's error): it is
// recorded, and the stream has lost data, as after a failed fsync.
void syncFailed(File* f, int err);

}  // namespace dos::detail
