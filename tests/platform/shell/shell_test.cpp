// ShellExecute of Notepad with the desktop's opener replaced by a script
// that records the arguments it was started with.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "desktop_file_reader.h"
#include "dos/drives.h"
#include "dos/paths.h"
#include "scoped_env.h"
#include "shell/shell.h"
#include "temp_dir.h"
#include "test_names.h"

namespace {

// Waits until the opener has run; it runs apart from us, so the test can
// only watch for what it leaves.
bool waitForFile(const std::filesystem::path& file)
{
    // Gives up after 1000 waits of 20 ms, about 20 seconds, so an opener that is not started fails
    // the test instead of hanging it.
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// "a\0b\0" -> {"a", "b"}
std::vector<std::string> splitRecord(const std::string& record)
{
    std::vector<std::string> args;
    std::size_t start = 0;
    // Each NUL ends one argument, so an empty argument is kept as an empty string, an empty record
    // gives no arguments, and text after the last NUL is dropped.
    for (std::size_t nul; (nul = record.find('\0', start)) != std::string::npos; start = nul + 1)
        args.push_back(record.substr(start, nul - start));
    return args;
}

bool started(HINSTANCE result)
{
    // The handle is really a number: as in Windows, values above 32 mean success and smaller ones
    // are error codes.
    return reinterpret_cast<std::uintptr_t>(result) > 32;
}

std::uintptr_t code(HINSTANCE result)
{
    return reinterpret_cast<std::uintptr_t>(result);
}

class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp_.path().empty());
        std::filesystem::create_directories(tmp_.path() / "c/windows");
        std::filesystem::create_directories(tmp_.path() / "bin");
        // Drive C: becomes a directory inside tmp_, so the DOS paths in these tests reach only
        // files made here.
        ASSERT_EQ(dos::setDriveTable({{'C', (tmp_.path() / "c").string()}}), 0);
        // The recorder: once "<record>.release" exists, writes its other
        // arguments, each followed by a NUL, to <record>.
        opener_ = tmp_.path() / "bin/kvw-test-opener";
        // The record is written under another name and then moved into place, so waitForFile
        // cannot see it half written. printf repeats its format for each argument, which gives
        // each its own NUL. The stream is a temporary, closed at the end of the statement, so the
        // script is complete before anything starts it.
        std::ofstream(opener_) << "#!/bin/sh\n"
                                  "out=\"$1\"; shift\n"
                                  "while [ ! -e \"$out.release\" ]; do sleep 0.02; done\n"
                                  "printf '%s\\0' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
        // Adds the execute permission that a newly written file lacks; without it the script could
        // not be started.
        std::filesystem::permissions(opener_, std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        // The opener command and the drive table outlive the fixture, so both go back to their
        // defaults before the next test.
        kvw::shell::setOpenerCommand({});
        dos::resetDriveTable();
    }

    // A record file whose opener may run at once (or, with release false, waits).
    std::filesystem::path recordFile(const std::string& name, bool release = true)
    {
        std::filesystem::path record = tmp_.path() / name;
        // Opening the stream is enough to create the release file. It is there before the opener
        // is set, so the recorder finds it at its first look.
        if (release) std::ofstream(record.string() + ".release") << "";
        // The record's path is the recorder's first argument, which it shifts away; what
        // ShellExecute adds after it is what gets recorded.
        kvw::shell::setOpenerCommand({opener_.string(), record.string()});
        return record;
    }

    // A file on drive C: under hostDir, and its DOS path.
    std::string makeFile(const std::string& hostDir, const std::string& name, std::string& hostPath)
    {
        std::filesystem::path dir = tmp_.path() / "c" / hostDir;
        std::filesystem::create_directories(dir);
        // Set for the caller as well: hostPath is what the opener should receive when ShellExecute
        // is given the returned DOS path.
        hostPath = (dir / name).string();
        std::ofstream(hostPath) << "read me\r\n";
        std::string dosPath;
        EXPECT_EQ(dos::toDosPath(hostPath, dosPath), 0);
        return dosPath;
    }

    // googletest builds a new fixture for each test, so each has its own directory and record
    // files cannot be mistaken for those of an earlier test.
    platformtest::TempDir tmp_;
    std::filesystem::path opener_;
};

