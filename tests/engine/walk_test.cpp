// The directory walk: its order, its depth limit, its failures.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine_fixture.h"

namespace {

// The walk's order as the DOS view sees it (aliases sort by their own names),
// told by the DOS names it lists.
class Walk : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::runRequest().options.dosnames = 1;
    }
    // The file names a names-only run lists, in order.
    std::vector<std::string> namesListed()
    {
        std::vector<std::string> found;
        for (const std::string& line : outputLines())
            if (line.rfind("C:\\", 0) == 0) found.push_back(line);
        return found;
    }
    // depth nested directories A\A\...\A below dir, each holding F.TXT.
    void deepTree(const std::string& dir, int depth)
    {
        std::string path = dir;
        writeFile(path + "F.TXT", "x\n");
        for (int d = 1; d <= depth; ++d) {
            path += "A/";
            writeFile(path + "F.TXT", "x\n");
        }
    }
    std::string cwd()
    {
        char dir[80];
        return dos::getcwd(dir, sizeof dir) ? dir : "";
    }
};

TEST_F(Walk, FilesFirstThenEachSubdirectoryDepthFirst)
{
    writeFile("T/A.TXT", "x\n");
    writeFile("T/Z.TXT", "x\n");
    writeFile("T/SUB1/B.TXT", "x\n");
    writeFile("T/SUB1/DEEP/C.TXT", "x\n");
    writeFile("T/SUB2/D.TXT", "x\n");
    writeFile("T/SUB2/E.DOC", "x\n");
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.names = 1;
    run("C:\\T\\*.TXT", "x");
    EXPECT_EQ(namesListed(), (std::vector<std::string>{"C:\\T\\A.TXT", "C:\\T\\Z.TXT", "C:\\T\\SUB1\\B.TXT",
                                                       "C:\\T\\SUB1\\DEEP\\C.TXT", "C:\\T\\SUB2\\D.TXT"}));
    const std::vector<std::string> lines = outputLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "No more files.");
    EXPECT_EQ(lines.back(), "5 file(s) examined. 5 contained the search string.");
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(Walk, HiddenDirectoriesCountOnlyAfterTheFirstSubdirectoryWalked)
{
    writeFile("T/.aaa/F.TXT", "x\n");  // AAA~1, listed before B: never walked
    writeFile("T/B/F.TXT", "x\n");
    writeFile("T/.zzz/F.TXT", "x\n");   // ZZZ~1, listed after B: walked
    writeFile("T/.hidden.txt", "x\n");  // a hidden file is never searched
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.names = 1;
    run("C:\\T\\*.*", "x");
    EXPECT_EQ(namesListed(), (std::vector<std::string>{"C:\\T\\B\\F.TXT", "C:\\T\\ZZZ~1\\F.TXT"}));
}

TEST_F(Walk, WithoutRecursionSubdirectoriesAreLeftOut)
{
    writeFile("A.TXT", "x\n");
    writeFile("SUB/B.TXT", "x\n");
    engine::runRequest().options.names = 1;
    run("*.TXT", "x");
    EXPECT_EQ(namesListed(), std::vector<std::string>{"C:\\A.TXT"});
}

TEST_F(Walk, ARecursiveWalkWithoutMatchesStaysQuiet)
{
    makeDir("T/SUB");
    engine::runRequest().options.recurse = 1;
    run("C:\\T\\*.TXT", "x");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(outputLines(), (std::vector<std::string>{"No more files.", "0 file(s) examined."}));
}

TEST_F(Walk, SixteenLevelsDeepAndNoFurther)
{
    deepTree("", 17);
    writeFile("B/F.TXT", "x\n");  // listed after A: walked once the deep chain is done
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.names = 1;
    run("C:\\*.TXT", "x");
    const std::vector<std::string> listed = namesListed();
    ASSERT_EQ(listed.size(), 18u);
    EXPECT_EQ(
        listed[16], "C:" + [] {
            std::string p;
            for (int d = 0; d < 16; ++d) p += "\\A";
            return p;
        }() + "\\F.TXT");
    EXPECT_EQ(listed.back(), "C:\\B\\F.TXT");
    EXPECT_EQ(outputLines().back(), "18 file(s) examined. 18 contained the search string.");
}

TEST_F(Walk, CancelDeepInsideRestoresTheDirectoryAndTheNextRunWalksAllSixteenLevels)
{
    deepTree("", 17);
    makeDir("START");
    ASSERT_EQ(dos::chdir("C:\\START"), 0);
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.testmode = 1;
    ui.answers.assign(10, 'N');
    ui.answers.push_back('C');  // at depth 10
    run("C:\\*.TXT", "x", "y");
    EXPECT_EQ(engine::counters().files, 11);
    EXPECT_EQ(cwd(), "C:\\START");
    ui.answers.clear();

    engine::runRequest().options.names = 1;
    run("C:\\*.TXT", "x");
    EXPECT_EQ(namesListed().size(), 17u);
    EXPECT_EQ(cwd(), "C:\\START");
}

