// korvex: the search-and-edit engine for terminals and scripts.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "console_ui.h"
#include "dos_view_help.h"
#include "drive_setting.h"
#include "engine/file_scan.h"
#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/run_outcome.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "engine/shown_name.h"
#include "engine/stream_filter.h"
#include "engine/undo_command.h"
#include "options.h"
#include "path_argument.h"
#include "standard_input.h"
#include "terminal_colors.h"

namespace {

enum ExitStatus { matched = 0, nothingMatched = 1, failed = 2, interrupted = 130 };

int usageError(const std::string& reason)
{
    std::fprintf(stderr, "korvex: %s\n%sTry 'korvex --help' for more.\n", reason.c_str(), usageLine);
    return failed;
}

// The folder of this program's file, as a host path ("" when unknown).
std::string programFolder()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

// Copies value into a fixed engine buffer; false when it does not fit.
template <std::size_t N>
bool setText(char (&buffer)[N], const std::string& value)
{
    if (value.size() >= N || value.find('\0') != std::string::npos) return false;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return true;
}

bool dumbTerminal()
{
    const char* term = std::getenv("TERM");
    return term && std::strcmp(term, "dumb") == 0;
}

// Colour by itself only where it can show and nobody asked for none.
bool colourWanted(ColorWhen when, bool outIsTerminal)
{
    if (when != ColorWhen::automatic) return when == ColorWhen::always;
    const char* noColor = std::getenv("NO_COLOR");
    return outIsTerminal && !dumbTerminal() && !(noColor && noColor[0]);
}

LineStyle outputStyle(const ConsoleOptions& options, bool outIsTerminal)
{
    LineStyle style;
    style.attrs = options.attrs;
    // JSON is for programs: its texts are escaped, never coloured.
    const bool json = options.form == OutputForm::json;
    style.color = !options.attrs && !json && colourWanted(options.color, outIsTerminal);
    // A terminal never receives a control byte from a file as it is.
    style.view = (outIsTerminal || style.color) && !json ? ByteView::visible : ByteView::raw;
    style.lineEnd = options.null && engine::options().names ? '\0' : '\n';
    std::array<std::uint32_t, 16> table{};
    for (int i = 0; i < 16; ++i) table[i] = colorx[i];
    style.codes = foregroundCodes(table);
    return style;
}

void applyFlag(const std::optional<bool>& given, std::int16_t& flag)
{
    if (given) flag = *given ? 1 : 0;
}

// The settings file this run reads ("" for none), and the places it was looked for.
struct SettingsSource {
    std::string file;
    std::string lookedIn;
};

SettingsSource settingsSource(const ConsoleOptions& options)
{
    if (options.settings == SettingsChoice::file) return {options.settingsFile, ""};
    if (options.settings == SettingsChoice::none) return {};
    // Never the current folder or PATH: a folder a user merely works in must not
    // change what a run does.
    const SettingsPlaces places = standardSettingsPlaces(programFolder().c_str(), false);
    std::string lookedIn;
    for (const std::string& folder : {places.userFolder, places.systemFolder, places.programFolder}) {
        if (folder.empty()) continue;
        if (!lookedIn.empty()) lookedIn += ", ";
        lookedIn += folder + (folder.back() == '/' ? "" : "/") + "KORVEXW.INI";
    }
    return {findSettingsFile(places), lookedIn};
}

int printHelp(const ConsoleOptions& options)
{
    const SettingsSource source = settingsSource(options);
    std::fputs(usageLine, stdout);
    std::fputs(helpText, stdout);
    std::fputs(dosViewHelp, stdout);
    if (options.settings == SettingsChoice::none)
        std::fputs("Settings file: none (--no-settings).\n", stdout);
    else if (!source.file.empty())
        std::printf("Settings file: %s\n", source.file.c_str());
    else
        std::printf("Settings file: none found (looked for %s).\n", source.lookedIn.c_str());
    return matched;
}

// The status for a run whose standard output took everything but its end;
// earlierError: why a flush during the run failed (0: none did).
int finishOutput(int status, int earlierError = 0)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (flushed) return status;
    const int why = errno != 0 ? errno : earlierError != 0 ? earlierError : EIO;
    // A reader that went away is not worth a message.
    if (why != EPIPE) std::fprintf(stderr, "korvex: write error: %s\n", std::strerror(why));
    return failed;
}

