// The state folders and what is read back from them steer what the next
// start writes: a journal left where another user could have put it, or one
// that is not private, is never obeyed; a journal of ours may only finish or
// remove what a run of ours could have left. And when the usual folder cannot
// be had, the folder used in its place is the user's own as well.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dos/host_file.h"
#include "engine/journal_lines.h"
#include "engine/rewrite_journal.h"
#include "engine/state_folder.h"
#include "engine_fixture.h"
#include "planted_journal.h"
#include "test_names.h"

namespace {

namespace fs = std::filesystem;

// Plants journals and folders with various owners, permissions and contents, starts the recovery,
// and checks which files change and what the output says. The base fixture points the temporary
// and runtime folders into the test's own state home through environment variables, and a second
// fixture adds journal lines that would harm A.TXT and B.TXT if obeyed. Three table-driven suites
// build on them: places that are not private, lines refused in a private journal, and the folders
// used when the usual one cannot be made. The order is environment, planting, recovery, then a
// run, because what the recovery has to say appears in the output of the next run.
constexpr unsigned otherUser = 65534;

// The test's own state folders: the usual one, and those used in its place.
class StateFolderTest : public EngineTest {
protected:
    // Leaves every test with a private usual folder, an empty temporary folder and no runtime
    // folder, which the single cases then change.
    void SetUp() override
    {
        EngineTest::SetUp();
        // Only variables that are set get saved; TearDown leaves the others unset.
        for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"})
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        temporary = stateHome + "/tmp";
        fs::create_directories(temporary);
        // Everybody may create entries here, but the sticky bit keeps users from removing or
        // renaming those of others, as is common for a shared temporary folder.
        fs::permissions(temporary, fs::perms::all | fs::perms::sticky_bit);
        setenv("TMPDIR", temporary.c_str(), 1);
        // Without this the runtime folder of the real login could be taken into account.
        unsetenv("XDG_RUNTIME_DIR");
        // Comes after the changes to the environment, so that the next choice of a folder is made
        // from the new values.
        forgetStateFolder();
        state = stateHome + "/korvex";
        ASSERT_EQ(dos::makePrivateFolder(state), 0);
    }
    // Both variables are unset before the saved ones are put back, so one that was absent before
    // the test is absent again, even if the test set it.
    void TearDown() override
    {
        unsetenv("TMPDIR");
        unsetenv("XDG_RUNTIME_DIR");
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
        EngineTest::TearDown();
    }

