// The command line of korvex: options, colour choice, settings file and the two values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record_output.h"

enum class ColorWhen { automatic, always, never };

// Where the settings file comes from.
enum class SettingsChoice {
    search,  // the first of the standard places that holds one
    file,    // the file named by --settings alone
    none,    // --no-settings
};

struct ConsoleOptions {
    // The search options: a flag given (or its --no- form) decides; one not
    // given keeps the start value that the settings file left.
    std::optional<bool> ignoreCase;  // -i --ignore-case
    std::optional<bool> deleting;    // -d --delete
    std::optional<bool> noPrompt;    // -y --yes
    std::optional<bool> testMode;    // -t --test
    std::optional<bool> recurse;     // -r --recurse
    std::optional<bool> namesOnly;   // -l --files-with-matches --names-only
    // -L --files-without-match: the names of the files that do not match.
    std::optional<bool> withoutMatch;
    std::optional<bool> count;       // -c --count: NAME:N for each file
    bool quiet = false;              // -q --quiet: the exit status alone
    long maxCount = 0;               // -m NUM --max-count=NUM; 0 for no limit
    std::optional<bool> dosNames;    // --dos-names
    std::optional<bool> hidden;      // --hidden: dot-named files and folders too (host paths)
    long maxDepth = -1;              // --max-depth=NUM; -1 for no limit
    std::optional<bool> binary;      // --binary: files with NUL bytes as text
    std::optional<bool> regex;       // -E --regex
    std::optional<bool> wordRegexp;  // -w --word-regexp: whole words only
    std::vector<std::string> globs;  // -g GLOB --glob=GLOB, in their order
    bool noIgnore = false;           // --no-ignore
    bool null = false;               // -0 --null
    bool lineNumbers = false;        // -n --line-number
    // -A NUM, -B NUM, -C NUM: records listed after / before each match; -1 not given.
    long afterContext = -1;
    long beforeContext = -1;
    long context = -1;
    OutputForm form = OutputForm::headings;  // --no-heading, --vimgrep, --json
    ColorWhen color = ColorWhen::automatic;
    bool attrs = false;  // --attrs
    SettingsChoice settings = SettingsChoice::search;
    std::string settingsFile;  // --settings=FILE
    bool help = false;         // -h --help
    bool version = false;      // -V --version
    std::string path;          // PATH as typed (the first one)
    std::string search;        // SEARCH as typed (the first one)
    // Every -e SEARCH, in the order given; with them every argument is a PATH.
    std::vector<std::string> searches;
    std::vector<std::string> paths;  // every PATH, path first
    std::string replacement;         // --replace=TEXT; empty when not given
    // Taking a run back instead of searching: --undo (0, the last run not
    // taken back) or --undo=N (the N-th last); --runs lists the kept runs.
    std::optional<int> undo;
    bool runs = false;
};

// Fills options from argv. Returns false on a usage error, with the reason in
// error (which may run over several lines).
bool parseOptions(int argc, char** argv, ConsoleOptions& options, std::string& error);

// The one-line synopsis, the text that --help prints after it, and the version.
extern const char* const usageLine;
extern const char* const helpText;
extern const char* const versionText;
