// Runs grep or rg beside korvex and puts both outputs in a form to compare:
// the walk's order is not the peer's, and korvex heads each file's records.
#pragma once

#include <string>
#include <vector>

#include "korvex_process.h"

using Lines = std::vector<std::string>;

// What command (a shell command line) prints on standard output, with its exit
// status; status stays -1 when it could not be started or did not exit.
KorvexRun runShell(const std::string& command);

// What program prints for args, each quoted for the shell. The program may
// carry settings and options of its own ("RIPGREP_CONFIG_PATH= rg --no-ignore");
// after, say, " 2>/dev/null", follows the arguments.
KorvexRun peer(const std::string& program, const Lines& args, const std::string& after = "");

// The pieces of output that end with end, sorted. A piece left without its end
// is kept, marked "<no end>", so that a missing last newline shows.
Lines sortedPieces(const std::string& output, char end = '\n');

// The lines of a listing without the files' headings and summaries, in the
// order listed: the records, as grep or rg prints them for one file. What
// follows the last newline is kept as it stands.
std::string recordLines(const std::string& listing);

// The same record lines sorted, for listings of several files.
std::string sortedRecordLines(const std::string& listing);
