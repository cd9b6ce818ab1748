// The walk of a host path by the host's rules, beside the DOS view of the same
// tree: names matched as the shell matches them, dot-names, depth, trees of
// any depth, folders that lead back, and the reasons a folder is left out.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine_fixture.h"
#include "unprivileged.h"

namespace {

using Names = std::vector<std::string>;

class HostWalk : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::runRequest().options.names = 1;
    }
    // A names-only run on path, typed as a host path ("T/*.c" below the drive's root).
    void runHost(const std::string& path, const std::string& search = "x")
    {
        engine::runRequest().params.longpath = shown(path);
        run("*.*", search);
    }
    // A names-only run on a DOS path.
    void runDos(const std::string& path, const std::string& search = "x")
    {
        engine::runRequest().params.longpath.clear();
        run(path, search);
    }
    // The files a names-only run listed, relative to the drive's root, in order.
    Names namesListed() const
    {
        std::string top = shown("");
        if (top.back() != '/') top += '/';
        Names found;
        for (const std::string& line : outputLines())
            if (line.rfind(top, 0) == 0) found.push_back(line.substr(top.size()));
        return found;
    }
    static Names sorted(Names names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }
    // The lines that name a folder left out.
    static Names cannotSearchLines()
    {
        Names lines;
        for (const std::string& line : outputLines())
            if (line.rfind(" Cannot search ", 0) == 0) lines.push_back(line);
        return lines;
    }
};

// --- Names as the host has them -------------------------------------------

struct PatternCase {
    const char* typed;  // the last component of the path
    bool dos;           // typed as a DOS path (C:\T\...) instead of a host path
    Names found;        // below T, sorted
};

void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << (c.dos ? "DOS " : "host ") << c.typed;
}

class HostNames : public HostWalk, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(HostNames, MatchAsTheViewSays)
{
    for (const char* name : {"a.c", "b.C", "notes.txt", "ab.txt", "bb.txt", "cb.txt", "x", "README",
                             "a.tar.gz", ".dot.c", "Long Name.c", "[a].c", "a;b.h", ".profile"})
        writeFile(std::string("T/") + name, "x\n");
    const PatternCase& c = GetParam();
    if (c.dos)
        runDos(std::string("C:\\T\\") + c.typed);
    else
        runHost(std::string("T/") + c.typed);
    Names expected;
    for (const std::string& n : c.found) expected.push_back("T/" + n);
    EXPECT_EQ(sorted(namesListed()), sorted(expected)) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostNames,
    ::testing::Values(
        // Host paths: fnmatch on host names, case kept; ';' between several globs.
        PatternCase{"*",
                    false,
                    {"a.c", "b.C", "notes.txt", "ab.txt", "bb.txt", "cb.txt", "x", "README", "a.tar.gz",
                     "Long Name.c", "[a].c", "a;b.h"}},
        PatternCase{"*.c", false, {"a.c", "Long Name.c", "[a].c"}}, PatternCase{"*.C", false, {"b.C"}},
        PatternCase{"[ab]*.txt", false, {"ab.txt", "bb.txt"}}, PatternCase{"?", false, {"x"}},
        PatternCase{"*.*",
                    false,
                    {"a.c", "b.C", "notes.txt", "ab.txt", "bb.txt", "cb.txt", "a.tar.gz", "Long Name.c",
                     "[a].c", "a;b.h"}},
        PatternCase{
            "*.c;*.txt", false, {"a.c", "Long Name.c", "[a].c", "notes.txt", "ab.txt", "bb.txt", "cb.txt"}},
        PatternCase{"*.gz;;README", false, {"a.tar.gz", "README"}},
        // A pattern that begins with a dot names dot-files.
        PatternCase{".*", false, {".dot.c", ".profile"}}, PatternCase{"notes.txt", false, {"notes.txt"}},
        PatternCase{"NOTES.TXT", false, {}},
        // A file named in full is that file alone, whatever its name holds; a dot-file too.
        PatternCase{"[a].c", false, {"[a].c"}}, PatternCase{"a;b.h", false, {"a;b.h"}},
        PatternCase{".profile", false, {".profile"}},
        PatternCase{"[a-b].c", false, {"a.c"}},  // no file of that name: a glob
        // DOS paths: DOS wildcards on the aliases, any case; no dot-file.
        PatternCase{"*", true, {"x", "README"}},
        PatternCase{"*.C", true, {"a.c", "b.C", "Long Name.c", "[a].c"}},
        PatternCase{"*.c", true, {"a.c", "b.C", "Long Name.c", "[a].c"}},
        PatternCase{"LONGNA~1.C", true, {"Long Name.c"}}, PatternCase{"A.TAR", true, {}}),
    [](const ::testing::TestParamInfo<PatternCase>& row) { return "case" + std::to_string(row.index); });

