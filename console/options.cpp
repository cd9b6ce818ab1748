/*
 * Turns the command line into a ConsoleOptions, or into one error text that says what was wrong
 * with it. parseOptions runs getopt_long over the two option tables, and its switch records each
 * option through small value checkers that return false with the error filled in. The arguments
 * left after the scan are then read as PATH and SEARCH, as PATHs alone when -e was given, or
 * refused beside --undo and --runs. getopt_long's own messages are switched off, so a refused
 * option goes through optionError, which works out from getopt's globals and argv what was typed.
 */
#include "options.h"

#include <cstring>
#include <getopt.h>
#include <vector>

// A const at namespace scope has internal linkage in C++ unless it was declared extern before. The
// extern declarations in options.h are what let other sources link to these three texts, so that
// include must stay.
const char* const usageLine = "usage: korvex [OPTIONS] PATH SEARCH\n"
                              "       korvex [OPTIONS] -e SEARCH [-e SEARCH]... PATH...\n"
                              "       korvex --undo[=N] [--test]  |  korvex --runs\n";

// This text is kept by hand beside longOptions, shortOptions and the switch in parseOptions.
// Nothing checks one against the other, so a changed option or limit has to be changed here as
// well.
const char* const helpText =
    "Lists every line that holds SEARCH in the files matching PATH (a host path\n"
    "such as '/home/me/src/*.c' in quotes, a folder, or a DOS path: 'C:\\SRC\\*.C').\n"
    "  -i, --ignore-case   match regardless of case (on a host path every letter of\n"
    "                      UTF-8 text, on a DOS path a-z)\n"
    "  -w, --word-regexp   match whole words only: no letter, digit or _ just\n"
    "                      before or after\n"
    "  -e, --regexp=SEARCH look for SEARCH; give it again to look for several at\n"
    "                      once; with -e every argument is a PATH\n"
    "  -E, --regex         SEARCH is a regular expression (PCRE2's); in TEXT $0 is\n"
    "                      the match, $1-$9 or ${n} a group, ${name} a named one,\n"
    "                      $$ a $\n"
    "  -d, --delete        delete the matching lines\n"
    "      --replace=TEXT  replace SEARCH with TEXT\n"
    "  -y, --yes           change without asking\n"
    "  -t, --test          report what would change, change nothing\n"
    "  -r, --recurse       walk the folders below too\n"
    "  -l, --files-with-matches  list only the names of the files that hold SEARCH\n"
    "                      (also --names-only; before, -n meant this)\n"
    "  -L, --files-without-match  list only the names of the files that do not\n"
    "  -0, --null          with -l or -L, end each name with a NUL byte\n"
    "  -n, --line-number   start each listed line with its line number and a colon\n"
    "  -A, -B, -C NUM      list NUM lines after, before, or around each matching\n"
    "                      line (--after-context, --before-context, --context)\n"
    "      --no-heading    list each line as PATH:TEXT (PATH:N:TEXT with -n)\n"
    "      --vimgrep       list each occurrence as PATH:LINE:COLUMN:TEXT\n"
    "      --json          JSON Lines: begin, match, context, end and summary\n"
    "  -c, --count         list each file as NAME:N, N its number of matching lines\n"
    "  -q, --quiet         print nothing; exit 0 at the first match (or 1 or 2)\n"
    "  -m, --max-count=NUM list at most NUM matching lines of each file; with\n"
    "                      --replace or -d make at most NUM changes in each file\n"
    "      --max-depth=NUM search at most NUM levels below PATH's folder (1: its\n"
    "                      own files only; 0: nothing)\n"
    "      --hidden        search dot-named files and folders too (host paths)\n"
    "  -g, --glob=GLOB     search only the files whose path below the folder\n"
    "                      matches GLOB ('*.c', 'src/**'); !GLOB leaves them out;\n"
    "                      given again, the last glob that matches decides\n"
    "      --no-ignore     also search the files that .gitignore, .ignore and\n"
    "                      git's excludes leave out of a host path's run\n"
    "      --dos-names     show files by their DOS names, as the old program did\n"
    "      --binary        list and change files that hold NUL bytes as text\n"
    "      --color[=WHEN]  colours as escape codes: auto (the default), always, never\n"
    "      --attrs         print each line as:\n"
    "                      color1 cdisp1 color2 cdisp2 color3 text\n"
    "      --settings=FILE read this settings file alone;  --no-settings  read none\n"
    "      --undo[=N]      take back the last run not yet taken back (or the N-th\n"
    "                      last); with -t list what would be restored\n"
    "      --runs          list the kept runs that can be taken back, newest first\n"
    "  -h, --help          this help;  -V, --version  the version\n"
    "Each option has a --no- form (--no-delete, --no-recurse, ...) that switches off\n"
    "what the settings file switched on; the command line wins.\n"
    "In SEARCH and TEXT: \"...\" keeps blanks at the end; ~t tab, ~n line feed,\n"
    "~r CR, ~e escape, ~b bell, ~f form feed, ~~ a tilde. Each change is asked on\n"
    "standard input: y yes, n no (also an empty line), x next file, c cancel,\n"
    "? help; end of input cancels.\n"
    "PATH - reads standard input; with --replace or -d and -y, korvex writes it\n"
    "to standard output with the changes made, as sed does.\n"
    "Drives, names and limits: a host path (/..., ./..., ~/..., a plain name)\n"
    "matches names as the shell does, case kept ('*.c;*.h' for several), skips\n"
    "dot-names unless --hidden, and walks paths of any length and depth. A DOS\n"
    "path (C:\\SRC\\*.C, \\SRC\\*.C, or any with --dos-names) matches 8.3 names in\n"
    "any case and goes 16 levels deep. KORVEX_DRIVES maps drives to folders:\n"
    "KORVEX_DRIVES='C=/;D=/mnt/data'.\n"
    "Exit status: 0 something matched, 1 nothing matched and everything was looked\n"
    "at, 2 an error (also a file not opened, read or updated), 130 interrupted;\n"
    "for --undo: 0 every file restored, 1 nothing to undo, 2 a file not restored.\n";

