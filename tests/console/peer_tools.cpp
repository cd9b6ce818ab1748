/*
 * Runs a command through the shell, collects its output and exit status, and reduces listings to
 * text that can be compared. peer quotes the arguments and passes the line to runShell;
 * sortedRecordLines builds on sortedPieces and, like recordLines, drops headings and summaries.
 */
#include "peer_tools.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

namespace {

bool isHeadingOrSummary(const std::string& line)
{
    return line.rfind("**** File ", 0) == 0 || line.rfind("-- ", 0) == 0;
}

}  // namespace

KorvexRun runShell(const std::string& command)
{
    KorvexRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

KorvexRun peer(const std::string& program, const Lines& args, const std::string& after)
{
    std::string command = program;
    for (const std::string& a : args) {
        command += " '";
        // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
        // reopens them: it's becomes 'it'\''s'.
        for (const char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    return runShell(command + after);
}

Lines sortedPieces(const std::string& output, char end)
{
    Lines pieces;
    std::size_t from = 0;
    for (std::size_t at; (at = output.find(end, from)) != std::string::npos; from = at + 1)
        pieces.push_back(output.substr(from, at - from));
    // "b\na" gives "a<no end>" and "b".
    if (from < output.size()) pieces.push_back(output.substr(from) + "<no end>");
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

std::string recordLines(const std::string& listing)
{
    std::string records;
    std::size_t from = 0;
    for (std::size_t at; (at = listing.find('\n', from)) != std::string::npos; from = at + 1) {
        const std::string line = listing.substr(from, at - from);
        if (!isHeadingOrSummary(line)) records += line + "\n";
    }
    // The rest after the last newline is not tested for being a heading.
    return records + listing.substr(from);
}

std::string sortedRecordLines(const std::string& listing)
{
    std::string records;
    // An unfinished last line keeps its "<no end>" mark here.
    for (const std::string& line : sortedPieces(listing))
        if (!isHeadingOrSummary(line)) records += line + "\n";
    return records;
}