// --- Hidden files and folders ----------------------------------------------

struct HiddenCase {
    const char* what;
    bool dos;
    bool hidden;     // --hidden (or HIDDEN=Y)
    bool bySetting;  // given as the settings line HIDDEN=Y
    Names found;
};

void PrintTo(const HiddenCase& c, std::ostream* os)
{
    *os << c.what;
}

class HiddenNames : public HostWalk, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenNames, AreSkippedWhateverTheOrderUnlessAskedFor)
{
    // Dot-folders listed before and after the first folder walked, and dot-files beside them.
    writeFile("T/.aaa/f.txt", "x\n");
    writeFile("T/b/f.txt", "x\n");
    writeFile("T/b/.g.txt", "x\n");
    writeFile("T/.zzz/f.txt", "x\n");
    writeFile("T/.zzz/deeper/f.txt", "x\n");
    writeFile("T/.hidden.txt", "x\n");
    writeFile("T/f.txt", "x\n");
    const HiddenCase& c = GetParam();
    if (c.bySetting)
        applySetting("HIDDEN=Y");
    else
        engine::runRequest().options.hidden = c.hidden ? 1 : 0;
    engine::runRequest().options.recurse = 1;
    if (c.dos)
        runDos("C:\\T\\*.*");
    else
        runHost("T");
    EXPECT_EQ(sorted(namesListed()), sorted(c.found)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenNames,
    ::testing::Values(
        HiddenCase{"host: skipped", false, false, false, {"T/f.txt", "T/b/f.txt"}},
        HiddenCase{"host: --hidden",
                   false,
                   true,
                   false,
                   {"T/.hidden.txt", "T/f.txt", "T/.aaa/f.txt", "T/.zzz/f.txt", "T/.zzz/deeper/f.txt",
                    "T/b/.g.txt", "T/b/f.txt"}},
        HiddenCase{"host: HIDDEN=Y",
                   false,
                   true,
                   true,
                   {"T/.hidden.txt", "T/f.txt", "T/.aaa/f.txt", "T/.zzz/f.txt", "T/.zzz/deeper/f.txt",
                    "T/b/.g.txt", "T/b/f.txt"}},
        // The DOS view: a dot-folder listed after the first folder walked is walked, files never.
        HiddenCase{
            "dos", true, false, false, {"T/f.txt", "T/b/f.txt", "T/.zzz/f.txt", "T/.zzz/deeper/f.txt"}},
        HiddenCase{"dos: --hidden changes nothing",
                   true,
                   true,
                   false,
                   {"T/f.txt", "T/b/f.txt", "T/.zzz/f.txt", "T/.zzz/deeper/f.txt"}}),
    [](const ::testing::TestParamInfo<HiddenCase>& row) { return "case" + std::to_string(row.index); });

// --- Depth -------------------------------------------------------------------

struct DepthCase {
    bool dos;
    long maxDepth;  // -1: none
    Names found;
};

void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << (c.dos ? "DOS " : "host ") << c.maxDepth;
}

