// Reading files that may be compressed in the SZDD format of the old
// expansion library, and plain files alike, by DOS path.
//
// LZOpenFile gives a handle for LZRead and LZClose whether the file is
// compressed or not: a compressed file reads as its expanded bytes, a plain
// file as it is. A negative result is one of the LZERROR_ codes.
#pragma once

#include "lzexpand/lz_errors.h"
#include "wintypes/wintypes.h"

// Opens the file named by a DOS path for expanding reads. Only OF_READ is
// accepted as style. On success returns a handle (>= 0) and puts the file's
// DOS path into ofs->szPathName; on failure returns a negative LZERROR_ code
// and, where the file system gave one, a DOS error code in ofs->nErrCode.
// ofs may be null.
HFILE LZOpenFile(LPCSTR fileName, OFSTRUCT* ofs, WORD style);

// Reads up to count expanded bytes into buffer. Returns the number of bytes
// stored (0 at the end of the file) or a negative LZERROR_ code. A compressed
// file that is damaged or ends before its recorded length gives LZERROR_READ
// on the read that reaches the fault, and on every read after it.
INT LZRead(HFILE file, LPSTR buffer, INT count);

// Closes a handle of LZOpenFile; an unknown handle is ignored.
void LZClose(HFILE file);

// Puts into buffer (which must hold OFS_MAXPATHNAME bytes) the name the file
// had before it was compressed: the source path with its last character, an
// underscore, replaced by the character recorded in the file's header. A plain
// file, or a compressed one that recorded no character, keeps its own name.
// A name that does not fit is cut. Returns 1, or a negative LZERROR_ code when
// the file cannot be read (buffer then holds the source path unchanged).
INT GetExpandedName(LPCSTR source, LPSTR buffer);
