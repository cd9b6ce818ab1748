// The command line of korvex: option letters, colour choice and the three values.
#pragma once

#include <string>

enum class ColorWhen { automatic, always, never };

struct ConsoleOptions {
    // Each flag given sets its search option; flags not given keep the start
    // values that the settings file left.
    bool ignoreCase = false;  // -i
    bool deleting = false;    // -d
    bool noPrompt = false;    // -y
    bool testMode = false;    // -t
    bool recurse = false;     // -r
    bool namesOnly = false;   // -n
    ColorWhen color = ColorWhen::automatic;
    bool attrs = false;       // --attrs
    bool help = false;        // --help
    std::string path;         // PATH as typed
    std::string search;       // SEARCH as typed
    std::string replacement;  // REPLACE as typed; empty when not given
};

// Fills options from argv. Returns false on a usage error, with the reason in error.
bool parseOptions(int argc, char** argv, ConsoleOptions& options, std::string& error);

// The one-line synopsis and the few lines that --help prints.
extern const char* const usageLine;
extern const char* const helpText;
