// Writing one open file over another in place, page by page, for the streams
// and for the host files of recovery alike.
#pragma once

namespace dos::detail {

// Writes the bytes of the file open as from (read from its start) over the
// file open as to from its start, one overwritePage per host write, then cuts
// to to that length. Passes the overwrite fault points. 0, or -1 with the
// error recorded.
int copyPages(int from, int to);

}  // namespace dos::detail
