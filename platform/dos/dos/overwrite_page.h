// The page of the layer's writes of one file over another in place, which
// the streams' overwrite() and the host files' overwriteFrom() put down one
// host write at a time.
#pragma once

namespace dos {

// The page one host write of overwrite() puts down: a kill can stop the
// system between two such writes, never inside one, so a file cut short by
// one holds whole pages of the new text.
constexpr long overwritePage = 4096;

}  // namespace dos