class WalkDepth : public HostWalk, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(WalkDepth, MaxDepthCountsTheStartFoldersFilesAsOne)
{
    writeFile("T/f1.txt", "x\n");
    writeFile("T/a/f2.txt", "x\n");
    writeFile("T/a/b/f3.txt", "x\n");
    writeFile("T/a/b/c/f4.txt", "x\n");
    const DepthCase& c = GetParam();
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.maxDepth = c.maxDepth;
    if (c.dos)
        runDos("C:\\T\\*.TXT");
    else
        runHost("T/*.txt");
    Names expected;
    for (const std::string& n : c.found) expected.push_back("T/" + n);
    EXPECT_EQ(namesListed(), expected);
    EXPECT_TRUE(cannotSearchLines().empty());  // a limit asked for is no folder left out
    EXPECT_EQ(outputLines().back(), std::to_string(c.found.size()) + " file(s) examined. " +
                                        std::to_string(c.found.size()) + " contained the search string.");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkDepth,
    ::testing::Values(DepthCase{false, -1, {"f1.txt", "a/f2.txt", "a/b/f3.txt", "a/b/c/f4.txt"}},
                      DepthCase{false, 0, {}}, DepthCase{false, 1, {"f1.txt"}},
                      DepthCase{false, 2, {"f1.txt", "a/f2.txt"}},
                      DepthCase{false, 4, {"f1.txt", "a/f2.txt", "a/b/f3.txt", "a/b/c/f4.txt"}},
                      DepthCase{true, -1, {"f1.txt", "a/f2.txt", "a/b/f3.txt", "a/b/c/f4.txt"}},
                      DepthCase{true, 0, {}}, DepthCase{true, 1, {"f1.txt"}},
                      DepthCase{true, 3, {"f1.txt", "a/f2.txt", "a/b/f3.txt"}}),
    [](const ::testing::TestParamInfo<DepthCase>& row) {
        return std::string(row.param.dos ? "dos" : "host") + "Depth" +
               (row.param.maxDepth < 0 ? std::string("None") : std::to_string(row.param.maxDepth));
    });

TEST_F(HostWalk, TheDosViewNamesTheSeventeenthLevelItDoesNotEnterAndTheHostViewEntersIt)
{
    std::string path = "T";
    for (int level = 0; level <= 17; ++level) {
        writeFile(path + "/f.txt", "x\n");
        path += "/a";
    }
    writeFile("T/z/f.txt", "x\n");  // after the deep chain
    engine::runRequest().options.recurse = 1;
    runDos("C:\\T\\*.TXT");
    std::string seventeenth = "T";
    for (int level = 1; level <= 17; ++level) seventeenth += "/a";
    EXPECT_EQ(cannotSearchLines(), Names{" Cannot search " + shown(seventeenth) + ": deeper than 16 levels"});
    EXPECT_EQ(engine::counters().skippeddirs, 1);
    EXPECT_EQ(namesListed().size(), 18u);  // levels 0 to 16, and z
    EXPECT_EQ(namesListed().back(), "T/z/f.txt");

    runHost("T/*.txt");
    EXPECT_TRUE(cannotSearchLines().empty());
    EXPECT_EQ(engine::counters().skippeddirs, 0);
    EXPECT_EQ(namesListed().size(), 19u);
    EXPECT_EQ(namesListed()[17], seventeenth + "/f.txt");
}

// --- Trees of any depth ------------------------------------------------------

