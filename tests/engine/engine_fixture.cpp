/*
 * Gives engine tests a scripted user interface, a temporary drive C: and helpers to start a run
 * and read back what it did. SetUp redirects the settings and state variables, resets the engine
 * and installs the interface. A test then sets options in the shared run request and calls run,
 * which fills in the three typed values and starts the search. The engine calls back into the
 * interface, whose records are checked along with the output list and the files. The kill helper
 * works apart from this, running its body in a forked child.
 */
#include "engine_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dos/dos.h"
#include "engine/state_folder.h"

int RecordingUi::clickedSetup()
{
    ++setupCalls;
    return onSetup ? onSetup() : 1;
}

void RecordingUi::openPane()
{
    ++openPaneCalls;
    engine::setPageSize(paneLines, paneCols);
    engine::setPagePosition(0, 0);
    setOutputScrollRanges();
}

unsigned char RecordingUi::askConfirmation(const ConfirmText& text)
{
    // The text is recorded before onAsk runs and the queue is read after it, so the callback can
    // look at asked.back() and still push the answer for this very dialog.
    asked.push_back(text);
    if (onAsk) onAsk();
    if (answers.empty()) return 'C';
    const unsigned char answer = answers.front();
    answers.pop_front();
    return answer;
}

std::string manyLines(const char* word, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(word) + " " + std::to_string(i) + "\r\n";
    return text;
}

std::string copyBackPointName(const ::testing::TestParamInfo<const char*>& info)
{
    const std::string name = info.param;
    // Test names may not contain a dot, so "overwrite.half" becomes "half". Without a dot, find
    // gives npos, npos + 1 wraps to 0 and the whole name is kept.
    return name.substr(name.find('.') + 1);
}

namespace {
// Lives outside killedAt because the fault handler is a lambda without captures; it is set in the
// child, so the parent's copy stays 0.
int passesLeft = 0;
}

bool killedAt(const char* point, const std::function<void()>& body, int pass)
{
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // With pass 2 the first passing leaves 1 and the second reaches 0 and kills. A pass of 0
        // would count down from -1 and not kill.
        passesLeft = pass;
        dos::atFaultPoint(point, [] {
            if (--passesLeft == 0) raise(SIGKILL);
        });
        body();
        _exit(0);  // the point was never reached
    }
    int status = 0;
    // A failed fork, a normal exit and death by another signal all give false; SIGKILL alone
    // counts.
    return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> outputLines()
{
    std::vector<std::string> lines;
    for (long i = 0; i < engine::outputList().count(); ++i) lines.emplace_back(engine::outputList()[i].buf);
    return lines;
}

void applySetting(const std::string& line)
{
    // The parser takes a writable, null-terminated buffer, so the line is copied first.
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    parseIniLine(text.data());
}

void EngineTest::SetUp()
{
    // The user's own settings never reach a test.
    setenv("XDG_CONFIG_HOME", (root / "XDG").c_str(), 1);
    // The journal of rewrites goes to a state folder of the test's own, beside the drive.
    stateHome = root.string() + ".state";
    std::filesystem::create_directories(stateHome);
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    forgetStateFolder();
    // A failure here leaves SetUp at once, before the reset and the installing of ui; TearDown
    // still runs.
    ASSERT_EQ(dos::chdir("C:\\"), 0);
    resetEngineState();
    setUiPort(&ui);
}

void EngineTest::TearDown()
{
    resetEngineState();
    std::error_code ignored;
    std::filesystem::remove_all(stateHome, ignored);
    forgetStateFolder();
}

std::filesystem::path EngineTest::host(const std::string& relative) const
{
    return drive.host(relative);
}

void EngineTest::writeFile(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::create_directories(host(relative).parent_path());
    drive.write(relative, bytes);
}

std::string EngineTest::readFile(const std::string& relative) const
{
    return drive.read(relative);
}

bool EngineTest::exists(const std::string& relative) const
{
    return drive.exists(relative);
}

void EngineTest::makeDir(const std::string& relative) const
{
    drive.mkdir(relative);
}

bool EngineTest::listed(const std::string& line) const
{
    const std::vector<std::string> lines = outputLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string EngineTest::shown(const std::string& relative) const
{
    return relative.empty() ? root.string() : host(relative).string();
}

std::string EngineTest::onDrive(std::string text) const
{
    // Each search starts again from the front, so the loop ends as long as the root path itself
    // has no "{C}".
    for (std::size_t at; (at = text.find("{C}")) != std::string::npos;) text.replace(at, 3, root.string());
    return text;
}

std::vector<std::string> EngineTest::onDrive(const std::vector<std::string>& lines) const
{
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(onDrive(line));
    return out;
}

void EngineTest::run(const std::string& path, const std::string& search, const std::string& replacement)
{
    // Each value is cut to fit its fixed array. A host path too long for kvwpath goes into
    // params.longpath before the call, which run leaves untouched.
    std::snprintf(engine::runRequest().params.kvwpath, sizeof engine::runRequest().params.kvwpath, "%s",
                  path.c_str());
    std::snprintf(engine::runRequest().params.kvwsearch, sizeof engine::runRequest().params.kvwsearch, "%s",
                  search.c_str());
    std::snprintf(engine::runRequest().params.kvwrep, sizeof engine::runRequest().params.kvwrep, "%s",
                  replacement.c_str());
    searchBegin();
}
