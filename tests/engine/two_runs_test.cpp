// Two runs at once on one tree, as two korvex processes started together:
// the first is held in a child process at a fault point of its copy back,
// its check made and its update lock taken, while the test's own process
// runs the second. Neither may write over what the other has written, and
// neither may take the other's work files for files to search.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine/undo_command.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

int heldSignal = -1;  // the child tells through it that it stands where it stops
int goSignal = -1;    // and waits on it to go on

// A run in a child process of its own, beside the test's: it stops the first
// time it passes the fault point (or calls stopHere()), until it is let go.
class RunBeside {
public:
    RunBeside(const char* point, const std::function<void()>& body)
    {
        int held[2], go[2], out[2];
        if (::pipe(held) != 0 || ::pipe(go) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(held[0]);
            ::close(go[1]);
            ::close(out[0]);
            heldSignal = held[1];
            goSignal = go[0];
            if (point) dos::atFaultPoint(point, stopHere);
            body();
            std::string text;
            for (const std::string& line : outputLines()) text += line + "\n";
            for (std::size_t done = 0; done < text.size();) {
                const ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
                if (n <= 0) ::_exit(4);
                done += static_cast<std::size_t>(n);
            }
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(go[0]);
        ::close(out[1]);
        held_ = held[0];
        go_ = go[1];
        out_ = out[0];
    }

    // In the child: the first call stops it until it is let go.
    static void stopHere()
    {
        if (heldSignal < 0) return;
        char c = 1;
        if (::write(heldSignal, &c, 1) == 1 && ::read(goSignal, &c, 1) < 0) ::_exit(3);
        ::close(heldSignal);
        heldSignal = -1;
    }

    ~RunBeside() { finish(); }
    RunBeside(const RunBeside&) = delete;
    RunBeside& operator=(const RunBeside&) = delete;

    // Waits until the run stands at the point; false when it ended without
    // passing it, or did not get there within a minute.
    bool held()
    {
        pollfd p{held_, POLLIN, 0};
        char c = 0;
        return pid_ > 0 && ::poll(&p, 1, 60000) == 1 && ::read(held_, &c, 1) == 1;
    }

    // Lets the run go on and waits for its end: whether it ended well, and
    // its listing in lines.
    bool finish()
    {
        if (pid_ <= 0) return false;
        ::close(go_);  // the read it waits on returns
        std::string text;
        char block[4096];
        for (ssize_t n; (n = ::read(out_, block, sizeof block)) > 0;)
            text.append(block, static_cast<std::size_t>(n));
        int status = 0;
        const bool ended =
            ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::close(held_);
        ::close(out_);
        pid_ = -1;
        lines.clear();
        for (std::size_t at = 0, lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
            lines.push_back(text.substr(at, lf - at));
        return ended;
    }

    std::vector<std::string> lines;  // its listing, once finished

private:
    pid_t pid_ = -1;
    int held_ = -1, go_ = -1, out_ = -1;
};

bool holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool mentions(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The names of the work files in folder, sorted.
std::vector<std::string> workFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("KORVEXW.", 0) == 0)
            found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

using TwoRuns = EngineTest;

struct SecondRunCase {
    const char* what;
    bool firstGoesOnAtTheQuestion;  // the first run ends while the second asks, before its copy back
    const char* why;                // what the second run says of A.TXT
};

void PrintTo(const SecondRunCase& c, std::ostream* os)
{
    *os << c.what;
}

class SecondRun : public TwoRuns, public ::testing::WithParamInterface<SecondRunCase> {};

// The second run read the file as it was before the first changed it: it must
// leave the file to the first, whether it comes to its copy back while the
// first holds the lock or after the first has let it go.
TEST_P(SecondRun, NeverWritesOverTheFirstRunsEdit)
{
    const SecondRunCase& c = GetParam();
    writeFile("A.TXT", "foo bar\n");
    RunBeside first("overwrite.begin", [this] {
        engine::runRequest().options.y = 1;
        run("A.TXT", "foo", "FOO");
    });
    ASSERT_TRUE(first.held());
    bool firstEnded = false;
    ui.answers.push_back('Y');
    if (c.firstGoesOnAtTheQuestion) ui.onAsk = [&] { firstEnded = first.finish(); };
    run("A.TXT", "bar", "BAR");
    if (!c.firstGoesOnAtTheQuestion) firstEnded = first.finish();
    ASSERT_TRUE(firstEnded);
    EXPECT_EQ(readFile("A.TXT"), "FOO bar\n");
    EXPECT_TRUE(holds(first.lines, "--    1 strings replaced. --"));
    EXPECT_FALSE(mentions(first.lines, "Unable to update"));
    EXPECT_TRUE(listed(onDrive(std::string(" Unable to update {C}/A.TXT: ") + c.why)));
    EXPECT_TRUE(listed("--    0 strings replaced. --"));
    EXPECT_EQ(engine::counters().notupdated, 1);
    EXPECT_EQ(workFilesIn(root), std::vector<std::string>{});  // none left by either run
}

const SecondRunCase secondRunCases[] = {
    {"while the first holds the file", false, "another run is updating it"},
    {"after the first let it go", true, "it was changed by another program"},
};
INSTANTIATE_TEST_SUITE_P(TwoRuns, SecondRun, ::testing::ValuesIn(secondRunCases), testnames::ByWhat());

// An undo writes a file over as a run does, and holds the same lock meanwhile.
TEST_F(TwoRuns, ARunLeavesAFileAnUndoIsRestoring)
{
    writeFile("A.TXT", "foo bar\n");
    engine::runRequest().options.y = 1;
    run("A.TXT", "foo", "FOO");
    ASSERT_EQ(readFile("A.TXT"), "FOO bar\n");
    RunBeside undo("overwrite.begin", [] { undoBegin(0, false); });
    ASSERT_TRUE(undo.held());
    run("A.TXT", "bar", "BAR");
    ASSERT_TRUE(undo.finish());
    EXPECT_TRUE(holds(undo.lines, onDrive(" Restored {C}/A.TXT")));
    EXPECT_EQ(readFile("A.TXT"), "foo bar\n");
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT: another run is updating it")));
}

struct WorkFileCase {
    const char* what;
    const char* replacement;  // "" a listing run
};

void PrintTo(const WorkFileCase& c, std::ostream* os)
{
    *os << c.what;
}

class OtherRunsWorkFiles : public TwoRuns, public ::testing::WithParamInterface<WorkFileCase> {};

// While the first run is held, its work file KORVEXW.000 holds A.TXT's new
// text, FOO. A second run that looks for FOO everywhere must pass it by, as
// if it were not there; a KORVEXW.001 a killed run left (no run holds it) and
// an empty KORVEXW.002 are files like any other.
TEST_P(OtherRunsWorkFiles, AreNeitherCountedNorListedNorRewritten)
{
    writeFile("A.TXT", "foo bar\n");
    writeFile("B.TXT", "FOO\n");
    writeFile("KORVEXW.001", "FOO left by a killed run\n");
    writeFile("KORVEXW.002", "");
    RunBeside first("overwrite.begin", [this] {
        engine::runRequest().options.y = 1;
        run("A.TXT", "foo", "FOO");
    });
    ASSERT_TRUE(first.held());
    ASSERT_EQ(readFile("KORVEXW.000"), "FOO bar\n");
    engine::runRequest().options.y = 1;
    run("*.*", "FOO", GetParam().replacement);
    const std::vector<std::string> lines = outputLines();
    EXPECT_FALSE(mentions(lines, "KORVEXW.000"));
    EXPECT_TRUE(listed(onDrive("**** File {C}/B.TXT ****")));
    EXPECT_TRUE(listed(onDrive("**** File {C}/KORVEXW.001 ****")));
    EXPECT_TRUE(listed("4 file(s) examined."));  // A.TXT, B.TXT and the two left
    EXPECT_EQ(engine::counters().notupdated, 0);
    ASSERT_TRUE(first.finish());
    EXPECT_TRUE(holds(first.lines, "--    1 strings replaced. --"));
    EXPECT_EQ(readFile("A.TXT"), "FOO bar\n");
    EXPECT_EQ(workFilesIn(root), (std::vector<std::string>{"KORVEXW.001", "KORVEXW.002"}));
}

const WorkFileCase workFileCases[] = {
    {"by a listing run", ""},
    {"by a replacing run", "baz"},
};
INSTANTIATE_TEST_SUITE_P(TwoRuns, OtherRunsWorkFiles, ::testing::ValuesIn(workFileCases),
                         testnames::ByWhat());

// A work file kept as its file's only complete copy, when the copy back
// failed, is the run's as long as the run goes on; the user's afterwards.
TEST_F(TwoRuns, AWorkFileKeptAsAFilesOnlyCopyIsPassedByWhileItsRunGoesOn)
{
    writeFile("A.TXT", "foo\n");
    writeFile("B.TXT", "foo\n");
    RunBeside first(nullptr, [this] {
        dos::failWritesAfter(4);  // the work file of A.TXT, then nothing: its copy back fails
        ui.answers.assign({'Y', 'Y'});
        ui.onAsk = [this] {
            if (ui.asked.size() == 2) RunBeside::stopHere();  // A.TXT is done with
        };
        run("*.TXT", "foo", "FOO");
    });
    ASSERT_TRUE(first.held());
    ASSERT_EQ(readFile("KORVEXW.000"), "FOO\n");
    run("*.*", "FOO");
    EXPECT_FALSE(mentions(outputLines(), "KORVEXW.0"));
    ASSERT_TRUE(first.finish());
    ASSERT_TRUE(holds(first.lines, onDrive(" Its full text is kept in {C}/KORVEXW.000")));
    run("*.*", "FOO");
    EXPECT_TRUE(listed(onDrive("**** File {C}/KORVEXW.000 ****")));
}

}  // namespace