// Makes depth folders named name, each inside the one before, below the host
// folder top, by descriptors (their full name may pass PATH_MAX), and writes
// file with text in the deepest. Returns the deepest folder's path below top.
std::string deepChain(const std::string& top, const std::string& name, int depth, const std::string& file,
                      const std::string& text)
{
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    std::string below;
    for (int d = 0; d < depth && fd >= 0; ++d) {
        ::mkdirat(fd, name.c_str(), 0755);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        below += "/" + name;
    }
    const int f = ::openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(::write(f, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(f);
    ::close(fd);
    return below;
}

// The text of file in the folder below top, read by descriptors.
std::string readDeep(const std::string& top, const std::string& below, const std::string& file)
{
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    std::size_t at = 1;
    while (at < below.size() && fd >= 0) {
        const std::size_t end = std::min(below.find('/', at), below.size());
        const int next = ::openat(fd, below.substr(at, end - at).c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        at = end + 1;
    }
    const int f = ::openat(fd, file.c_str(), O_RDONLY);
    ::close(fd);
    std::string text(4096, '\0');
    const ssize_t n = f >= 0 ? ::read(f, text.data(), text.size()) : -1;
    if (f >= 0) ::close(f);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::size_t openDescriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(HostWalk, ATreeDeeperThanPathMaxIsListedInFullAndNotRewritten)
{
    makeDir("T");
    writeFile("T/top.txt", "x\n");
    const std::string below =
        deepChain(host("T").string(), std::string(200, 'd'), 30, "deep.txt", "x here\n");
    const std::string deepFile = "T" + below + "/deep.txt";
    ASSERT_GT(shown(deepFile).size(), static_cast<std::size_t>(PATH_MAX));
    const std::size_t before = openDescriptors();
    engine::runRequest().options.recurse = 1;
    runHost("T");
    EXPECT_EQ(namesListed(), (Names{"T/top.txt", deepFile}));
    EXPECT_TRUE(cannotSearchLines().empty());
    EXPECT_EQ(openDescriptors(), before);  // every folder closed again

    // A rewriting run there cannot name the file in its journal: the folder is left out, said so.
    engine::runRequest().options.names = 0;
    engine::runRequest().options.y = 1;
    engine::runRequest().params.longpath = shown("T");
    run("*.*", "x", "y");
    EXPECT_EQ(readFile("T/top.txt"), "y\n");
    EXPECT_EQ(readDeep(host("T").string(), below, "deep.txt"), "x here\n");
    const Names left = cannotSearchLines();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(" Cannot search " + shown("T/" + std::string(200, 'd')), 0), 0u);
    EXPECT_TRUE(left[0].ends_with(": path too long to update files in it")) << left[0];
    EXPECT_EQ(engine::counters().skippeddirs, 1);
}

TEST_F(HostWalk, ADeepTreeIsWalkedWithFewDescriptorsAndEveryFolderAfterItIsFound)
{
    // Beside each folder of a deep chain a folder z, walked once the chain below is done:
    // the walk must find each level again after closing it.
    makeDir("T");
    std::string path = "T";
    Names expected;
    constexpr int depth = 60;
    for (int level = 0; level < depth; ++level) {
        writeFile(path + "/z/f.txt", "x\n");
        path += "/a";
    }
    writeFile(path + "/f.txt", "x\n");
    expected.push_back(path + "/f.txt");
    for (int level = depth - 1; level >= 0; --level) {
        path.resize(path.size() - 2);
        expected.push_back(path + "/z/f.txt");
    }
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, openDescriptors() + 40);  // fewer than the depth
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    engine::runRequest().options.recurse = 1;
    runHost("T");
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(cannotSearchLines().empty()) << cannotSearchLines().front();
    EXPECT_EQ(namesListed(), expected);
}

// --- Folders that lead back ----------------------------------------------

TEST_F(HostWalk, AFolderThatLeadsBackIsNamedWithTheFolderItLeadsTo)
{
    writeFile("T/a.txt", "x\n");
    writeFile("T/sub/b.txt", "x\n");
    writeFile("T/tail/c.txt", "x\n");
    std::filesystem::create_directory_symlink("..", host("T/sub/up"));
    std::filesystem::create_directory_symlink(".", host("T/sub/self"));
    std::filesystem::create_directory_symlink("../tail", host("T/sub/side"));  // no loop: walked
    engine::runRequest().options.recurse = 1;
    runHost("T");
    EXPECT_EQ(cannotSearchLines(),
              (Names{" Cannot search " + shown("T/sub/self") + ": it leads back to " + shown("T/sub"),
                     " Cannot search " + shown("T/sub/up") + ": it leads back to " + shown("T")}));
    EXPECT_EQ(namesListed(), (Names{"T/a.txt", "T/sub/b.txt", "T/sub/side/c.txt", "T/tail/c.txt"}));
    EXPECT_EQ(engine::counters().skippeddirs, 2);

    // The DOS view leaves such a folder out without a word, as it always did.
    runDos("C:\\T\\*.TXT");
    EXPECT_TRUE(cannotSearchLines().empty());
    EXPECT_EQ(engine::counters().skippeddirs, 0);
}

// --- Why a folder was left out ------------------------------------------------

struct ReasonCase {
    const char* what;
    std::string reason;
    std::function<void(const std::string& folder)> spoil;
};

void PrintTo(const ReasonCase& c, std::ostream* os)
{
    *os << c.what;
}

class HostReasons : public HostWalk, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(HostReasons, NameTheCallsOwnFailure)
{
    const ReasonCase& c = GetParam();
    writeFile("T/a/f.txt", "x\n");
    writeFile("T/m/f.txt", "x\n");
    writeFile("T/m/deeper/f.txt", "x\n");
    writeFile("T/z/f.txt", "x\n");
    c.spoil(host("T/m").string());
    drive.chmod(".", 0755);
    const int result = dos_testing::runUnprivileged([&] {
        engine::runRequest().options.recurse = 1;
        runHost("T");
        if (namesListed() != Names{"T/a/f.txt", "T/z/f.txt"}) return 1;
        if (cannotSearchLines() != Names{" Cannot search " + shown("T/m") + ": " + c.reason}) return 2;
        return engine::counters().skippeddirs == 1 ? 0 : 3;
    });
    std::filesystem::permissions(host("T/m"), std::filesystem::perms::owner_all);
    if (result == dos_testing::unreachable) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(result, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostReasons,
    ::testing::Values(ReasonCase{"no permission at all", "permission denied",
                                 [](const std::string& folder) {
                                     std::filesystem::permissions(folder, std::filesystem::perms::none);
                                 }},
                      ReasonCase{"may be entered but not read", "permission denied",
                                 [](const std::string& folder) {
                                     std::filesystem::permissions(folder,
                                                                  std::filesystem::perms::owner_exec |
                                                                      std::filesystem::perms::group_exec |
                                                                      std::filesystem::perms::others_exec);
                                 }}),
    [](const ::testing::TestParamInfo<ReasonCase>& row) { return "case" + std::to_string(row.index); });

TEST(HostReason, SaysWhatTheHostSaid)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {EACCES, "permission denied"},        {ENOENT, "no such folder"},      {ENOTDIR, "not a folder"},
        {ELOOP, "too many levels of links"},  {EMFILE, "too many open files"}, {EIO, "input/output error"},
        {EXDEV, "invalid cross-device link"},  // the host's own words, as it says them
    };
    for (const auto& c : cases) EXPECT_EQ(engine::hostReason(c.error), c.text) << c.error;
}

TEST(NamePatterns, SplitAtSemicolons)
{
    EXPECT_EQ(engine::namePatterns("*.c;*.h"), (Names{"*.c", "*.h"}));
    EXPECT_EQ(engine::namePatterns(";;a;"), Names{"a"});
    EXPECT_EQ(engine::namePatterns(""), Names{"*"});
    EXPECT_EQ(engine::namePatterns("a\\;b;c"), (Names{"a\\;b", "c"}));
}

}  // namespace

