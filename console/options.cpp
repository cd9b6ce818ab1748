#include "options.h"

#include <cstring>
#include <vector>

const char* const usageLine = "usage: korvex [-i] [-d] [-y] [-t] [-r] [-n] [--color=auto|always|never] "
                              "[--attrs] PATH SEARCH [REPLACE]\n";

const char* const helpText =
    "Lists every line that holds SEARCH in the files matching PATH (a host path such as\n"
    "/home/me/src/*.c, a folder, or a DOS path such as C:\\SRC\\*.C); with REPLACE, replaces it.\n"
    "  -i ignore case (a-z)    -d delete the matching lines    -y do not ask before a change\n"
    "  -t test mode: report what would change, change nothing  -r walk the folders below too\n"
    "  -n list only the names of the files that hold SEARCH\n"
    "  --color=auto|always|never  colours as escape codes (auto: when output is a terminal)\n"
    "  --attrs  print each line as: color1 cdisp1 color2 cdisp2 color3 text, tab-separated\n"
    "In SEARCH and REPLACE: \"...\" keeps blanks at the end; ~t tab, ~n line feed, ~r CR,\n"
    "~e escape, ~b bell, ~f form feed, ~~ a tilde. Each change is asked on standard input:\n"
    "y yes, n no (also an empty line), x next file, c cancel, ? help; end of input cancels.\n"
    "Start values come from KORVEXW.INI beside the program, else in the current folder or\n"
    "on PATH. KORVEX_DRIVES maps drives to folders: KORVEX_DRIVES='C=/;D=/mnt/data' (the\n"
    "default: C: is /); a DOS folder name holds at most 66 characters, drive included.\n"
    "Exit status: 0 something matched, 1 nothing matched, 2 an error or a usage error.\n";

namespace {

bool shortFlag(char letter, ConsoleOptions& options)
{
    switch (letter) {
    case 'i': options.ignoreCase = true; return true;
    case 'd': options.deleting = true; return true;
    case 'y': options.noPrompt = true; return true;
    case 't': options.testMode = true; return true;
    case 'r': options.recurse = true; return true;
    case 'n': options.namesOnly = true; return true;
    default: return false;
    }
}

bool longOption(const char* arg, ConsoleOptions& options, std::string& error)
{
    if (std::strcmp(arg, "--help") == 0) {
        options.help = true;
        return true;
    }
    if (std::strcmp(arg, "--attrs") == 0) {
        options.attrs = true;
        return true;
    }
    if (std::strncmp(arg, "--color=", 8) == 0 || std::strncmp(arg, "--colour=", 9) == 0) {
        const char* when = std::strchr(arg, '=') + 1;
        if (std::strcmp(when, "auto") == 0)
            options.color = ColorWhen::automatic;
        else if (std::strcmp(when, "always") == 0)
            options.color = ColorWhen::always;
        else if (std::strcmp(when, "never") == 0)
            options.color = ColorWhen::never;
        else {
            error = std::string("invalid colour choice '") + when + "' (auto, always or never)";
            return false;
        }
        return true;
    }
    if (std::strcmp(arg, "--color") == 0 || std::strcmp(arg, "--colour") == 0) {
        options.color = ColorWhen::automatic;
        return true;
    }
    error = std::string("unknown option '") + arg + "'";
    return false;
}

}  // namespace

bool parseOptions(int argc, char** argv, ConsoleOptions& options, std::string& error)
{
    std::vector<std::string> values;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            values.emplace_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            if (!longOption(arg, options, error)) return false;
        } else {
            for (const char* letter = arg + 1; *letter; ++letter) {
                if (!shortFlag(*letter, options)) {
                    error = std::string("unknown option '-") + *letter + "'";
                    return false;
                }
            }
        }
    }
    if (options.help) return true;
    if (values.size() < 2 || values.size() > 3) {
        error = values.size() < 2 ? "PATH and SEARCH are needed" : "too many arguments";
        return false;
    }
    options.path = values[0];
    options.search = values[1];
    if (values.size() == 3) options.replacement = values[2];
    return true;
}
