// Everything a front end needs of the search-and-edit engine. See ui_port.h
// for how a front end plugs in and starts a run.
#pragma once

#include "engine/file_scan.h"
#include "engine/host_walk.h"
#include "engine/page_state.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/run_outcome.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "engine/shown_name.h"
#include "engine/ui_port.h"
#include "engine/undo_command.h"
