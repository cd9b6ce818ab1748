// The store of kept runs (undo.db): left alone when a file of it is not the
// user's own and private, pruned by its size, holding of a killed run
// exactly what reached the disk before its copies back, and shared by two
// runs at once.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/host_file.h"
#include "engine/rewrite_journal.h"
#include "engine/state_folder.h"
#include "engine/undo_command.h"
#include "engine/undo_runs.h"
#include "engine/undo_store.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned otherUser = 65534;

class UndoStore : public EngineTest {
public:
    using EngineTest::host;
    using EngineTest::readFile;
    using EngineTest::writeFile;

    // A rewriting run over the files of pattern; answers for its questions, none: change all.
    void rewrite(const std::string& pattern, const std::string& search, const std::string& replacement,
                 const std::string& answers = "")
    {
        engine::runRequest().options.y = answers.empty() ? 1 : 0;
        engine::runRequest().options.deleting = replacement.empty() ? 1 : 0;
        ui.answers.assign(answers.begin(), answers.end());
        run(pattern, search, replacement);
    }
    std::string shown(const std::string& name) const { return host(name).string(); }
    std::vector<UndoRunRecord> runs() { return keptUndoRuns(); }
    std::string state() const { return stateFolder().path; }
    std::size_t timesListed(const std::string& line) const
    {
        const std::vector<std::string> lines = outputLines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

protected:
    void TearDown() override
    {
        undo_store::setSizeLimit(2LL << 30);
        EngineTest::TearDown();
    }
};

// The user's bytes a planted link leads to, outside the state folder.
constexpr char usersBytes[] = "a file of the user's, not a database\n";

struct Planting {
    const char* what;
    bool needsRoot;  // only root can give a file to another user
    // Puts it in the state folder (made, private); the path the run is to name as ignored.
    std::function<std::string(UndoStore&, const std::string& state)> plant;
};

void PrintTo(const Planting& p, std::ostream* os)
{
    *os << p.what;
}

std::string linkedElsewhere(UndoStore& t, const std::string& state, const char* name)
{
    t.writeFile("ELSEWHERE.DAT", usersBytes);
    fs::create_symlink(t.host("ELSEWHERE.DAT"), state + "/" + name);
    return state + "/" + name;
}

std::string plainFile(const std::string& state, const char* name, unsigned mode)
{
    const std::string path = state + "/" + name;
    std::ofstream(path, std::ios::binary).flush();
    ::chmod(path.c_str(), mode);
    return path;
}

class NotPrivateStore : public UndoStore, public ::testing::WithParamInterface<Planting> {};

// A file of the store another user could have made, read or written steers
// nothing: the run goes on without a record and says why, the store is named
// once and left as it is, and no run is listed from it.
TEST_P(NotPrivateStore, IsLeftAloneAndNamedOnce)
{
    const Planting& p = GetParam();
    if (p.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(dos::makePrivateFolder(state()), 0);
    const std::string planted = p.plant(*this, state());
    struct stat before {};
    ASSERT_EQ(::lstat(planted.c_str(), &before), 0);
    writeFile("A.TXT", "cat\n");

    rewrite("C:\\A.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\n");  // the file is as safe without the record
    const std::vector<std::string> lines = outputLines();
    EXPECT_EQ(timesListed(" Ignored " + planted + ": it is not private to you"), 1u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind(" The record of this run could not be written (", 0) == 0;
    }));
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(undoBegin(0, false), undoNothing);
    EXPECT_EQ(readFile("A.TXT"), "dog\n");