TEST_F(ShellExecuteTest, NotepadHandsTheHostPathToTheOpenerAsOneArgument)
{
    std::string hostPath;
    // The directory name holds spaces, quotes and a command substitution. A shell on the way would
    // split the path or run the command.
    std::string dosPath = makeFile("my $(touch pwned) 'docs'", "readme.txt", hostPath);
    std::filesystem::path record = recordFile("record");

    HINSTANCE result =
        ShellExecute(nullptr, nullptr, "C:\\WINDOWS\\NOTEPAD.EXE", dosPath.c_str(), nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(started(result)) << code(result) << " for " << dosPath;
    ASSERT_TRUE(waitForFile(record));
    // Comparing with a list of one also shows that the path was not split and that nothing was
    // added after it.
    EXPECT_EQ(splitRecord(progmantest::readText(record)), std::vector<std::string>{hostPath});
    // The command would leave its file in the working directory of whatever ran it, so both the
    // temporary directory and the current one are looked at.
    EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ShellExecuteTest, DoesNotWaitForTheOpener)
{
    std::string hostPath;
    std::string dosPath = makeFile("app", "readme.txt", hostPath);
    std::filesystem::path record = recordFile("record", false);

    // The opener waits for the release file, which only this thread makes:
    // ShellExecute returning at all shows that it did not wait.
    ASSERT_TRUE(started(
        ShellExecute(nullptr, "open", "c:\\windows\\notepad.exe", dosPath.c_str(), nullptr, SW_SHOWNORMAL)));
    // This holds however fast the opener started, because it writes nothing until the release file
    // below exists.
    EXPECT_FALSE(std::filesystem::exists(record));
    std::ofstream(record.string() + ".release") << "";
    ASSERT_TRUE(waitForFile(record));
    EXPECT_EQ(splitRecord(progmantest::readText(record)), std::vector<std::string>{hostPath});
}

TEST_F(ShellExecuteTest, OpenerIsFoundAlongPath)
{
    platformtest::ScopedEnv env;
    const char* path = std::getenv("PATH");
    // The string is put together before set() changes the variable, so the pointer from getenv is
    // still good when it is read. The old directories stay in PATH because the recorder calls
    // sleep and mv by name.
    env.set("PATH",
            ((tmp_.path() / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str());
    std::string hostPath;
    std::string dosPath = makeFile("app", "readme.txt", hostPath);
    std::filesystem::path record = tmp_.path() / "record";
    // Done by hand because recordFile would set the opener by its full path, and this test needs
    // the bare name.
    std::ofstream(record.string() + ".release") << "";
    kvw::shell::setOpenerCommand({"kvw-test-opener", record.string()});
    ASSERT_TRUE(started(
        ShellExecute(nullptr, nullptr, "C:\\WINDOWS\\NOTEPAD.EXE", dosPath.c_str(), nullptr, SW_SHOWNORMAL)));
    ASSERT_TRUE(waitForFile(record));
}

struct RefusedCase {
    const char* what;
    const char* operation;
    const char* program;
    const char* parameters;  // "*" stands for the existing file's DOS path
    std::uintptr_t result;
};

// googletest calls this to print a parameter, giving the case's words in place of the struct's raw
// bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.what;
}

class ShellExecuteRefused : public ShellExecuteTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ShellExecuteRefused, StartsNothing)
{
    const RefusedCase& c = GetParam();
    std::string hostPath;
    std::string dosPath = makeFile("app", "readme.txt", hostPath);
    // Already released, so an opener started by mistake would write its record without waiting.
    std::filesystem::path refused = recordFile("refused");
    // "*" becomes the existing file's DOS path and other text is passed unchanged. A null turns
    // into an empty string here, but the call below still passes null for it.
    std::string parameters = c.parameters != nullptr && std::string(c.parameters) == "*" ? dosPath
                             : c.parameters != nullptr                                   ? c.parameters
                                                                                         : "";
    HINSTANCE result =
        ShellExecute(nullptr, c.operation, c.program, c.parameters != nullptr ? parameters.c_str() : nullptr,
                     nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(code(result), c.result) << c.what;

    // A call that does start the opener afterwards; once it has run, a
    // refused call would have run too.
    std::filesystem::path accepted = recordFile("accepted");
    // Also shows that the program may be named without its directory.
    ASSERT_TRUE(started(ShellExecute(nullptr, nullptr, "NOTEPAD.EXE", dosPath.c_str(), nullptr, 1)));
    ASSERT_TRUE(waitForFile(accepted));
    EXPECT_FALSE(std::filesystem::exists(refused)) << c.what;
}

// The test creates C:\APP with readme.txt in it, so C:\APP is there but is a directory,
// C:\APP\NONE.TXT is absent, and Q: is not in the drive table.
INSTANTIATE_TEST_SUITE_P(
    Calls, ShellExecuteRefused,
    ::testing::Values(
        RefusedCase{"another program", nullptr, "C:\\WINDOWS\\WRITE.EXE", "*", SE_ERR_NOASSOC},
        RefusedCase{"another verb", "print", "C:\\WINDOWS\\NOTEPAD.EXE", "*", SE_ERR_NOASSOC},
        RefusedCase{"no program", nullptr, nullptr, "*", SE_ERR_NOASSOC},
        RefusedCase{"missing file", nullptr, "C:\\WINDOWS\\NOTEPAD.EXE", "C:\\APP\\NONE.TXT", SE_ERR_FNF},
        RefusedCase{"a directory", nullptr, "C:\\WINDOWS\\NOTEPAD.EXE", "C:\\APP", SE_ERR_FNF},
        RefusedCase{"no drive", nullptr, "C:\\WINDOWS\\NOTEPAD.EXE", "Q:\\README.TXT", SE_ERR_FNF},
        RefusedCase{"no file", nullptr, "C:\\WINDOWS\\NOTEPAD.EXE", nullptr, SE_ERR_FNF}),
    testnames::ByWhat());

// Covers three ways to fail: a path with no file, a file without execute permission, and a bare
// name that no PATH directory holds. Each must be reported by the call itself, although
// ShellExecute does not wait for an opener that did start.
TEST_F(ShellExecuteTest, NothingHappensWhenTheOpenerCannotBeStarted)
{
    std::string hostPath;
    std::string dosPath = makeFile("app", "readme.txt", hostPath);
    std::filesystem::path notExecutable = tmp_.path() / "bin/plain-file";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    chmod(notExecutable.c_str(), 0644);
    for (std::string opener : {(tmp_.path() / "bin/missing").string(), notExecutable.string(),
                               std::string("kvw-no-such-opener")}) {
        kvw::shell::setOpenerCommand({opener});
        EXPECT_EQ(code(ShellExecute(nullptr, nullptr, "C:\\WINDOWS\\NOTEPAD.EXE", dosPath.c_str(), nullptr,
                                    SW_SHOWNORMAL)),
                  static_cast<std::uintptr_t>(SE_ERR_OPENER))
            << opener;
    }
}

// Shows the order of choice: a command set by setOpenerCommand, then KVW_OPENER, then xdg-open.
// The path comes last as one argument, its space kept.
TEST(OpenerArgv, DefaultsToXdgOpenOrTheEnvironment)
{
    platformtest::ScopedEnv env;
    kvw::shell::setOpenerCommand({});
    env.set("KVW_OPENER", nullptr);
    EXPECT_EQ(kvw::shell::openerArgv("/a b"), (std::vector<std::string>{"xdg-open", "/a b"}));
    env.set("KVW_OPENER", "/usr/local/bin/my-opener");
    EXPECT_EQ(kvw::shell::openerArgv("/a b"), (std::vector<std::string>{"/usr/local/bin/my-opener", "/a b"}));
    // KVW_OPENER is still set at this point, so the result shows that the set command goes before
    // it.
    kvw::shell::setOpenerCommand({"echo", "-n"});
    EXPECT_EQ(kvw::shell::openerArgv("/a b"), (std::vector<std::string>{"echo", "-n", "/a b"}));
    // There is no fixture to do this here; env puts back only the variable.
    kvw::shell::setOpenerCommand({});
}

}  // namespace