namespace {

// A rewriting run over many folders: named on the run's own drive, or (below
// a DOS name's reach) each on a drive of its own, more of them than there are
// letters. Each folder's copies wait for the disk with the next folders', and
// every file comes out rewritten, with no work file left anywhere.
class ManyFolders : public HostWalk, public ::testing::WithParamInterface<const char*> {};

TEST_P(ManyFolders, ARewriteUpdatesEveryFileAndLeavesNoWorkFile)
{
    const std::string prefix = GetParam();
    constexpr int folders = 60;
    for (int f = 0; f < folders; ++f)
        for (const char* name : {"a.txt", "b.txt"})
            writeFile("T/" + prefix + "d" + std::to_string(f) + "/" + name, "x\nkeep\n");
    engine::runRequest().options.names = 0;
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.y = 1;
    engine::runRequest().params.longpath = shown("T");
    run("*.*", "x", "y");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(engine::counters().notupdated, 0);
    EXPECT_TRUE(cannotSearchLines().empty());
    for (int f = 0; f < folders; ++f) {
        const std::string folder = "T/" + prefix + "d" + std::to_string(f);
        EXPECT_EQ(readFile(folder + "/a.txt"), "y\nkeep\n") << folder;
        EXPECT_EQ(readFile(folder + "/b.txt"), "y\nkeep\n") << folder;
        for (const auto& e : std::filesystem::directory_iterator(host(folder)))
            EXPECT_EQ(e.path().filename().string().rfind("KORVEXW.", 0), std::string::npos) << e.path();
    }
    EXPECT_EQ(outputLines().back(), std::to_string(2 * folders) + " file(s) examined.");
    EXPECT_EQ(dos::driveTable().size(), 1u);  // the walk's drives are gone again
}

INSTANTIATE_TEST_SUITE_P(Layouts, ManyFolders,
                         ::testing::Values("",  // each folder's DOS name fits
                                           // C:\AAAAAAAA\...\GGGGGGGG is 65 characters: dN passes 66
                                           "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return row.param[0] ? std::string("deep") : std::string("shallow");
                         });

}  // namespace

