// The lines that tell how the update of a file ended when it did not go as
// asked, shared by the scan and the copy back of its batch.
#pragma once

#include <string>

#include "engine/result_log.h"

// Tells that the file was not updated, and why; counts it.
LineResult notUpdated(const char* file, const char* why);

// Tells that a file could not be rewritten in full and where its whole text is.
LineResult keptIn(const char* file, const char* work, const char* why);

// Why a file is not updated when its journal entry could not be written.
std::string unjournalled();

// Why a disk failure happened, for the reason in a line.
std::string diskReason(const char* what);

// Lists a protection the run lacks (why it cannot be undone, where its journal
// is not kept), said once by its owner; nothing when problem is empty.
LineResult tellProblem(const std::string& problem);
