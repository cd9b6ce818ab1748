// The files Program Manager writes pass desktop-file-validate, whatever the
// titles and paths hold.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "desktop_file_reader.h"
#include "progman/program_manager.h"
#include "temp_dir.h"

namespace {

// Runs the validator on file; its output, and whether it passed the file.
bool validates(const std::filesystem::path& file, std::string& output)
{
    std::string program = KVW_DESKTOP_FILE_VALIDATE;
    if (access(program.c_str(), X_OK) != 0) {
        output = "desktop-file-validate not found (" + program + ")";
        return false;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        // Both streams go into the one pipe, so a complaint is caught whichever stream the
        // validator prints it on.
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl failed. _exit leaves without running the test process's exit
        // handlers or flushing its copied stdio buffers, and the non-zero status counts as a
        // refusal.
        _exit(127);
    }
    // The read loop ends only when no write end is open; the parent's own copy would keep it
    // waiting for ever.
    close(pipeFds[1]);
    char buffer[512];
    ssize_t got;
    // Reading to the end comes before waitpid, since a child with more output than the pipe holds
    // would block and not exit.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit status of 0 is not enough: output holding the word "error" fails the file too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.find("error") == std::string::npos;
}

TEST(DesktopFileValidate, AcceptsEveryFileWritten)
{
    platformtest::TempDir tmp;
    kvw::progman::MenuDirs dirs{(tmp.path() / "applications").string(),
                                (tmp.path() / "desktop-directories").string(),
                                (tmp.path() / "menus").string()};
    for (const std::string& dir : {dirs.applications, dirs.desktopDirectories, dirs.mergedMenus})
        std::filesystem::create_directories(dir);
    kvw::progman::ProgramManager pm(dirs, [](std::string_view dos) -> std::optional<std::string> {
        // Keeps what follows the last backslash, so C:\A.EXE becomes A.EXE behind a host path full
        // of characters that need quoting. Without a backslash, npos + 1 wraps to 0 and the whole
        // name is kept.
        std::string name(dos.substr(dos.rfind('\\') + 1));
        return "/tmp/my $(id) `x` 100%/it's \"here\"/back\\slash;#~/" + name;
    });
    ASSERT_EQ(pm.execute("[CreateGroup( Caf\xE9 & Co; \\ [x])]"
                         "[AddItem(C:\\A.EXE,Run \"A\", `now` \\ 50% $HOME)]"
                         "[AddItem(C:\\B.EXE, Tab\there)]"),
              kvw::progman::ProgramManager::Result::Done);
    std::vector<std::filesystem::path> files;
    for (const std::string& dir : {dirs.applications, dirs.desktopDirectories})
        for (const std::string& file : progmantest::filesBelow(dir))
            files.push_back(std::filesystem::path(dir) / file);
    // One file for the group and one for each of its two items.
    ASSERT_EQ(files.size(), 3u);
    for (const auto& file : files) {
        std::string output;
        EXPECT_TRUE(validates(file, output)) << file << ":\n"
                                             << output << "\n"
                                             << progmantest::readText(file);
    }
}

}  // namespace
