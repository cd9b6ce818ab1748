// The folder where the program keeps what must outlive a run: the journal of
// rewrites in progress, the records of runs for undo, and whatever else a
// later start needs. What is read back from it steers what the program writes,
// so it is used only while it is the user's own and private: another user
// must never be able to plant a record there.
#pragma once

#include <string>
#include <vector>

struct StateFolder {
    std::string path;     // "" when no folder could be had
    std::string problem;  // why the usual folder is not used ("" when it is)
    std::string lasts;    // for a folder in place of the usual one: what it does not outlast
};

// $XDG_STATE_HOME/korvex (an absolute XDG_STATE_HOME only), else
// ~/.local/state/korvex, made readable by its owner only. When that cannot be
// made or written (a read-only or missing home), or is not private, a folder
// that lasts less is used instead: $XDG_RUNTIME_DIR/korvex while the login's
// runtime folder is the user's own, else a folder of the user's under the
// temporary folder, but only while it is the user's own and private (another
// user may have made one of that name first: it is never used then).
// problem then says why. Looked for once per process.
const StateFolder& stateFolder();

// Every folder a journal of this user may lie in, the usual one first.
std::vector<std::string> stateFolderPlaces();

// Forgets the folder found (tests change the environment).
void forgetStateFolder();

// The entry at path (a state folder, a journal, a record of a run) is left
// alone, being no folder or file private to this user: told once per process
// (" Ignored %s: it is not private to you") with the next notices taken.
void ignoredAsNotPrivate(const std::string& path);

// The lines told since last asked, in order.
std::vector<std::string> takeStateNotices();
