// A rewrite made by a test as a rewriting run makes it: the file's changed
// and deleted records go to the run's record (undo_record.h), then the new
// bytes go over the file in place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/undo_record.h"

namespace undo_testing {

// One record of a rewrite: the line (counted from 1) becomes the text, or is deleted.
struct Edit {
    int line;
    std::optional<std::string> becomes;
};

// The run the record tells of, deleting when replacement is empty.
UndoRunInfo runInfo(long long time, const std::string& search, const std::string& replacement);

// Rewrites the file at the host path (on a drive) as edits say, shown under the
// name given. ready false: the run stops before the file's copy back (the file
// keeps its bytes). The file's bytes afterwards.
std::string rewriteRecorded(const std::string& host, const std::string& shown, const std::vector<Edit>& edits,
                            bool ready = true);

// The record file an earlier program left of a run that changed one record
// of the file at host (shown so), before becoming after, its only change: one
// hashing with FNV-1a (KORVEXU1) kept no time of making and no folder; one
// hashing with XXH3 (KORVEXU2) keeps both, the folder being folder.
std::string earlierRecord(HashKind kind, const std::string& host, const std::string& shown,
                          const std::string& before, const std::string& after, const std::string& folder);

// The fingerprint of a file that holds these bytes, of the kind given.
FileFingerprint printOf(const std::string& bytes, HashKind kind = newHashKind);

}  // namespace undo_testing
