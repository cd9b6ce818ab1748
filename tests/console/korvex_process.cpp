/*
 * Builds a temporary folder tree, runs the korvex program on it as a child process and brings back
 * its exit status and output. The constructor makes the root, and the paths beside it
 * (configuration, state, capture files) are derived from root_ by adding a suffix, so it must not
 * be empty when they are used. A run prepares its files, arguments and environment first, then
 * forks; the child redirects its streams and executes korvex, while the parent feeds, interrupts
 * or reads it before waiting for its end. Output comes back through capture files, or through a
 * pseudo-terminal when one is asked for.
 */
#include "korvex_process.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

SampleTree::SampleTree()
{
    // Short, so its DOS names stay far below the 66-character limit.
    char pattern[] = "/tmp/kvcXXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. On
    // failure it gives null and root_ stays empty, which the destructor and KorvexTest::SetUp
    // check for.
    const char* made = mkdtemp(pattern);
    root_ = made ? made : "";
}

SampleTree::~SampleTree()
{
    std::error_code ignored;
    // With an empty root_, configHome() would be the relative path ".config" in the current
    // folder, so nothing may be removed then. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    if (!root_.empty()) fs::remove_all(root_, ignored);
    if (!root_.empty()) fs::remove_all(configHome(), ignored);
    if (!root_.empty()) fs::remove_all(stateHome(), ignored);
}

void SampleTree::write(const std::string& relative, const std::string& bytes) const
{
    const fs::path path = host(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string SampleTree::read(const std::string& relative) const
{
    return slurp(host(relative));
}

bool SampleTree::handOverToUnprivileged() const
{
    if (geteuid() != 0) return true;
    std::error_code error;
    for (const std::string& folder : {root_, configHome(), stateHome()}) {
        // The configuration and state folders may not exist yet; they are made here so that nobody
        // owns them before korvex writes there.
        fs::create_directories(folder, error);
        if (error || ::chown(folder.c_str(), nobody, nobody) != 0) return false;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            if (::lchown(entry.path().c_str(), nobody, nobody) != 0) return false;
        if (error) return false;
    }
    return true;
}

bool SampleTree::exists(const std::string& relative) const
{
    return fs::exists(host(relative));
}

std::vector<std::string> SampleTree::list(const std::string& relative) const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(relative.empty() ? root_ : host(relative)))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order; sorting makes the result
    // comparable with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

KorvexRun SampleTree::run(const std::vector<std::string>& args, const Setup& setup) const
{
    // Capture files live beside the tree, not in it.
    const std::string in = root_ + ".in", err = root_ + ".err";
    const std::string out = setup.output.empty() ? root_ + ".out" : setup.output;
    std::ofstream(in, std::ios::binary | std::ios::trunc) << setup.input;

    // This is the whole environment of the child; nothing is inherited from the test process.
    std::vector<std::string> env = {
        "KORVEX_DRIVES=C=" + root_, "PATH=/nonexistent:/usr/bin:/bin", "LC_ALL=C",
        "XDG_CONFIG_HOME=" + configHome(),
        // The journal of rewrites goes beside the tree, not to the user's own state folder.
        "XDG_STATE_HOME=" + stateHome()};
    for (const auto& entry : setup.env) {
        // A test's entry takes the place of a default of the same name.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        // The name keeps its "=", so "PATH=/x" replaces the entry starting with "PATH=" and leaves
        // longer names alone. Each entry therefore needs an "=": without one the name would be
        // empty and match every default.
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(entry);
    }
    std::vector<char*> argv, envp;
    std::vector<std::string> command = setup.wrapper;
    command.push_back(setup.program.empty() ? KORVEX_BINARY : setup.program);
    command.insert(command.end(), args.begin(), args.end());
    // argv and envp hold pointers into command and env, so neither vector may change between here
    // and execvpe.
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    KorvexRun result;
    // A terminal without line-end translation, so its bytes are what korvex wrote.
    int master = -1, slave = -1;
    if (setup.terminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // This and the other early returns before the fork leave the result at its defaults:
        // status -1 and no text.
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        termios mode{};
        if (slave < 0 || tcgetattr(slave, &mode) != 0) return result;
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
    }
    // Standard input stays open while korvex is to be interrupted, so a question waits.
    int answers[2] = {-1, -1};
    if (!setup.interruptWhen.empty() && pipe(answers) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fdIn = answers[0] >= 0 ? answers[0] : open(in.c_str(), O_RDONLY);
        // A file given by the test is opened without O_TRUNC, so what it held before stays until
        // korvex writes over it from the start.
        const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | (setup.output.empty() ? O_TRUNC : 0), 0600);
        const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves the child without running the exit handlers or flushing the stream buffers
        // it copied from the test process.
        if (fdIn < 0 || fdOut < 0 || fdErr < 0 || chdir(root_.c_str()) != 0) _exit(127);
        if (master >= 0) close(master);
        // If the child kept this write end, korvex would hold its own standard input open and
        // could not see it end.
        if (answers[1] >= 0) close(answers[1]);
        dup2(fdIn, 0);
        dup2(setup.terminal ? slave : fdOut, 1);
        dup2(setup.terminal ? slave : fdErr, 2);
        // The streams are open already: only korvex itself runs without privileges.
        if (setup.unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(127);
        // A program name without a slash, such as a wrapper's, is looked up in the PATH of the
        // test process, not in the one in envp.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (answers[0] >= 0) {
        close(answers[0]);
        const ssize_t written = ::write(answers[1], setup.input.data(), setup.input.size());
        (void)written;  // what korvex reads of it shows in its output
        // Up to 1000 rounds of 10 ms give korvex about ten seconds to write the text; after that
        // the signal is sent anyway.
        for (int waited = 0; waited < 1000 && slurp(err).find(setup.interruptWhen) == std::string::npos;
             ++waited)
            usleep(10000);
        kill(pid, SIGINT);
    }
    if (setup.terminal) {
        // While the parent held the slave side open, the reads below would not fail at korvex's
        // end, and the loop would sit out its timeout.
        close(slave);
        char buffer[4096];
        for (;;) {
            pollfd ready{master, POLLIN, 0};
            // The ten seconds count anew for each piece of output. Reading comes before waitpid
            // because korvex could block on a full terminal buffer and not exit.
            if (poll(&ready, 1, 10000) <= 0) break;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // EIO once korvex has closed the terminal
            result.out.append(buffer, static_cast<std::size_t>(n));
        }
        close(master);
    }
    int wstatus = 0;
    // A korvex killed by a signal fails WIFEXITED, so status stays -1.
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    // The write end is held until korvex has ended; closed earlier, it could give a waiting
    // question an end of input in place of the interrupt.
    if (answers[1] >= 0) close(answers[1]);
    // Only the capture files made here are read and removed, never a given output.
    if (setup.output.empty()) {
        if (!setup.terminal) result.out = slurp(out);
        std::remove(out.c_str());
    }
    result.err = slurp(err);
    std::remove(in.c_str());
    std::remove(err.c_str());
    return result;
}