// KORVEX_VERSION has to be a macro that expands to a string literal, because the three pieces are
// joined by literal concatenation while compiling.
const char* const versionText = "korvex " KORVEX_VERSION "\n";

namespace {

// Option codes of the long options without a short letter.
enum : int {
    // The codes start at 256 so that none equals a letter's code in the shared switch. optionError
    // relies on the same border: an optopt from 256 up can only come from a long option. A new
    // code needs an entry in longOptions and a case in parseOptions, or it ends in the default
    // branch as an error.
    noIgnoreCase = 256,
    noDelete,
    noYes,
    noTest,
    noRecurse,
    noNamesOnly,
    noWithoutMatch,
    noCount,
    noQuiet,
    dosNames,
    noDosNames,
    binary,
    noBinary,
    noRegex,
    noWordRegexp,
    noIgnore,
    noNull,
    noLineNumber,
    replace,
    color,
    attrs,
    noAttrs,
    settings,
    noSettings,
    undo,
    runs,
    heading,
    noHeading,
    vimgrep,
    noVimgrep,
    jsonForm,
    noJson,
    hidden,
    noHidden,
    maxDepth,
};

// Entries with the same code are spellings of one option, such as --color and --colour. With
// optional_argument the value counts only when joined by an equals sign: in "--undo 3" the 3 is
// left over as an ordinary argument, and undoAlone then refuses it. The all-zero entry at the end
// stops both getopt_long and the loop in longOptionsNamed.
const option longOptions[] = {
    {"ignore-case", no_argument, nullptr, 'i'},
    {"no-ignore-case", no_argument, nullptr, noIgnoreCase},
    {"delete", no_argument, nullptr, 'd'},
    {"no-delete", no_argument, nullptr, noDelete},
    {"yes", no_argument, nullptr, 'y'},
    {"no-yes", no_argument, nullptr, noYes},
    {"test", no_argument, nullptr, 't'},
    {"no-test", no_argument, nullptr, noTest},
    {"recurse", no_argument, nullptr, 'r'},
    {"no-recurse", no_argument, nullptr, noRecurse},
    {"files-with-matches", no_argument, nullptr, 'l'},
    {"no-files-with-matches", no_argument, nullptr, noNamesOnly},
    {"names-only", no_argument, nullptr, 'l'},
    {"no-names-only", no_argument, nullptr, noNamesOnly},
    {"count", no_argument, nullptr, 'c'},
    {"no-count", no_argument, nullptr, noCount},
    {"quiet", no_argument, nullptr, 'q'},
    {"max-count", required_argument, nullptr, 'm'},
    {"no-quiet", no_argument, nullptr, noQuiet},
    {"files-without-match", no_argument, nullptr, 'L'},
    {"no-files-without-match", no_argument, nullptr, noWithoutMatch},
    {"dos-names", no_argument, nullptr, dosNames},
    {"no-dos-names", no_argument, nullptr, noDosNames},
    {"binary", no_argument, nullptr, binary},
    {"no-binary", no_argument, nullptr, noBinary},
    {"regex", no_argument, nullptr, 'E'},
    {"no-regex", no_argument, nullptr, noRegex},
    {"word-regexp", no_argument, nullptr, 'w'},
    {"no-word-regexp", no_argument, nullptr, noWordRegexp},
    {"regexp", required_argument, nullptr, 'e'},
    {"glob", required_argument, nullptr, 'g'},
    {"no-ignore", no_argument, nullptr, noIgnore},
    {"null", no_argument, nullptr, '0'},
    {"no-null", no_argument, nullptr, noNull},
    {"line-number", no_argument, nullptr, 'n'},
    {"no-line-number", no_argument, nullptr, noLineNumber},
    {"replace", required_argument, nullptr, replace},
    {"color", optional_argument, nullptr, color},
    {"colour", optional_argument, nullptr, color},
    {"attrs", no_argument, nullptr, attrs},
    {"no-attrs", no_argument, nullptr, noAttrs},
    {"settings", required_argument, nullptr, settings},
    {"no-settings", no_argument, nullptr, noSettings},
    {"undo", optional_argument, nullptr, undo},
    {"runs", no_argument, nullptr, runs},
    {"after-context", required_argument, nullptr, 'A'},
    {"before-context", required_argument, nullptr, 'B'},
    {"context", required_argument, nullptr, 'C'},
    {"heading", no_argument, nullptr, heading},
    {"no-heading", no_argument, nullptr, noHeading},
    {"vimgrep", no_argument, nullptr, vimgrep},
    {"no-vimgrep", no_argument, nullptr, noVimgrep},
    {"json", no_argument, nullptr, jsonForm},
    {"no-json", no_argument, nullptr, noJson},
    {"hidden", no_argument, nullptr, hidden},
    {"no-hidden", no_argument, nullptr, noHidden},
    {"max-depth", required_argument, nullptr, maxDepth},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The leading colon makes getopt return ':' for a missing value and '?' for other refusals, which
// optionError needs to tell apart. A colon after a letter means that it takes a value; such a
// letter must also stand in optionError's "meABCg", or its missing value is not reported as one.
constexpr const char* shortOptions = ":idytrlLncqm:g:A:B:C:E0hVwe:";

// A null when is a bare --color, which counts as auto. On an unknown word choice keeps its value
// and only error is set.
bool colorChoice(const char* when, ColorWhen& choice, std::string& error)
{
    if (!when || std::strcmp(when, "auto") == 0)
        choice = ColorWhen::automatic;
    else if (std::strcmp(when, "always") == 0)
        choice = ColorWhen::always;
    else if (std::strcmp(when, "never") == 0)
        choice = ColorWhen::never;
    else {
        error = std::string("invalid colour choice '") + when + "' (auto, always or never)";
        return false;
    }
    return true;
}

// The text in single quotes, as a shell reads it back.
std::string quoted(const std::string& text)
{
    // Inside single quotes a shell takes every character as it is, so only the quote itself needs
    // care: it closes the string, adds an escaped quote and opens the string again. The text it's
    // becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What the user probably typed before the shell expanded it: the names' common
// folder and, when they share one, their extension behind a wildcard.
std::string probablePattern(const std::vector<std::string>& names)
{
    // Without a slash rfind gives npos, and npos + 1 wraps round to 0, so a plain name yields an
    // empty folder. With one, the slash is kept: "src/a.c" gives "src/".
    const auto folderOf = [](const std::string& n) { return n.substr(0, n.rfind('/') + 1); };
    const auto extensionOf = [](const std::string& n) {
        const std::size_t dot = n.rfind('.'), slash = n.rfind('/');
        // A dot before the last slash belongs to a folder's name, so "lib.d/readme" has no
        // extension while "lib.d/a.c" has ".c".
        return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                                       : n.substr(dot);
    };
    std::string folder = folderOf(names.front()), extension = extensionOf(names.front());
    for (const auto& n : names) {
        if (folderOf(n) != folder) folder.clear();
        if (extensionOf(n) != extension) extension.clear();
    }
    return folder + "*" + extension;
}

std::string tooManyArguments(const std::vector<std::string>& values)
{
    const std::vector<std::string> names(values.begin(), values.end() - 1);
    return std::to_string(values.size()) +
           " arguments where PATH and SEARCH are expected: the shell has probably expanded\n"
           "a wildcard in PATH. Put PATH in quotes, as in: korvex [OPTIONS] " +
           quoted(probablePattern(names)) + " " + quoted(values.back()) +
           "\n(a replacement is given with --replace=TEXT)";
}

// A whole number from 1 up, of decimal digits only, that grows no further
// once past limit; 0 for anything else.
long positiveNumber(const char* text, long limit)
{
    long n = 0;
    for (const char* c = text; *c; ++c) {
        // The limit is tested before a digit is added, so the result may pass it by one digit:
        // with limit 100000, "1000009" is returned as 1000009, and an eighth digit gives 0. This
        // keeps the sum from growing without end on long input. Signs and blanks are refused, and
        // leading zeros are accepted: "007" is 7.
        if (*c < '0' || *c > '9' || n > limit) return 0;
        n = n * 10 + (*c - '0');
    }
    // Empty text never enters the loop and gives 0, the same answer as "0" and as bad input.
    // Callers that accept zero must therefore test for it themselves.
    return n;
}

// An option's text that may not be empty: false, with complaint as the
// error, when it is.
bool nonEmpty(const char* text, const char* complaint, std::string& error)
{
    // Options whose empty value would be mistaken for "not given" pass through here. An empty
    // replacement, for one, is how ConsoleOptions says that --replace was absent.
    if (text[0]) return true;
    error = complaint;
    return false;
}

// -m's NUM: a whole number from 1 up.
bool maxCountValue(const char* text, long& number, std::string& error)
{
    const long n = positiveNumber(text, 1000000000L);
    // Zero is refused because maxCount uses 0 for "no limit"; accepting "-m 0" would silently list
    // everything.
    if (n <= 0) {
        error = std::string("invalid number '") + text + "' for -m (--max-count): 1 or more";
        return false;
    }
    number = n;
    return true;
}

// -A, -B or -C's NUM: a whole number from 0 up.
bool contextValue(int letter, const char* text, long& number, std::string& error)
{
    const char* name = letter == 'A' ? "after-context" : letter == 'B' ? "before-context" : "context";
    // positiveNumber answers 0 for both "0" and nonsense, so the one valid zero is recognised by
    // its text first. Only a single "0" passes: "00" gives 0 with zero false and is refused.
    const bool zero = text[0] == '0' && text[1] == 0;
    const long n = zero ? 0 : positiveNumber(text, 1000000000L);
    if (n <= 0 && !zero) {
        error = std::string("invalid number '") + text + "' for -" + static_cast<char>(letter) + " (--" +
                name + "): 0 or more";
        return false;
    }
    number = n;
    return true;
}

// --max-depth's NUM: a whole number from 0 up.
bool maxDepthValue(const char* text, long& number, std::string& error)
{
    // Zero is a real depth here and differs from the field's start value of -1, which stands for
    // no limit. As with the context options, "0" has to be told from text that positiveNumber
    // rejects.
    const long n = std::strcmp(text, "0") == 0 ? 0 : positiveNumber(text, 1000000000L);
    if (n <= 0 && std::strcmp(text, "0") != 0) {
        error = std::string("invalid number '") + text + "' for --max-depth: 0 or more";
        return false;
    }
    number = n;
    return true;
}

// --undo's run: none given is 0, the last run not taken back.
bool runNumber(const char* text, std::optional<int>& number, std::string& error)
{
    if (!text) {
        // The optional now holds a value, and that is what marks --undo as given: tests such as if
        // (options.undo) are true even for run 0. A typed "--undo=0" is refused below, so 0 arises
        // only from the bare form.
        number = 0;
        return true;
    }
    // The cast loses nothing, because with this limit positiveNumber returns at most 1000009, well
    // inside an int.
    const int n = static_cast<int>(positiveNumber(text, 100000));
    if (n <= 0) {
        error = std::string("invalid run number '") + text + "' (1 is the last run, 2 the one before, ...)";
        return false;
    }
    number = n;
    return true;
}

// The long options that "--name" (as typed, without "=value") stands for: the
// one of that name, else those it abbreviates. Abbreviations that differ only
// in spelling (--color, --colour) stand for one option, as getopt_long takes them.
std::vector<const option*> longOptionsNamed(const std::string& name)
{
    std::vector<const option*> found;
    for (const option* o = longOptions; o->name; ++o) {
        // An exact name wins at once, even when it also begins longer ones: "--regex" is not
        // ambiguous although "--regexp" starts the same way.
        if (name == o->name) return {o};
        if (std::strncmp(o->name, name.c_str(), name.size()) != 0) continue;
        // Only the first entry found is compared. That is enough to make "--col" one option, as
        // color and colour share a code, while "--files-with" yields two entries and is reported
        // as ambiguous.
        const bool sameOption = !found.empty() && found.front()->val == o->val;
        if (!sameOption) found.push_back(o);
    }
    return found;
}

// Why getopt_long refused a long option, naming it as typed ("--null=1"
// typed: "--null" takes no value).
std::string longOptionError(const std::string& typed, bool valueMissing)
{
    // typed must begin with "--", which the caller has checked. For "--null=1" the equals sign is
    // at 6, so the name is the 4 characters from position 2, "null".
    const std::size_t equals = typed.find('=');
    const std::string name = typed.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const std::vector<const option*> meant = longOptionsNamed(name);
    if (meant.size() > 1) {
        std::string candidates;
        for (const option* o : meant)
            candidates += std::string(candidates.empty() ? "" : ", ") + "--" + o->name;
        return "option '--" + name + "' is ambiguous: it may be " + candidates;
    }
    // "--no-max-count" arrives here because no table entry starts that way. Cutting off "no-"
    // leaves "max-count", which names exactly one option, so the message can say that this option
    // has no --no- form instead of calling the whole name unknown.
    if (meant.empty()) {
        // A --no- form of an option that has none.
        if (name.rfind("no-", 0) == 0 && longOptionsNamed(name.substr(3)).size() == 1)
            return "unknown option '--" + name + "': --" + longOptionsNamed(name.substr(3)).front()->name +
                   " has no --no- form";
        return "unknown option '--" + name + "'";
    }
    // The table's full name is shown even when an abbreviation was typed: "--max-c" without a
    // value is reported as '--max-count'.
    const std::string full = std::string("--") + meant.front()->name;
    if (valueMissing) return "option '" + full + "' needs a value";
    if (equals != std::string::npos && meant.front()->has_arg == no_argument)
        return "option '" + full + "' takes no value";
    return "unknown option '" + typed + "'";
}

// Why getopt_long refused the option it returned code (':' or '?') for.
std::string optionError(int code, char** argv)
{
    // A short letter refused is one the program does not know, or -m without
    // its value; a long option refused sets optopt to its code (0 when unknown
    // or ambiguous), never to a letter that is not a short option's.
    // (A letter past ASCII comes as a negative char.)
    const bool typedLong = optind > 0 && std::strncmp(argv[optind - 1], "--", 2) == 0;
    // -m and --max-count share the code 'm', so optopt alone cannot tell which was typed. The
    // check for "--" in argv sends the long spelling on to longOptionError, which names it in
    // full.
    if (code == ':' && optopt != 0 && std::strchr("meABCg", optopt) && !typedLong)
        return std::string("option '-") + static_cast<char>(optopt) + "' needs a value";
    // The + 1 skips the leading colon of shortOptions. A known letter in optopt points to a long
    // option instead: "--null=1" leaves '0' there, which is found in the string, so the code goes
    // on to read the typed element.
    const bool shortLetter =
        optopt < 0 || (optopt > 0 && optopt < 256 && std::strchr(shortOptions + 1, optopt) == nullptr);
    if (shortLetter) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
    // getopt_long has passed the element of a long option it refused.
    const std::string typed = argv[optind - 1];
    if (typed.rfind("--", 0) != 0) return "unknown option '" + typed + "'";
    return longOptionError(typed, code == ':');
}

// Taking back and listing runs search nothing: no PATH, no SEARCH, no
// options of a search run.
bool undoAlone(const ConsoleOptions& options, const std::vector<std::string>& values, std::string& error)
{
    const char* what = options.runs ? "--runs" : "--undo";
    if (options.undo && options.runs)
        error = "--undo and --runs go alone";
    else if (!values.empty())
        error = std::string(what) + " takes no PATH or SEARCH";
    else if (options.ignoreCase || options.deleting || options.noPrompt || options.recurse ||
             options.namesOnly || options.withoutMatch || options.count || options.quiet ||
             options.maxCount || options.null || !options.replacement.empty() || options.wordRegexp ||
             !options.searches.empty() || options.afterContext >= 0 || options.beforeContext >= 0 ||
             options.context >= 0 || options.form != OutputForm::headings || !options.globs.empty() ||
             (options.runs && options.testMode))
        error = std::string(what) + " goes with no search option" + (options.runs ? "" : " but -t");
    return error.empty();
}

}  // namespace

bool parseOptions(int argc, char** argv, ConsoleOptions& options, std::string& error)
{
    opterr = 0;  // the messages are ours
    // In glibc 0, unlike 1, also resets getopt's hidden state, such as its place inside a cluster
    // like -il.
    optind = 0;  // a fresh scan, should this be called again
    for (;;) {
        const int code = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
        if (code == -1) break;
        switch (code) {
        case 'i': options.ignoreCase = true; break;
        case noIgnoreCase: options.ignoreCase = false; break;
        case 'd': options.deleting = true; break;
        case noDelete: options.deleting = false; break;
        case 'y': options.noPrompt = true; break;
        case noYes: options.noPrompt = false; break;
        case 't': options.testMode = true; break;
        case noTest: options.testMode = false; break;
        case 'r': options.recurse = true; break;
        case noRecurse: options.recurse = false; break;
        // -l and -L are two answers to one question: the last given wins.
        case 'l':
            options.namesOnly = true;
            options.withoutMatch = false;
            break;
        case noNamesOnly: options.namesOnly = false; break;
        case 'L':
            options.namesOnly = true;
            options.withoutMatch = true;
            break;
        case noWithoutMatch:
            // Takes back a -L given before it, names only with it.
            if (options.withoutMatch.value_or(false)) options.namesOnly = false;
            options.withoutMatch = false;
            break;
        case dosNames: options.dosNames = true; break;
        case noDosNames: options.dosNames = false; break;
        case binary: options.binary = true; break;
        case noBinary: options.binary = false; break;
        case 'E': options.regex = true; break;
        case noRegex: options.regex = false; break;
        case 'w': options.wordRegexp = true; break;
        case noWordRegexp: options.wordRegexp = false; break;
        case 'e':
            if (!nonEmpty(optarg, "the search string is empty", error)) return false;
            // Searches and globs add up in the order typed, whereas for an option with a single
            // value a later one replaces the earlier.
            options.searches.emplace_back(optarg);
            break;
        case 'g':
            if (!nonEmpty(optarg, "-g (--glob) needs a glob", error)) return false;
            options.globs.push_back(optarg);
            break;
        case noIgnore: options.noIgnore = true; break;
        case '0': options.null = true; break;
        case noNull: options.null = false; break;
        case 'n': options.lineNumbers = true; break;
        case 'c': options.count = true; break;
        case noCount: options.count = false; break;
        case 'q': options.quiet = true; break;
        case 'm':
            if (!maxCountValue(optarg, options.maxCount, error)) return false;
            break;
        case noQuiet: options.quiet = false; break;
        case 'A':
            if (!contextValue(code, optarg, options.afterContext, error)) return false;
            break;
        case 'B':
            if (!contextValue(code, optarg, options.beforeContext, error)) return false;
            break;
        case 'C':
            if (!contextValue(code, optarg, options.context, error)) return false;
            break;
        // The forms are one choice: the last given wins.
        case heading: options.form = OutputForm::headings; break;
        case noHeading: options.form = OutputForm::flat; break;
        case vimgrep: options.form = OutputForm::vimgrep; break;
        case jsonForm: options.form = OutputForm::json; break;
        // Takes back that form only, given before it: the headings again.
        case noVimgrep:
            if (options.form == OutputForm::vimgrep) options.form = OutputForm::headings;
            break;
        case noJson:
            if (options.form == OutputForm::json) options.form = OutputForm::headings;
            break;
        case noLineNumber: options.lineNumbers = false; break;
        case attrs: options.attrs = true; break;
        case noAttrs: options.attrs = false; break;
        case 'h': options.help = true; break;
        case 'V': options.version = true; break;
        case color:
            if (!colorChoice(optarg, options.color, error)) return false;
            break;
        case replace:
            if (!nonEmpty(optarg, "--replace needs a text; to delete the matching lines use -d", error))
                return false;
            options.replacement = optarg;
            break;
        case settings:
            // The enum decides, not the file name: a later --no-settings leaves settingsFile
            // filled but sets the choice to none, and a later --settings=FILE turns it back.
            options.settings = SettingsChoice::file;
            options.settingsFile = optarg;
            break;
        case noSettings: options.settings = SettingsChoice::none; break;
        case undo:
            if (!runNumber(optarg, options.undo, error)) return false;
            break;
        case runs: options.runs = true; break;
        case hidden: options.hidden = true; break;
        case noHidden: options.hidden = false; break;
        case maxDepth:
            if (!maxDepthValue(optarg, options.maxDepth, error)) return false;
            break;
        default: error = optionError(code, argv); return false;
        }
    }
    // This comes after the whole scan, so a bad option anywhere still fails, but --help needs
    // neither PATH nor SEARCH. The path and search fields stay empty in this case.
    if (options.help || options.version) return true;
    // GNU getopt_long moves the ordinary arguments behind the options unless POSIXLY_CORRECT is
    // set, so "PATH SEARCH -i" works and the values start at optind. A SEARCH that begins with a
    // dash needs "--" before it, or -e.
    const std::vector<std::string> values(argv + optind, argv + argc);
    if (options.undo || options.runs) return undoAlone(options, values, error);
    if (!options.searches.empty()) {
        // Every argument is a PATH: the search strings were given with -e.
        if (values.empty()) {
            error = "PATH is needed (with -e, every argument is a PATH)";
            return false;
        }
        options.paths = values;
        options.path = values.front();
        options.search = options.searches.front();
        return true;
    }
    if (values.size() < 2) {
        error = "PATH and SEARCH are needed";
        return false;
    }
    if (values.size() > 2) {
        error = tooManyArguments(values);
        return false;
    }
    options.path = values[0];
    options.search = values[1];
    // The single pair is also stored as one-element lists, so after a successful search command
    // line paths and searches are filled whichever way it was typed.
    options.paths = {options.path};
    options.searches = {options.search};
    return true;
}
