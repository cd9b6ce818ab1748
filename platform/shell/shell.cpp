// ShellExecute for Notepad: the file is handed to the desktop's opener, which
// starts in a process of its own (two forks, so it is never our child to
// wait for) from an argument vector, never through a shell.
#include "shell/shell.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "dos/paths.h"

namespace {

constexpr std::uintptr_t kStarted = 42;

std::vector<std::string>& openerOverride()
{
    static std::vector<std::string> command;
    return command;
}

HINSTANCE result(std::uintptr_t code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isNotepad(std::string_view program)
{
    std::size_t cut = program.find_last_of("\\/:");
    return equalsIgnoringCase(cut == std::string_view::npos ? program : program.substr(cut + 1),
                              "NOTEPAD.EXE");
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The program file of a command's first word: itself when it names a path,
// else the first executable of that name along PATH; empty when there is none.
std::string findProgram(const std::string& name)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string{};
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
            return candidate;
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

// Starts program with argv in a new session, detached from us; true once it
// has been executed. A pipe that closes on exec tells whether that happened.
bool startDetached(const std::string& program, std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // Only calls that are safe between fork and exec from here on.
        close(report[0]);
        pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        setsid();
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            close(devnull);
        }
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // none of our files stays open in it
        execv(program.c_str(), args.data());
        int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace

namespace kvw::shell {

void setOpenerCommand(std::vector<std::string> command)
{
    openerOverride() = std::move(command);
}

std::vector<std::string> openerArgv(const std::string& hostPath)
{
    std::vector<std::string> argv = openerOverride();
    if (argv.empty()) {
        const char* fromEnvironment = std::getenv("KVW_OPENER");
        argv.push_back(fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? fromEnvironment
                                                                                : "xdg-open");
    }
    argv.push_back(hostPath);
    return argv;
}

}  // namespace kvw::shell

HINSTANCE ShellExecute(HWND, LPCSTR operation, LPCSTR program, LPCSTR parameters, LPCSTR, INT)
{
    try {
        if (operation != nullptr && operation[0] != '\0' && !equalsIgnoringCase(operation, "open"))
            return result(SE_ERR_NOASSOC);
        if (program == nullptr || !isNotepad(program)) return result(SE_ERR_NOASSOC);
        std::string dosPath(trimBlanks(parameters != nullptr ? parameters : ""));
        std::string hostPath;
        if (dosPath.empty() || dos::toHostPath(dosPath.c_str(), hostPath) != 0 || hostPath.empty() ||
            hostPath[0] != '/' || !std::filesystem::is_regular_file(hostPath))
            return result(SE_ERR_FNF);
        std::vector<std::string> argv = kvw::shell::openerArgv(hostPath);
        std::string executable = findProgram(argv.front());
        if (executable.empty() || !startDetached(executable, std::move(argv))) return result(SE_ERR_OPENER);
        return result(kStarted);
    } catch (const std::exception&) {
        return result(SE_ERR_OPENER);
    }
}
