// A run over a stream instead of a tree: the text of standard input copied to
// standard output with the run's changes made (replaced, or the matching
// records left out), as sed edits a stream. Nothing is asked, nothing kept
// for an undo, no work file made: the stream is not the user's file, what
// reads the output is.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

struct StreamFilterResult {
    bool ran = false;         // false: no search string, or a pattern refused (the port was told)
    bool readFailed = false;  // the input could not be read to its end
    int writeError = 0;       // the output refused bytes: its error number (the rest was not read)
    bool cutShort = false;    // a line too long to be a record: the rest went through unchanged
    bool tooLong = false;     // a change would have made a record too long: it and the rest went through
    long matchedRecords = 0;  // records that held an occurrence
    long changes = 0;         // occurrences replaced, or records left out
};

// Copies in to out record by record (text as a host file is read: the CRs
// of a changed record stay around its change, an unchanged record goes out
// byte for byte; a line may be as long as a host file's), with every occurrence replaced by the run's replacement
// or, when deleting, every matching record left out; -m's count of changes
// holds. The run request is read as searchBegin reads it. out takes the bytes
// in order and returns 0, or the error number of a write that failed.
using StreamOutput = std::function<int(std::string_view bytes)>;
StreamFilterResult filterStream(std::FILE* in, const StreamOutput& out);