    struct stat after {};
    ASSERT_EQ(::lstat(planted.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    if (S_ISLNK(after.st_mode)) {
        EXPECT_EQ(readFile("ELSEWHERE.DAT"), usersBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plantings, NotPrivateStore,
    ::testing::Values(
        Planting{"the database a link to a file elsewhere", false,
                 [](UndoStore& test, const std::string& s) { return linkedElsewhere(test, s, "undo.db"); }},
        Planting{
            "its WAL a link to a file elsewhere", false,
            [](UndoStore& test, const std::string& s) { return linkedElsewhere(test, s, "undo.db-wal"); }},
        Planting{
            "its shared memory a link to a file elsewhere", false,
            [](UndoStore& test, const std::string& s) { return linkedElsewhere(test, s, "undo.db-shm"); }},
        Planting{"the lock file a link to a file elsewhere", false,
                 [](UndoStore& test, const std::string& s) { return linkedElsewhere(test, s, "undo.lock"); }},
        Planting{"the database readable by others", false,
                 [](UndoStore&, const std::string& s) { return plainFile(s, "undo.db", 0644); }},
        Planting{"its WAL writable by others", false,
                 [](UndoStore&, const std::string& s) { return plainFile(s, "undo.db-wal", 0622); }},
        Planting{"the database another user's", true,
                 [](UndoStore&, const std::string& s) {
                     const std::string path = plainFile(s, "undo.db", 0600);
                     EXPECT_EQ(::lchown(path.c_str(), otherUser, otherUser), 0);
                     return path;
                 }}),
    testnames::ByWhat());

struct SizeCase {
    const char* what;
    long long limit;        // of the store's changes, in bytes
    std::vector<int> kept;  // the runs kept, by the number each replaced, newest first
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.what;
}

class PruneBySize : public UndoStore, public ::testing::WithParamInterface<SizeCase> {};

// Each run changes one record of 60 bytes (120 bytes of changes, old and
// new): the newest runs are kept while their changes stay within the limit,
// and the newest always.
TEST_P(PruneBySize, KeepsTheNewestRunsWithinTheLimit)
{
    applySetting("UNDORUNS=10");
    undo_store::setSizeLimit(GetParam().limit);
    const std::string padding(56, 'x');
    writeFile("A.TXT", "v0 " + padding + "\n");
    for (int i = 0; i < 4; ++i) rewrite("C:\\A.TXT", 'v' + std::to_string(i), 'v' + std::to_string(i + 1));
    std::vector<int> kept;
    for (const UndoRunRecord& run : runs()) kept.push_back(std::stoi(run.info.search.substr(1)));
    EXPECT_EQ(kept, GetParam().kept);
    EXPECT_EQ(undo_store::storedRuns().size(), GetParam().kept.size());  // the others are gone, not hidden
    // What is kept is taken back in turn.
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), 'v' + std::to_string(GetParam().kept.back()) + " " + padding + "\n");
}

INSTANTIATE_TEST_SUITE_P(Limits, PruneBySize,
                         ::testing::Values(SizeCase{"room for all", 1 << 20, {3, 2, 1, 0}},
                                           SizeCase{"room for two", 300, {3, 2}},
                                           SizeCase{"room for none but the newest", 10, {3}}),
                         testnames::ByWhat());

// Runs body in a child process killed as its ask-th question is asked; true
// when it was killed there.
bool killedAtQuestion(RecordingUi& ui, int ask, const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        static int asked = 0;
        static int killAt = 0;
        killAt = ask;
        ui.onAsk = [] {
            if (++asked == killAt) ::raise(SIGKILL);
        };
        body();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct KilledRun {
    const char* what;
    const char* answers;  // "": a run that does not ask
    int question;         // killed as this question is asked (0: at the point below)
    const char* point;    // killed as it passes this fault point
    long filesKept;       // the files the kept run holds, once the next start has been
};

void PrintTo(const KilledRun& k, std::ostream* os)
{
    *os << k.what;
}

class UndoOfAKilledRun : public UndoStore, public ::testing::WithParamInterface<KilledRun> {};

// A run killed between its files keeps exactly the files whose record was on
// the disk before their copy back; the next start finishes what was begun,
// and the undo takes back every file the run changed, nothing else.
TEST_P(UndoOfAKilledRun, KeepsWhatReachedTheDiskAndNoHalfFile)
{
    const KilledRun& k = GetParam();
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\ncat\n");
    const auto body = [this, &k] { rewrite("C:\\*.TXT", "cat", "dog", k.answers); };
    ASSERT_TRUE(k.question > 0 ? killedAtQuestion(ui, k.question, body) : killedAt(k.point, body))
        << "the run was not killed there";
    ASSERT_EQ(recoverInterruptedUpdates(), 0);

    const std::vector<UndoRunRecord> kept = runs();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].busy);  // a killed run holds no lock
    EXPECT_FALSE(kept[0].ended);
    EXPECT_EQ(kept[0].filesChanged(), k.filesKept);
    EXPECT_EQ(undo_store::storedRuns().size(), 1u);

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_EQ(readFile("B.TXT"), "cat\ncat\n");
    EXPECT_EQ(undoableFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Points, UndoOfAKilledRun,
    ::testing::Values(KilledRun{"at its second file's question", "Y", 2, nullptr, 1},
                      KilledRun{"at its batch's barrier, before any copy back", "", 0, "barrier.done", 2},
                      KilledRun{"halfway through its copy back", "", 0, "overwrite.half", 2}),
    testnames::ByWhat());

// A long record's texts (here of 450 bytes) are kept packed where that is
// smaller, and give back the exact bytes; a short one is kept as it is.
TEST_F(UndoStore, LongRecordsAreKeptPackedAndTakenBackExactly)
{
    std::string longRecord;
    for (int i = 0; i < 18; ++i) longRecord += "the cat sat on the mat " + std::to_string(i % 7) + " ";
    const std::string original = longRecord + "\r\nshort cat\n";
    writeFile("A.TXT", original);
    rewrite("C:\\A.TXT", "cat", "dog");
    ASSERT_NE(readFile("A.TXT"), original);
    const std::vector<UndoRunRecord> kept = runs();
    ASSERT_EQ(kept.size(), 1u);
    // Unpacked, the two changes keep the long record twice and the short one twice.
    EXPECT_LT(undo_store::runBytes(kept[0].sequence), static_cast<long long>(longRecord.size()) / 2);
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), original);
}