TEST_F(Walk, ADirectoryTooDeepToBeMadeCurrentIsSkippedAndTheWalkGoesOn)
{
    std::string dir;
    std::string dosDir = "C:";
    for (char c = 'A'; c <= 'H'; ++c) {
        dir += std::string(8, c) + "/";
        dosDir.append("\\").append(8, c);
    }
    writeFile(dir + "F.TXT", "x\n");
    writeFile("AAAAAAAA/F.TXT", "x\n");
    writeFile("Z/F.TXT", "x\n");  // after the folder left out
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.names = 1;
    run("C:\\*.TXT", "x");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(namesListed(), (std::vector<std::string>{"C:\\AAAAAAAA\\F.TXT", "C:\\Z\\F.TXT"}));
    EXPECT_TRUE(listed(" Cannot search " + dosDir + ": path too long"));
    EXPECT_EQ(outputLines().back(), "2 file(s) examined. 2 contained the search string.");
    EXPECT_EQ(engine::counters().skippeddirs, 1);
    EXPECT_FALSE(engine::runStopped());
    EXPECT_EQ(cwd(), "C:\\");
}

TEST(Stripdir, RemovesTheLastComponent)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"C:\\A\\B", "C:\\A"}, {"C:\\A", "C:"}, {"C:", "C:"}};
    for (const auto& c : cases) {
        char dir[dirRoom];
        std::strcpy(dir, c.before);
        stripdir(dir);
        EXPECT_STREQ(dir, c.after) << c.before;
    }
}

TEST_F(Walk, ARootPatternWalksTheWholeDrive)
{
    writeFile("A.TXT", "x\n");
    writeFile("S/B.TXT", "x\n");
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.names = 1;
    run("C:\\*.TXT", "x");
    EXPECT_EQ(namesListed(), (std::vector<std::string>{"C:\\A.TXT", "C:\\S\\B.TXT"}));
}

// The walk hands each file to the sink it is given and passes up how the
// sink's step ended, the reason with it: a stop of the walk still gets the
// closing line, a stop of the run none.
TEST_F(Walk, HandsEachFileToItsSinkAndPassesItsStopUp)
{
    using engine::Step;
    using engine::StepOutcome;
    using engine::StopReason;
    struct Case {
        const char* what;
        const char* pattern;
        int stopAt;  // the file whose scan says stop (1 for the first); 0 none
        Step stop;
        StepOutcome outcome;
        StopReason reason;
        std::vector<std::string> scanned;
        bool closingLines;  // "No more files." and the count are listed
    } cases[] = {
        {"every file",
         "C:\\*.TXT",
         0,
         Step::goOn(),
         StepOutcome::goOn,
         StopReason::none,
         {"A.TXT", "B.TXT", "C.TXT"},
         true},
        {"Cancel at the second",
         "C:\\*.TXT",
         2,
         Step::stopWalk(StopReason::cancelled),
         StepOutcome::stopWalk,
         StopReason::cancelled,
         {"A.TXT", "B.TXT"},
         false},
        {"no work file at the first",
         "C:\\*.TXT",
         1,
         Step::stopRun(StopReason::noWorkFile),
         StepOutcome::stopRun,
         StopReason::noWorkFile,
         {"A.TXT"},
         false},
        {"no file matches",
         "C:\\*.XYZ",
         0,
         Step::goOn(),
         StepOutcome::stopWalk,
         StopReason::noMatchingFile,
         {},
         false},
    };
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) writeFile(name, "x\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetEngineState();
        setUiPort(&ui);
        ui.errors.clear();
        engine::beginWalk();
        engine::setSearchPath(FileName(c.pattern));
        std::vector<std::string> scanned;
        int settled = 0;
        const WalkSink sink{[&] {
                                scanned.emplace_back(foundFileName());
                                return static_cast<int>(scanned.size()) == c.stopAt ? c.stop : Step::goOn();
                            },
                            [&] {
                                ++settled;
                                return lineListed;
                            }};
        const Step walked = process(sink);
        EXPECT_EQ(walked.outcome, c.outcome);
        EXPECT_EQ(walked.reason, c.reason);
        EXPECT_EQ(scanned, c.scanned);
        EXPECT_EQ(listed("No more files."), c.closingLines);
        // The disk is settled before the closing lines, and before the message that no file matches.
        EXPECT_EQ(settled, c.outcome == StepOutcome::stopRun ? 0 : c.scanned.empty() ? 2 : 1);
        EXPECT_EQ(ui.errors.size(), c.reason == StopReason::noMatchingFile ? 1u : 0u);
    }
}

}  // namespace
