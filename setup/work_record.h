// The new copy of a file SETUP writes beside its target (SETUP$$$.TMP, or
// SETUP$nn.TMP while that name is taken) is named in a record of the user's
// own before it is made; the record goes once the copy has taken the
// target's place or is removed. A run killed in between leaves its record,
// and the next run removes the copy it names, once sure that the file there
// is still the one that run made: a file of the user's that bears such a
// name is never touched.
//
// The records live in $XDG_STATE_HOME/korvex/setup (~/.local/state/korvex/setup),
// else in $XDG_RUNTIME_DIR/korvex/setup, one per copy; a folder or a record
// that is not the user's own and private is never read.
#pragma once

#include <string>

namespace dos {
class File;
}

class WorkFileRecord {
public:
    WorkFileRecord() = default;
    ~WorkFileRecord();
    WorkFileRecord(const WorkFileRecord&) = delete;
    WorkFileRecord& operator=(const WorkFileRecord&) = delete;

    // Names the work file dosPath, not made yet, in a new record, on the disk
    // when it returns. False when no record can be kept (no private state
    // folder, a full disk): the copy is made all the same, and only a kill
    // would then leave it behind.
    bool name(const char* dosPath);
    // The work file is made and open: its identity joins the record.
    void made(dos::File* work);
    // The work file has taken the target's place, or is removed: the record
    // goes with this object. Without this call it stays for the next run.
    void gone() { gone_ = true; }

private:
    int folder_ = -1;  // the record folder, open
    int record_ = -1;  // the record, locked for as long as this run lives
    std::string recordName_;
    bool gone_ = false;
};

// Removes what runs killed while they copied left behind: each work file a
// record names that is still the file its run made, and the records. The
// records of runs still going, and whatever they name, are left alone.
void removeLeftWorkFiles();

// The folder the records go to, "" when none can be had.
std::string workRecordFolder();
