// korvex: the search-and-edit engine for terminals and scripts.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "console_ui.h"
#include "drive_setting.h"
#include "engine/file_scan.h"
#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "options.h"
#include "path_argument.h"
#include "terminal_colors.h"

namespace {

enum ExitStatus { matched = 0, nothingMatched = 1, failed = 2 };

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

LineStyle outputStyle(const ConsoleOptions& options, bool outIsTerminal)
{
    LineStyle style;
    style.attrs = options.attrs;
    style.color = !options.attrs && (options.color == ColorWhen::always ||
                                     (options.color == ColorWhen::automatic && outIsTerminal));
    // A terminal never receives a control byte from a file as it is.
    style.view = outIsTerminal || style.color ? ByteView::visible : ByteView::raw;
    std::array<std::uint32_t, 16> table{};
    for (int i = 0; i < 16; ++i) table[i] = colorx[i];
    style.codes = foregroundCodes(table);
    return style;
}

}  // namespace

int main(int argc, char** argv)
{
    ConsoleOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) return usageError(error);
    if (options.help) {
        std::fputs(usageLine, stdout);
        std::fputs(helpText, stdout);
        return matched;
    }
    if (const char* drives = std::getenv("KORVEX_DRIVES")) {
        if (!applyDriveSetting(drives, error)) return usageError(error);
    }

    ConsoleUi::Streams streams;
    streams.outIsTerminal = isatty(STDOUT_FILENO);
    streams.errIsTerminal = isatty(STDERR_FILENO);
    ConsoleUi::catchInterrupts();
    ConsoleUi ui(streams, outputStyle(options, streams.outIsTerminal));
    setUiPort(&ui);
    recoverInterruptedUpdates();
    pgmInitSettings(programFolder().c_str());

    // The options given override the settings file's start values.
    if (options.ignoreCase) ignorecase = 1;
    if (options.deleting) deleting = 1;
    if (options.noPrompt) y = 1;
    if (options.testMode) testmode = 1;
    if (options.recurse) recurse = 1;
    if (options.namesOnly) names = 1;
    std::string path;
    if (!dosPathArgument(options.path, path, error)) return usageError(error);
    if (!setText(kvwpath, path)) return usageError("PATH is longer than 80 characters in DOS form: " + path);
    if (!setText(kvwsearch, options.search)) return usageError("SEARCH is longer than 512 characters");
    if (!setText(kvwrep, options.replacement)) return usageError("REPLACE is longer than 512 characters");

    searchBegin();
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    setUiPort(nullptr);

    if (ui.emptySearch()) return usageError("the search string is empty");
    if (ui.interrupted()) {
        std::fputs("korvex: interrupted\n", stderr);
        return failed;
    }
    if (ui.sawError() || ui.outputFailed() || !written) return failed;
    // A file that should have been changed and was not, or one not searched to its end.
    if (notupdated > 0 || cutshort > 0) return failed;
    return runhits > 0 ? matched : nothingMatched;
}
