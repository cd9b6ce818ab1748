// The walk of a run whose path was typed as a host path ("/home/me/src",
// "./notes/*.txt"): the host's rules throughout. Names are host names matched
// by shell globs, case and all; dot-named files and folders are skipped unless
// asked for; there is no limit on the length of a path or the depth of a tree,
// for each folder is reached from its parent's open descriptor (openat), never
// by its full name. The files of each folder still go through the DOS layer to
// the file scan: the folder is named by its DOS name on the run's own drive,
// or, deeper than a DOS name can reach, becomes the root of a drive of its own
// while its files are scanned.
#pragma once

#include "engine/host_names.h"
#include "engine/step_outcome.h"

struct WalkSink;

// The run is over (its copies settled, its work files gone): the drives the
// walk gave its deepest folders are taken out of the table again.
void endHostWalk();

// The whole host walk: the start folder's files, and with recurse each
// folder below it, depth first, its subfolders in the order the DOS layer
// lists them (as the reading ahead expects). Results as for process_subdirs.
engine::Step hostWalk(const WalkSink& sink);
