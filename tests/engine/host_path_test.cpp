// A search path typed as a host path: its folder is searched by the host's
// rules, however deep below it the tree goes.
#include <string>

#include "dos/dos.h"
#include "engine_fixture.h"

namespace {

// Eleven folders deep. As a DOS path, with acme-corp and billing-service shortened to ACME-C~1 and
// BILLIN~1, it takes 68 characters after "C:\".
const std::string project = "home/alice/work/acme-corp/billing-service/src/main/java/com/acmecorp/billing";

class HostPath : public EngineTest {};

// Runs the same tree twice, first by its DOS path, which must be refused, then by its host path,
// which must reach the deepest file and leave the drive table and current directory as they were.
TEST_F(HostPath, ADeepFolderIsSearchedAllTheWayDownAndTheTableComesBack)
{
    std::string below;
    for (int level = 0; level <= 17; ++level) {
        // below grows after the write, so LevelN.java lies N folders under project: Level0 in
        // project itself, Level17 under seventeen "d" folders, eighteen files in all.
        writeFile(project + below + "/Level" + std::to_string(level) + ".java", "x\n");
        below += "/d";
    }
    // Its DOS name on C: would pass the current-directory limit before the first level.
    run("C:\\HOME\\ALICE\\WORK\\ACME-C~1\\BILLIN~1\\SRC\\MAIN\\JAVA\\COM\\ACMECORP\\BILLING\\*.JAV", "x");
    ASSERT_EQ(ui.errors.size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(ui.errors[0].rfind("Invalid path: ", 0), 0u);

    // The recorder keeps adding to its lists, so the expected error must go before the second run
    // is checked for none.
    ui.errors.clear();
    // Taken by value before the host run, so that its size can be compared with the table
    // afterwards.
    const std::vector<dos::DriveEntry> table = dos::driveTable();
    engine::runRequest().params.longpath = shown(project) + "/*.java";  // longer than kvwpath holds
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.names = 1;
    run("*.*", "x");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(engine::counters().skippeddirs, 0);
    EXPECT_TRUE(listed(shown(project + "/Level0.java")));
    below.clear();
    // Rebuilds the path of level 17, since the loop above left below one "/d" longer, at eighteen.
    for (int level = 1; level <= 17; ++level) below += "/d";
    EXPECT_TRUE(listed(shown(project + below + "/Level17.java")));
    EXPECT_EQ(outputLines().back(), "18 file(s) examined. 18 contained the search string.");

    EXPECT_EQ(dos::driveTable().size(), table.size());
    char dir[80];
    ASSERT_NE(dos::getcwd(dir, sizeof dir), nullptr);
    EXPECT_STREQ(dir, "C:\\");
}

TEST_F(HostPath, FoldersFilesAndMissingFoldersAsTyped)
{
    writeFile("Long Folder/One File.txt", "x\n");
    writeFile("Long Folder/two.txt", "x\n");
    // Both lists are compared whole, so an extra line or error fails the row. A folder without a
    // match still gives the closing count and an error, while a missing folder gives an error and
    // no lines at all.
    const struct {
        std::string typed;
        std::vector<std::string> lines;
        std::vector<std::string> errors;
    } cases[] = {
        {shown("Long Folder"),
         {shown("Long Folder/One File.txt"), shown("Long Folder/two.txt"), "No more files.",
          "2 file(s) examined. 2 contained the search string."},
         {}},
        {shown("Long Folder/One File.txt"),
         {shown("Long Folder/One File.txt"), "No more files.",
          "1 file(s) examined. 1 contained the search string."},
         {}},
        {shown("Long Folder/../Long Folder/two.*"),
         {shown("Long Folder/two.txt"), "No more files.",
          "1 file(s) examined. 1 contained the search string."},
         {}},
        // Host names keep their case.
        {shown("Long Folder/TWO.*"),
         {"0 file(s) examined. 0 contained the search string."},
         {"No files found matching " + shown("Long Folder/TWO.*") + ".  "}},
        {shown("No Folder/*.txt"), {}, {"Invalid path: " + shown("No Folder/")}},
        {shown("Long Folder/*.zzz"),
         {"0 file(s) examined. 0 contained the search string."},
         {"No files found matching " + shown("Long Folder/*.zzz") + ".  "}},
    };
    engine::runRequest().options.names = 1;
    for (const auto& c : cases) {
        // Errors are cleared by hand for each row, but the output list is not: comparing it whole
        // also shows that a run does not keep the lines of the one before.
        ui.errors.clear();
        // This path decides what is searched, over the "*.*" given to run; the expected errors
        // quote it.
        engine::runRequest().params.longpath = c.typed;
        run("*.*", "x");
        EXPECT_EQ(outputLines(), c.lines) << c.typed;
        EXPECT_EQ(ui.errors, c.errors) << c.typed;
        // One entry must remain after every row, including those that end in an error.
        EXPECT_EQ(dos::driveTable().size(), 1u) << c.typed;
    }
}

TEST_F(HostPath, WithDosNamesASlashedPathIsADosPathAsBefore)
{
    writeFile("SUB/A.TXT", "x\n");
    // With this option and no longpath set, the leading slash means the root of C:, and the file
    // is listed under its DOS name with backslashes.
    engine::runRequest().options.dosnames = 1;
    engine::runRequest().options.names = 1;
    run("/SUB/*.TXT", "x");  // a DOS path with slashes, on C: as before, not a folder of its own
    EXPECT_TRUE(listed("C:\\SUB\\A.TXT"));
}

}  // namespace
