// The folder where the program keeps what must outlive a run: the journal of
// rewrites in progress (and, beside it, whatever else a later start needs).
#pragma once

#include <string>

struct StateFolder {
    std::string path;     // "" when no folder could be had
    std::string problem;  // why the usual folder is not used ("" when it is)
};

// $XDG_STATE_HOME/korvex (an absolute XDG_STATE_HOME only), else
// ~/.local/state/korvex, made readable by its owner only. When that cannot be
// made or written (a read-only or missing home), a folder of this user's own
// under /tmp is used instead, which lasts until the machine restarts; problem
// then says so. Looked for once per process.
const StateFolder& stateFolder();

// Every folder a journal of this user may lie in, the usual one first.
std::string usualStateFolder();
std::string fallbackStateFolder();

// Forgets the folder found (tests change the environment).
void forgetStateFolder();