namespace {

// A folder moved away, and another put in its place, after the walk opened it
// and before its files are named: a listing searches the folder the walk holds
// (by its descriptor), a rewrite leaves both alone and says why.
TEST_F(HostWalk, AFolderReplacedWhileWalkedIsSearchedAsOpenedAndNotRewritten)
{
    for (const bool rewriting : {false, true}) {
        SCOPED_TRACE(rewriting ? "rewriting" : "listing");
        std::filesystem::remove_all(host("T"));
        writeFile("T/m/held.txt", "x\n");
        writeFile("T/z/after.txt", "x\n");
        writeFile("other/planted.txt", "x\n");
        const std::string moved = host("moved").string(), folder = host("T/m").string(),
                          planted = host("other").string();
        std::filesystem::remove_all(moved);
        bool swapped = false;
        dos::onChdir([&](const char* path) {
            if (swapped || std::string(path).find("\\M") == std::string::npos) return;
            swapped = true;
            std::filesystem::rename(folder, moved);
            std::filesystem::rename(planted, folder);
        });
        engine::runRequest().options.recurse = 1;
        engine::runRequest().options.names = rewriting ? 0 : 1;
        engine::runRequest().options.y = 1;
        engine::runRequest().params.longpath = shown("T");
        run("*.*", "x", rewriting ? "y" : "");
        dos::onChdir(nullptr);
        ASSERT_TRUE(swapped);
        if (!rewriting) {
            EXPECT_EQ(namesListed(), (Names{"T/m/held.txt", "T/z/after.txt"}));  // as opened
            EXPECT_TRUE(cannotSearchLines().empty());
        } else {
            EXPECT_EQ(cannotSearchLines(),
                      Names{" Cannot search " + shown("T/m") + ": it was moved or replaced while searched"});
            EXPECT_EQ(readFile("moved/held.txt"), "x\n");
            EXPECT_EQ(readFile("T/m/planted.txt"), "x\n");
            EXPECT_EQ(readFile("T/z/after.txt"), "y\n");
        }
        std::filesystem::rename(folder, planted);
        std::filesystem::remove_all(moved);
    }
}

}  // namespace