    // The effective user id keeps the names of different users apart in the shared folder: for
    // user 1000 it ends in korvex-1000.
    std::string ownTemporaryFolder() const { return temporary + "/korvex-" + std::to_string(::geteuid()); }
    // Compares whole lines, so the leading space and the full wording have to agree.
    std::size_t timesListed(const std::string& line) const
    {
        const std::vector<std::string> lines = outputLines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    std::string ignored(const std::string& path) const
    {
        return " Ignored " + path + ": it is not private to you";
    }

    std::string state;      // the usual state folder
    std::string temporary;  // the temporary folder ($TMPDIR)
    // Name and value of each variable that was set before the test.
    std::vector<std::pair<std::string, std::string>> saved;
};

// A journal that would have the next start write a text somebody chose over
// A.TXT, and remove B.TXT: what a journal planted by another user would say.
class PlantedJournal : public StateFolderTest {
public:
    using EngineTest::host;
    using EngineTest::writeFile;

protected:
    // The files are written before the lines are built, because the identity in the second line is
    // taken from B.TXT as it is on disk. The chosen text lies in the state home, outside the
    // drive. Obeying the first line would change A.TXT, and obeying the second would remove B.TXT.
    std::vector<std::string> hostileLines()
    {
        writeFile("A.TXT", "the user's own text\n");
        writeFile("B.TXT", "another of the user's files\n");
        const std::string chosen = stateHome + "/chosen.txt";
        std::ofstream(chosen) << "a text somebody else chose\n";
        return {journal_lines::copyBackLine(planted::copyBack(host("A.TXT"), chosen)),
                journal_lines::workFileLine(host("B.TXT"), planted::idOf(host("B.TXT")))};
    }
    // The texts must stay the same as those hostileLines writes.
    void expectFilesUntouched() const
    {
        EXPECT_EQ(readFile("A.TXT"), "the user's own text\n");
        EXPECT_EQ(readFile("B.TXT"), "another of the user's files\n");
    }
};

// The test's folders a planting may use.
struct Places {
    // The table's functions are not members of the fixture, so they get its paths through this.
    std::string state, stateHome, temporary;
};

// The tests of refused lines spell out the same file name; a change here has to be made there too.
std::string journalIn(const std::string& folder)
{
    return folder + "/rewrite-4242-1.journal";
}

// One way to make a journal's place not private. What plant returns depends on what is wrong: the
// folder when the folder itself is refused, the journal when only the file is.
struct Planting {
    const char* what;
    bool needsRoot;  // only root can give a folder or a file to another user
    // Puts the journal of these lines in its place; the path the start is to name as ignored.
    std::function<std::string(const Places&, const std::vector<std::string>&)> plant;
};

// GoogleTest finds this by argument-dependent lookup and prints the row by its description instead
// of dumping its bytes.
void PrintTo(const Planting& p, std::ostream* os)
{
    *os << p.what;
}

class NotPrivate : public PlantedJournal, public ::testing::WithParamInterface<Planting> {};

// Uses lchown, so a link would itself change hands and not its target. Only root can do this. A
// failed ASSERT leaves just this helper, and the calling function goes on.
void giveAway(const std::string& path)
{
    ASSERT_EQ(::lchown(path.c_str(), otherUser, otherUser), 0) << path;
}

// Whatever the journal says, the start leaves it and the files alone, and
// names it (or its folder) once.
TEST_P(NotPrivate, AJournalThereIsLeftAloneAndNamedOnce)
{
    const Planting& p = GetParam();
    // Skips before anything is planted.
    if (p.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    // The call to hostileLines also creates A.TXT and B.TXT, which the later checks read.
    const std::string named = p.plant(Places{state, stateHome, temporary}, hostileLines());
    const std::string line = ignored(named);

    // An ignored journal does not count as an update that failed, so the result is 0, unlike the 1
    // for a refused line in a private journal.
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    expectFilesUntouched();
    run("A.TXT", "text");  // the user's plain search, the first after the start
    // The notice comes before any output of the search itself.
    EXPECT_EQ(outputLines().front(), line);
    EXPECT_EQ(timesListed(line), 1u);
    // Asks about the entry itself without following links, as some rows plant a link.
    EXPECT_TRUE(fs::exists(fs::symlink_status(named)));  // left where it is

    // The journal is still in place, yet the second recovery must not name it again. The count of
    // 0 below is for the second run's output alone.
    recoverInterruptedUpdates();  // a second start in the same process
    run("A.TXT", "text");
    EXPECT_EQ(timesListed(line), 0u);
    expectFilesUntouched();
}

// Each row plants lines that could be acted on, then spoils the place or the file in one respect,
// so a refusal can be traced to that respect.
INSTANTIATE_TEST_SUITE_P(
    Places, NotPrivate,
    ::testing::Values(Planting{"a state folder others may enter", false,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   planted::writeJournal(journalIn(fixture.state), lines);
                                   // Mode 0755: others may list and enter the folder but not write
                                   // to it, and that is already enough for it to be ignored.
                                   fs::permissions(fixture.state,
                                                   fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read |
                                                       fs::perms::others_exec);
                                   return fixture.state;
                               }},
                      Planting{"a state folder of another user", true,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   planted::writeJournal(journalIn(fixture.state), lines);
                                   giveAway(journalIn(fixture.state));
                                   // Folder and journal both end up with the other user, and the
                                   // folder is what gets named.
                                   giveAway(fixture.state);
                                   return fixture.state;
                               }},
                      Planting{"a state folder that is a link to a private folder", false,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   const std::string real = fixture.stateHome + "/elsewhere";
                                   // The real folder keeps its private mode and holds the journal.
                                   // Only the link standing at the usual path is the reason to
                                   // refuse, so the link's path is returned.
                                   fs::rename(fixture.state, real);
                                   fs::create_directory_symlink(real, fixture.state);
                                   planted::writeJournal(journalIn(real), lines);
                                   return fixture.state;
                               }},
                      Planting{"a journal others may write", false,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   // Mode 0602 gives others the write bit alone; the folder around
                                   // the journal stays private.
                                   planted::writeJournal(journalIn(fixture.state), lines, 0602);
                                   return journalIn(fixture.state);
                               }},
                      Planting{"a journal the group may write", false,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   // Mode 0620 does the same for the group, so a check of the bits
                                   // for others would not be enough.
                                   planted::writeJournal(journalIn(fixture.state), lines, 0620);
                                   return journalIn(fixture.state);
                               }},
                      Planting{"a journal of another user", true,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   planted::writeJournal(journalIn(fixture.state), lines);
                                   // The folder still belongs to the user here, so the file's own
                                   // owner has to be looked at.
                                   giveAway(journalIn(fixture.state));
                                   return journalIn(fixture.state);
                               }},
                      Planting{"a journal that is a link to a private file", false,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   const std::string real = fixture.stateHome + "/elsewhere.journal";
                                   planted::writeJournal(real, lines);
                                   // The target is a file of the user's own outside the state
                                   // folder; the link in the journal's place is what is refused
                                   // and named.
                                   fs::create_symlink(real, journalIn(fixture.state));
                                   return journalIn(fixture.state);
                               }},
                      Planting{"the temporary folder, made first by another user", true,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   // Builds the same name as ownTemporaryFolder, which a function
                                   // outside the fixture cannot call.
                                   const std::string folder =
                                       fixture.temporary + "/korvex-" + std::to_string(::geteuid());
                                   fs::create_directory(folder);
                                   fs::permissions(folder, fs::perms::all);
                                   planted::writeJournal(journalIn(folder), lines);
                                   giveAway(journalIn(folder));
                                   giveAway(folder);
                                   return folder;
                               }},
                      Planting{"a runtime folder others may enter", false,
                               [](const Places& fixture, const std::vector<std::string>& lines) {
                                   const std::string runtime = fixture.stateHome + "/run";
                                   // Only the inner korvex folder is set to owner-only. The
                                   // runtime folder around it keeps the mode the umask gives it,
                                   // and it is the one returned as the path to be named.
                                   fs::create_directories(runtime + "/korvex");
                                   fs::permissions(runtime + "/korvex", fs::perms::owner_all);
                                   planted::writeJournal(journalIn(runtime + "/korvex"), lines);
                                   // TearDown unsets the variable again.
                                   setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
                                   return runtime;
                               }}),
    testnames::ByWhat());