// --undo and --runs: the lines of the undo or of the list of kept runs, and
// their status (failed too when the recovery at the start could not be completed).
int undoOrList(const ConsoleOptions& options, const ConsoleUi::Streams& streams)
{
    ConsoleUi ui(streams, {outputStyle(options, streams.outIsTerminal), false});
    setUiPort(&ui);
    // Test mode only when asked for here: the settings file's start value is for search runs.
    const UndoResult result =
        options.runs ? undoRunsList() : undoBegin(*options.undo, options.testMode.value_or(false));
    setUiPort(nullptr);
    if (ui.outputError() != 0 && ui.outputError() != EPIPE)
        std::fprintf(stderr, "korvex: write error: %s\n", std::strerror(ui.outputError()));
    // What recovery could not complete is as much a failure here as in a search run.
    const int status = ui.outputError() != 0 || engine::recoveryFailed() ? failed : static_cast<int>(result);
    return ui.outputError() != 0 ? status : finishOutput(status, ui.flushError());
}

// PATH - with a change to make: standard input to standard output, changed.
int filterStandardInput(const ConsoleUi::Streams& streams)
{
    // Messages only: standard output carries the stream.
    ConsoleUi::Streams messages = streams;
    messages.outIsTerminal = false;
    ConsoleUi ui(messages, {LineStyle{}, false, true});
    setUiPort(&ui);
    // A terminal never receives a control byte as it is; a pipe or a file gets every byte.
    const ByteView view = streams.outIsTerminal ? ByteView::visible : ByteView::raw;
    std::string shown;
    StreamFilterResult result = filterStream(stdin, [&shown, view](std::string_view bytes) {
        shown.clear();
        // Line by line: the line feeds stay what they are.
        for (std::size_t from = 0; from < bytes.size();) {
            const std::size_t lf = std::min(bytes.find('\n', from), bytes.size());
            appendBytes(shown, bytes.substr(from, lf - from), view);
            if (lf < bytes.size()) shown += '\n';
            from = lf + 1;
        }
        errno = 0;
        if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size() || std::ferror(stdout))
            return errno ? errno : EIO;
        return 0;
    });
    if (result.writeError == 0 && std::fflush(stdout) != 0) result.writeError = errno ? errno : EIO;
    setUiPort(nullptr);
    if (ui.emptySearch()) return usageError("the search string is empty");
    if (!result.ran) return failed;
    int status = result.matchedRecords > 0 ? matched : nothingMatched;
    const auto problem = [&status](const std::string& text) {
        std::fprintf(stderr, "korvex: %s\n", text.c_str());
        status = failed;
    };
    if (result.cutShort)
        problem(std::string("a line of ") + standardInputName +
                " is longer than 64 MiB: it and the rest went through unchanged");
    if (result.tooLong)
        problem("a change would make a line longer than 64 MiB: it and the rest went through unchanged");
    if (result.readFailed) problem(std::string("cannot read ") + standardInputName + " to its end");
    // What a killed run left and the start could not put right fails this run too, as it fails a search.
    if (engine::recoveryFailed()) status = failed;
    if (result.writeError != 0) {
        // A reader that went away is not worth a message.
        if (result.writeError != EPIPE)
            problem(std::string("write error: ") + std::strerror(result.writeError));
        status = failed;
    }
    if (ui.interrupted()) {
        std::fputs("korvex: interrupted\n", stderr);
        status = interrupted;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    ConsoleOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) return usageError(error);
    std::string drivesError;
    if (const char* drives = std::getenv("KORVEX_DRIVES")) applyDriveSetting(drives, drivesError);
    if (options.help) return finishOutput(printHelp(options));
    if (options.version) {
        std::fputs(versionText, stdout);
        return finishOutput(matched);
    }
    if (!drivesError.empty()) return usageError(drivesError);

    const SettingsSource settings = settingsSource(options);
    std::error_code noFile;
    if (options.settings == SettingsChoice::file &&
        (!std::filesystem::is_regular_file(settings.file, noFile) || !std::ifstream(settings.file).is_open()))
        return usageError("cannot read the settings file " + settings.file);

    ConsoleUi::Streams streams;
    streams.outIsTerminal = isatty(STDOUT_FILENO);
    streams.errIsTerminal = isatty(STDERR_FILENO);
    streams.statusLine = streams.errIsTerminal && !dumbTerminal();
    ConsoleUi::catchInterrupts();
    // Every line is written as it comes and nothing reads the list back.
    engine::keepListedLines(false);
    // What a killed run left is put right first; the run lists what was found,
    // and a recovery that could not be completed is a failure of the run.
    recoverInterruptedUpdates();
    pgmInitSettings(programFolder().c_str(), settings.file.c_str());
    if (options.undo || options.runs) return undoOrList(options, streams);

    // The options given override the settings file's start values.
    engine::RunRequest request = engine::runRequest();
    applyFlag(options.ignoreCase, request.options.ignorecase);
    applyFlag(options.deleting, request.options.deleting);
    applyFlag(options.noPrompt, request.options.y);
    applyFlag(options.testMode, request.options.testmode);
    applyFlag(options.recurse, request.options.recurse);
    applyFlag(options.namesOnly, request.options.names);
    applyFlag(options.withoutMatch, request.options.withoutMatch);
    applyFlag(options.count, request.options.count);
    request.options.maxCount = options.maxCount;
    const bool rewriting = request.options.deleting || !options.replacement.empty();
    if (options.quiet && rewriting)
        return usageError("-q (--quiet) only looks: it goes with neither --replace nor -d");
    if (request.options.count && rewriting)
        return usageError("-c (--count) only looks: it goes with neither --replace nor -d");
    request.options.afterContext =
        options.afterContext >= 0 ? options.afterContext : std::max(options.context, 0L);
    request.options.beforeContext =
        options.beforeContext >= 0 ? options.beforeContext : std::max(options.context, 0L);
    const bool context = options.afterContext >= 0 || options.beforeContext >= 0 || options.context >= 0;
    request.options.context = context ? 1 : 0;
    if (context && rewriting)
        return usageError("-A, -B and -C (context) only look: they go with neither --replace nor -d");
    if (options.form == OutputForm::vimgrep && rewriting)
        return usageError("--vimgrep only looks: it goes with neither --replace nor -d");
    if ((options.form == OutputForm::vimgrep || options.form == OutputForm::json) &&
        (request.options.names || request.options.count))
        return usageError(std::string(options.form == OutputForm::json ? "--json" : "--vimgrep") +
                          " lists records: it goes with neither -l, -L nor -c");
    request.options.describe = options.form != OutputForm::headings || context;
    if (options.quiet) {
        // The first file with a match is the answer: a names-only run comes to it soonest.
        request.options.names = 1;
        request.options.withoutMatch = request.options.count = 0;
    }
    applyFlag(options.dosNames, request.options.dosnames);
    applyFlag(options.hidden, request.options.hidden);
    request.options.maxDepth = options.maxDepth;
    applyFlag(options.binary, request.options.binary);
    applyFlag(options.regex, request.options.regex);
    applyFlag(options.wordRegexp, request.options.wordregexp);
    request.options.noignore = options.noIgnore;
    request.params.globs = options.globs;
    if (options.null && !request.options.names)
        return usageError("-0 (--null) goes with -l or -L (names only)");
    if (!setText(request.params.kvwsearch, options.search))
        return usageError("SEARCH is longer than 512 characters");
    request.params.moresearch.clear();
    for (std::size_t i = 1; i < options.searches.size(); ++i) {
        if (options.searches[i].size() >= sizeof request.params.kvwsearch)
            return usageError("SEARCH is longer than 512 characters");
        request.params.moresearch.push_back(options.searches[i]);
    }
    if (!setText(request.params.kvwrep, options.replacement))
        return usageError("the replacement is longer than 512 characters");
    StandardInputCopy inputCopy;
    const long fromInput = std::count(options.paths.begin(), options.paths.end(), "-");
    if (fromInput > 1) return usageError("standard input (PATH -) is given once");
    if (fromInput == 1) {
        if (request.options.dosnames)
            return usageError("standard input (PATH -) has no DOS name: it goes without --dos-names");
        // Standard input is the text: no answer can come from there.
        if (rewriting && !request.options.y)
            return usageError("standard input (PATH -) is changed as a stream, where nothing can be\n"
                              "asked: give -y (with -t to list what would change)");
        if (rewriting && !request.options.testmode) {
            if (options.paths.size() > 1)
                return usageError("standard input (PATH -) changed goes to standard output: it goes\n"
                                  "with no other PATH");
            if (options.form != OutputForm::headings || options.lineNumbers)
                return usageError("standard input (PATH -) changed goes to standard output as it is:\n"
                                  "it goes with none of -n, --no-heading, --json");
            // Searched as a host file is (UTF-8 case and words), under the host's name for it.
            request.params.longpath = "/dev/stdin";
            engine::runRequest() = request;
            return filterStandardInput(streams);
        }
        // A listing searches a copy, as it searches a file.
        if (!inputCopy.keep(stdin, error)) {
            std::fprintf(stderr, "korvex: %s\n", error.c_str());
            return failed;
        }
        std::replace(options.paths.begin(), options.paths.end(), std::string("-"), inputCopy.path());
        options.path = options.paths.front();
        showHostPathAs(inputCopy.path(), standardInputName);
    }
    // After dosnames: with DOS names shown, a host path is not given a drive of its own.
    if (!setPathArgument(options.path, request, error)) return usageError(error);
    request.params.morepaths.clear();
    for (std::size_t i = 1; i < options.paths.size(); ++i) {
        engine::RunRequest another = request;
        if (!setPathArgument(options.paths[i], another, error)) return usageError(error);
        request.params.morepaths.push_back(another.params.longpath.empty() ? another.params.kvwpath
                                                                           : another.params.longpath);
    }

    engine::runRequest() = request;

    ConsoleUi ui(streams, {outputStyle(options, streams.outIsTerminal), options.lineNumbers, options.quiet,
                           options.form, context, rewriting});
    setUiPort(&ui);
    searchBegin();
    ui.endListing();
    setUiPort(nullptr);

    if (ui.emptySearch()) return usageError("the search string is empty");
    if (ui.outputError() != 0 && ui.outputError() != EPIPE)
        std::fprintf(stderr, "korvex: write error: %s\n", std::strerror(ui.outputError()));
    int status = engine::counters().runhits > 0 ? matched : nothingMatched;
    // A match found is the answer a quiet run gives, whatever else went wrong, as grep -q does.
    if (options.quiet && status == matched) return matched;
    // "Nothing matched" only after a look at everything: a folder left out is an error, as grep
    // counts a folder it could not read, and so is a file not opened or not read to its end, a
    // record the search pattern gave up on, a file that should have been changed and was not, or
    // an update a killed run left that recovery could not complete (runIncomplete).
    if (ui.sawError() || ui.outputError() != 0 || runIncomplete()) status = failed;
    if (ui.interrupted()) {
        std::fputs("korvex: interrupted\n", stderr);
        status = interrupted;
    }
    return ui.outputError() != 0 ? status : finishOutput(status, ui.flushError());
}