// Two runs at once, in two processes, each writing its own record into the
// one store while the other does: both are kept whole, each is taken back.
TEST_F(UndoStore, TwoRunsAtOnceAreBothKeptAndTakenBack)
{
    constexpr int filesEach = 40;
    const auto name = [](char run, int i) { return std::string(1, run) + std::to_string(i) + ".TXT"; };
    for (int i = 0; i < filesEach; ++i) {
        writeFile(name('A', i), "cat " + std::to_string(i) + "\n");
        writeFile(name('B', i), "cat " + std::to_string(i) + "\n");
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rewrite("C:\\B*.TXT", "cat", "cow");
        ::_exit(runs().empty() ? 1 : 0);
    }
    rewrite("C:\\A*.TXT", "cat", "dog");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run beside ended with status " << status;
    for (int i = 0; i < filesEach; ++i) {
        ASSERT_EQ(readFile(name('A', i)), "dog " + std::to_string(i) + "\n");
        ASSERT_EQ(readFile(name('B', i)), "cow " + std::to_string(i) + "\n");
    }

    const std::vector<UndoRunRecord> kept = runs();
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::string> replacements;
    for (const UndoRunRecord& run : kept) {
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.filesChanged(), filesEach);
        EXPECT_EQ(run.replaced(), filesEach);
        replacements.push_back(run.info.replacement);
    }
    std::sort(replacements.begin(), replacements.end());
    EXPECT_EQ(replacements, (std::vector<std::string>{"cow", "dog"}));

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    for (int i = 0; i < filesEach; ++i) {
        EXPECT_EQ(readFile(name('A', i)), "cat " + std::to_string(i) + "\n");
        EXPECT_EQ(readFile(name('B', i)), "cat " + std::to_string(i) + "\n");
    }
}

// A run going on in another process holds its lock: it is listed as going
// on, neither taken back nor pruned nor counted, until it ends.
TEST_F(UndoStore, ARunGoingOnInAnotherProcessIsNeitherTakenBackNorPruned)
{
    applySetting("UNDORUNS=1");
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(held[0]);
        ::close(go[1]);
        // Asked about B after A is done: it waits there for the test.
        ui.onAsk = [&held, &go] {
            static int asked = 0;
            if (++asked != 2) return;
            char c = 1;
            if (::write(held[1], &c, 1) != 1 || ::read(go[0], &c, 1) < 0) ::_exit(3);
        };
        rewrite("C:\\*.TXT", "cat", "dog", "YN");
        ::_exit(0);
    }
    ::close(held[1]);
    ::close(go[0]);
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1) << "the run beside did not get to its second question";
    ASSERT_EQ(readFile("A.TXT"), "dog\n");
    std::vector<UndoRunRecord> kept = runs();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].busy);
    EXPECT_EQ(undoBegin(0, false), undoNothing);
    // A run of this process ends meanwhile, and prunes: the one going on stays.
    rewrite("C:\\B.TXT", "cat", "cow");
    EXPECT_EQ(runs().size(), 2u);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Its end prunes to the one newest run, this process's.
    kept = runs();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].busy);
    EXPECT_EQ(kept[0].info.replacement, "cow");
}

}  // namespace