// A login's runtime folder others may enter is no place of ours: while the
// usual folder serves and nothing of ours is there, it is not worth a word.
TEST_F(StateFolderTest, ARuntimeFolderThatIsNotPrivateIsNamedOnlyWhenItMatters)
{
    const std::string runtime = stateHome + "/run";
    fs::create_directory(runtime);
    // Mode 0705, so others may enter. In the last row of the table above such a folder was named
    // because a korvex folder with a journal lay in it; here it is empty.
    fs::permissions(runtime, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    writeFile("A.TXT", "cat\n");
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    engine::runRequest().options.y = 1;
    // A rewrite needs a place for its journal, so this run has to settle on a state folder.
    run("A.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    // The usual folder is chosen although a runtime folder is on offer.
    EXPECT_EQ(stateFolder().path, state);
    EXPECT_FALSE(listed(ignored(runtime)));
}

// A journal of ours, in a private folder, may still name what no run of ours
// leaves: such a line is refused and named, the recovery counts as not
// completed, and the journal is kept in failed/ for the user to look at.
struct JournalLine {
    const char* what;
    // The journal's lines, about the files of the drive the case makes.
    std::function<std::vector<std::string>(PlantedJournal&)> lines;
    // The test itself fills in {STATE} with the state folder. A text here also means that the
    // recovery returns 1 and keeps the journal; an empty one means 0 and no failed folder.
    std::string said;  // the line the start lists ({C}: the drive's folder), "" for none
};

void PrintTo(const JournalLine& j, std::ostream* os)
{
    *os << j.what;
}

class RefusedJournalLine : public PlantedJournal, public ::testing::WithParamInterface<JournalLine> {};

TEST_P(RefusedJournalLine, IsNamedAndTheFilesStayAsTheyAre)
{
    const JournalLine& j = GetParam();
    writeFile("A.TXT", "the user's own text\n");
    writeFile("B.TXT", "another of the user's files\n");
    writeFile("KORVEXW.000", "the user's own work file\n");
    // Built only after the three files above exist, since several rows record the identity of one
    // of them or refer to it in a copy back.
    const std::vector<std::string> lines = j.lines(*this);
    const std::string journal = state + "/rewrite-4242-1.journal";
    planted::writeJournal(journal, lines);
    // Taken after the row has made its own files, so work files it added, such as
    // OTHER/KORVEXW.000, must survive the recovery as well.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.emplace_back(entry.path(), readFile(entry.path().lexically_relative(root)));

    EXPECT_EQ(recoverInterruptedUpdates(), j.said.empty() ? 0 : 1);
    // Existence is checked separately, so that a removed file shows up as such and not just as
    // different bytes.
    for (const auto& [path, bytes] : files) {
        EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(readFile(fs::path(path).lexically_relative(root)), bytes) << path;
    }
    // A plain search whose only purpose is to bring out what the recovery had to say.
    run("A.TXT", "nothing");
    // The journal leaves the state folder in both outcomes: dealt with when nothing was refused,
    // otherwise moved to failed.
    EXPECT_FALSE(fs::exists(journal));
    if (j.said.empty()) {
        EXPECT_FALSE(fs::exists(state + "/failed"));
        EXPECT_FALSE(listed(" The journal of the interrupted run is kept in " + state +
                            "/failed/rewrite-4242-1.journal"));
        return;
    }
    std::string said = onDrive(j.said);
    // 7 is the length of "{STATE}".
    if (const std::size_t at = said.find("{STATE}"); at != std::string::npos) said.replace(at, 7, state);
    // The reason comes first and the place of the kept journal second. With at(), output that is
    // too short fails the test by an exception instead of reading past the end.
    EXPECT_EQ(outputLines().at(0), said);
    EXPECT_EQ(outputLines().at(1),
              " The journal of the interrupted run is kept in " + state + "/failed/rewrite-4242-1.journal");
    // Read as bytes and compared with the planted lines joined together: the kept journal must be
    // unaltered.
    std::ifstream kept(state + "/failed/rewrite-4242-1.journal", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
    std::string written;
    for (const std::string& line : lines) written += line;
    EXPECT_EQ(text, written);
}

// In each row one condition for obeying a line is broken. The first three concern the source of a
// copy back, the next two the name of a file to be removed, and one an unknown kind of line. The
// last two have a fitting name but describe another file, which is passed over in silence.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedJournalLine,
    ::testing::Values(
        JournalLine{"a copy back from a work file of another folder",
                    [](PlantedJournal& fixture) {
                        // The name is that of a work file, but it lies in a different folder from
                        // A.TXT, the file to be overwritten.
                        fixture.writeFile("OTHER/KORVEXW.000", "a text from another folder\n");
                        return std::vector{journal_lines::copyBackLine(
                            planted::copyBack(fixture.host("A.TXT"), fixture.host("OTHER/KORVEXW.000")))};
                    },
                    " The interrupted update of {C}/A.TXT was not completed: {C}/OTHER/KORVEXW.000 is not a "
                    "work file of ours"},
        JournalLine{"a copy back from a file not named as a work file",
                    [](PlantedJournal& fixture) {
                        // Here the folder is right and the name is not.
                        fixture.writeFile("CHOSEN.TXT", "a text somebody chose\n");
                        return std::vector{journal_lines::copyBackLine(
                            planted::copyBack(fixture.host("A.TXT"), fixture.host("CHOSEN.TXT")))};
                    },
                    " The interrupted update of {C}/A.TXT was not completed: {C}/CHOSEN.TXT is not a work "
                    "file of ours"},
        JournalLine{"a copy back from a work file others may write",
                    [](PlantedJournal& fixture) {
                        fixture.writeFile("KORVEXW.001", "a text somebody chose\n");
                        // Name and folder both fit; the added write permission for others is the
                        // only thing wrong.
                        fs::permissions(fixture.host("KORVEXW.001"), fs::perms::others_write,
                                        fs::perm_options::add);
                        return std::vector{journal_lines::copyBackLine(
                            planted::copyBack(fixture.host("A.TXT"), fixture.host("KORVEXW.001")))};
                    },
                    " The interrupted update of {C}/A.TXT was not completed: {C}/KORVEXW.001 is not a work "
                    "file of ours"},
        JournalLine{"removing a file that is no work file",
                    [](PlantedJournal& fixture) {
                        // The identity is really that of B.TXT, so only the name can lead to the
                        // refusal.
                        return std::vector{journal_lines::workFileLine(fixture.host("B.TXT"),
                                                                       planted::idOf(fixture.host("B.TXT")))};
                    },
                    " Not removed {C}/B.TXT: it is not a work file"},
        JournalLine{"removing a file named before it was made, that is no work file",
                    [](PlantedJournal& fixture) {
                        // This kind of line carries a time instead of an identity. With 0 the file
                        // counts as made after the line was written, which again leaves the name
                        // as the reason.
                        return std::vector{journal_lines::newWorkFileLine(fixture.host("B.TXT"), 0)};
                    },
                    " Not removed {C}/B.TXT: it is not a work file"},
        JournalLine{"a line no run of ours writes",
                    [](PlantedJournal& fixture) {
                        // Its check is right: it was not cut by a crash.
                        const std::string body = "R " + fixture.host("B.TXT").string();
                        // Room for eight hex digits and the closing null.
                        char check[12];
                        std::snprintf(check, sizeof check, "%08x", fnv1a32(body.data(), body.size()));
                        // The check covers the body only, without the space before it or the line
                        // feed after it.
                        return std::vector{body + " " + check + "\n"};
                    },
                    " Refused line 1 of the journal " + std::string("{STATE}") +
                        "/rewrite-4242-1.journal: no run of ours writes such a line"},
        // A work file's name, but not the file the run made: left alone without a word.
        JournalLine{"removing a work file of another identity",
                    [](PlantedJournal& fixture) {
                        // Pairs the name of KORVEXW.000 with the identity of B.TXT, so the two
                        // cannot agree and the user's file stays.
                        return std::vector{journal_lines::workFileLine(fixture.host("KORVEXW.000"),
                                                                       planted::idOf(fixture.host("B.TXT")))};
                    },
                    ""},
        JournalLine{"removing a work file named before it was made, when it was there before",
                    [](PlantedJournal& fixture) {
                        fixture.writeFile("KORVEXW.002", "");
                        timespec now{};
                        ::clock_gettime(CLOCK_REALTIME, &now);
                        // In nanoseconds, rounded up past the present moment: at 100.9 seconds it
                        // gives 101 seconds. The file was written before the clock was read, so it
                        // is older than the line claims.
                        const long long later = (now.tv_sec + 1) * 1000000000LL;
                        return std::vector{
                            journal_lines::newWorkFileLine(fixture.host("KORVEXW.002"), later)};
                    },
                    ""}),
    testnames::ByWhat());

struct TemporaryFolder {
    const char* what;
    bool needsRoot;
    std::function<void(const std::string& folder)> before;  // what is there before the start
    // Whether the folder is taken and the rewrite done; if not, A.TXT must stay as it was.
    bool used;
};

void PrintTo(const TemporaryFolder& t, std::ostream* os)
{
    *os << t.what;
}

// Takes away the usual folder for every test on it, so that the choice falls to a runtime or
// temporary folder.
class InPlaceOfTheUsualFolder : public StateFolderTest,
                                public ::testing::WithParamInterface<TemporaryFolder> {
protected:
    void SetUp() override
    {
        StateFolderTest::SetUp();
        // Under a file: the usual folder cannot be made.
        std::ofstream(stateHome + "/file") << "no folder";
        // A path that leads through a regular file cannot be created by anyone, root included,
        // whereas permission bits would not stop root.
        setenv("XDG_STATE_HOME", (stateHome + "/file/state").c_str(), 1);
        // Kept for the messages, which name the folder that could not be written.
        usual = stateHome + "/file/state/korvex";
        // Needed again, as the variable has changed since the base fixture did this.
        forgetStateFolder();
        writeFile("A.TXT", "cat\n");
        engine::runRequest().options.y = 1;
    }
    std::string usual;
};

// A plain test on a fixture with parameters: neither it nor SetUp may call GetParam, as there is
// no parameter here.
TEST_F(InPlaceOfTheUsualFolder, TheLoginsRuntimeFolderIsUsed)
{
    const std::string runtime = stateHome + "/run";
    fs::create_directory(runtime);
    // Owner only, since a runtime folder that others may enter would not be accepted.
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    forgetStateFolder();
    EXPECT_EQ(stateFolder().path, runtime + "/korvex");
    // The korvex folder was not made by the test; it must have come into being private when the
    // state folder was asked for.
    EXPECT_EQ(dos::privateFolderState(runtime + "/korvex"), dos::FolderState::privateFolder);
    run("A.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    // The notice says how long the folder lasts: to the end of the login session here, to a
    // restart for the temporary folder below.
    EXPECT_TRUE(listed(" The journal of updates is kept in " + runtime + "/korvex (" + usual +
                       " cannot be written): it does not outlast the login session"));
}

// A temporary folder is a place another user may have taken first: it is used
// only when it is the user's own, and then nothing is rewritten rather than
// rewritten without a journal.
TEST_P(InPlaceOfTheUsualFolder, TheTemporaryFolderIsUsedOnlyWhenItIsTheUsersOwn)
{
    const TemporaryFolder& t = GetParam();
    if (t.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const std::string folder = ownTemporaryFolder();
    // Has to come before the recovery, which already looks at the folder and may find cause to
    // name it.
    t.before(folder);
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    run("A.TXT", "cat", "dog");
    if (t.used) {
        EXPECT_EQ(stateFolder().path, folder);
        EXPECT_EQ(readFile("A.TXT"), "dog\n");
        EXPECT_TRUE(listed(" The journal of updates is kept in " + folder + " (" + usual +
                           " cannot be written): it does not outlast a restart of the machine"));
        return;
    }
    // An empty path stands for no usable folder.
    EXPECT_EQ(stateFolder().path, "");
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_EQ(outputLines().front(), ignored(folder));
    // The message gives the usual folder as the cause, while the refused temporary folder has its
    // own line at the front of the output.
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT: its recovery record could not be written (" +
                               usual + " cannot be written)")));
    // The file left alone is counted, so the run does not pass for a complete one.
    EXPECT_EQ(engine::counters().notupdated, 1);
}

// The rows separate the two conditions: a folder of the user's own is still refused when others
// have access, and an owner-only folder is refused when it belongs to somebody else.
INSTANTIATE_TEST_SUITE_P(Folders, InPlaceOfTheUsualFolder,
                         ::testing::Values(TemporaryFolder{"none there before", false,
                                                           [](const std::string&) {}, true},
                                           TemporaryFolder{"the user's own, made before", false,
                                                           [](const std::string& folder) {
                                                               fs::create_directory(folder);
                                                               // Set explicitly, because the mode of a new folder
                                                               // otherwise depends on the umask.
                                                               fs::permissions(folder, fs::perms::owner_all);
                                                           },
                                                           true},
                                           TemporaryFolder{"made before with room for others", false,
                                                           [](const std::string& folder) {
                                                               fs::create_directory(folder);
                                                               fs::permissions(folder, fs::perms::all);
                                                           },
                                                           false},
                                           TemporaryFolder{"made first by another user", true,
                                                           [](const std::string& folder) {
                                                               fs::create_directory(folder);
                                                               fs::permissions(folder, fs::perms::owner_all);
                                                               // Comes last, after the mode is already owner-only,
                                                               // so that ownership alone decides this row.
                                                               giveAway(folder);
                                                           },
                                                           false}),
                         testnames::ByWhat());

}  // namespace
