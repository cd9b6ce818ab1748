// All DOS file services at once.
//
// The layer makes the host file system look like the DOS machine the programs
// were written for:
// - drives: a table maps letters to host directories (default C: = "/");
//   one current drive, and one current directory per drive (at most 66
//   characters with the drive), kept here; the host's own working directory
//   is never changed;
// - names: every host entry has one 8.3 DOS name (its own upper-cased name, or
//   a numbered alias such as VERYLO~1.TEX); DOS paths are looked up through
//   these names, ignoring case, with "\" or "/" between components;
// - attributes: directory, hidden (dot names), read-only, archive (regular
//   files), system (FIFO, socket, device, broken link: never opened);
// - every failure is a result code with a DOS error class (dos/error.h);
//   nothing throws and nothing writes past a caller's buffer size.
#pragma once

#include "dos/datetime.h"
#include "dos/drives.h"
#include "dos/emptying.h"
#include "dos/error.h"
#include "dos/faults.h"
#include "dos/file_id.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/listing.h"
#include "dos/names.h"
#include "dos/overwrite_page.h"
#include "dos/paths.h"
#include "dos/stream.h"
#include "dos/sync_barrier.h"
