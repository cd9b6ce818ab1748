// A rewriting run keeps finished work files as spares and moves them to the
// next folder that needs one: a spare holds exactly its new text once written
// over, never takes the place of anybody's file, and never outlives the run,
// not even a killed one.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine/record_edit.h"
#include "engine/rewrite_journal.h"
#include "engine/run_work_files.h"
#include "engine_fixture.h"

namespace {

class SpareWorkFiles : public EngineTest {
protected:
    // Every work-file name left anywhere on the drive.
    std::vector<std::string> workFilesLeft() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.path().filename().string().rfind("KORVEXW.", 0) == 0) found.push_back(entry.path());
        return found;
    }
    // A work file of the run made in folder (a DOS folder), holding text, as
    // a spare whose copy back is done.
    RunWorkFile spareIn(const std::string& folder, const std::string& text)
    {
        RunWorkFile work;
        work.spec = folder + "\\KORVEXW.000";
        work.folder = folder;
        dos::File* file = dos::fopen(work.spec.c_str(), "w+xb");
        EXPECT_NE(file, nullptr);
        dos::fwrite(text.data(), 1, text.size(), file);
        dos::fflush(file);
        dos::hostPathOf(file, work.host);
        dos::fileIdOf(file, &work.id);
        journalWorkFile(work.host, work.id);
        workFileMade(work.id);
        spareWorkFile(file, work);
        return work;
    }
    // Many lines, to make texts of several disk blocks.
    static std::string lines(const std::string& word, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) text += word + " " + std::to_string(i) + "\n";
        return text;
    }
};

TEST_F(SpareWorkFiles, ASpareMovesToTheNextFolderEmptiedAndHoldsItsNewText)
{
    makeDir("A");
    makeDir("B");
    const RunWorkFile work = spareIn("C:\\A", lines("long old text", 2000));
    std::string host;
    dos::File* file = reuseSpareWorkFile("C:\\B\\KORVEXW.000", "C:\\B", host);
    ASSERT_NE(file, nullptr);
    dos::FileId id;
    ASSERT_EQ(dos::fileIdOf(file, &id), 0);
    EXPECT_EQ(id, work.id);  // the same file, not a new one
    EXPECT_FALSE(exists("A/KORVEXW.000"));
    EXPECT_EQ(host, this->host("B/KORVEXW.000").string());
    EXPECT_EQ(readFile("B/KORVEXW.000"), "") << "its old text is still there";
    const std::string text = "short\n";
    dos::fwrite(text.data(), 1, text.size(), file);
    ASSERT_EQ(dos::chsize(file, dos::ftell(file)), 0);
    dos::fclose(file);
    EXPECT_EQ(readFile("B/KORVEXW.000"), text);
}

TEST_F(SpareWorkFiles, ANameTakenByAnotherFileIsPassedByAndTheSpareKept)
{
    makeDir("A");
    writeFile("B/KORVEXW.000", "the user's own");
    spareIn("C:\\A", "old\n");
    std::string host;
    EXPECT_EQ(reuseSpareWorkFile("C:\\B\\KORVEXW.000", "C:\\B", host), nullptr);
    EXPECT_EQ(readFile("B/KORVEXW.000"), "the user's own");
    EXPECT_TRUE(exists("A/KORVEXW.000"));  // still there for the next name
    dos::File* file = reuseSpareWorkFile("C:\\B\\KORVEXW.001", "C:\\B", host);
    ASSERT_NE(file, nullptr);
    dos::fclose(file);
    EXPECT_TRUE(exists("B/KORVEXW.001"));
    EXPECT_FALSE(exists("A/KORVEXW.000"));
}

TEST_F(SpareWorkFiles, TheRunsEndAndAKilledRunsNextStartRemoveThem)
{
    makeDir("A");
    makeDir("B");
    spareIn("C:\\A", "old\n");
    removeSpareWorkFiles();
    EXPECT_TRUE(workFilesLeft().empty());

    spareIn("C:\\A", "old\n");
    std::string host;
    dos::File* moved = reuseSpareWorkFile("C:\\B\\KORVEXW.000", "C:\\B", host);
    ASSERT_NE(moved, nullptr);
    dos::FileId id;
    dos::fileIdOf(moved, &id);
    RunWorkFile work{"C:\\B\\KORVEXW.000", "C:\\B", host, id};
    spareWorkFile(moved, work);  // its file's copy back done once more
    spareIn("C:\\A", "another\n");
    abandonJournal();  // as a killed process leaves it
    resetRunWorkFiles();
    EXPECT_EQ(workFilesLeft().size(), 2u);
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    EXPECT_TRUE(workFilesLeft().empty());
    run("NOTHING.TXT", "x");
    for (const std::string& line : outputLines())
        EXPECT_EQ(line.find("interrupted update"), std::string::npos) << line;
}

// Texts of many sizes in many folders, over several batches: every spare
// written over holds its file's new text and nothing of the one before.
TEST_F(SpareWorkFiles, EveryFileOfALongRunGetsExactlyItsNewText)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "T/D" + std::to_string(i % 13) + "/F" + std::to_string(i) + ".TXT";
        writeFile(name, lines("cat", i % 3 == 0 ? 3000 : 1 + i));
        names.push_back(name);
    }
    writeFile("T/D5/KORVEXW.000", "the user's own");
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.y = 1;
    run("C:\\T\\*.TXT", "cat", "dog");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(engine::counters().notupdated, 0);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(readFile(names[i]), lines("dog", i % 3 == 0 ? 3000 : 1 + i)) << i;
    EXPECT_EQ(workFilesLeft(), std::vector<std::string>{host("T/D5/KORVEXW.000").string()});
    EXPECT_EQ(readFile("T/D5/KORVEXW.000"), "the user's own");
}

// Killed as a copy back begins, late in a run whose spares have moved about:
// the next start leaves every file whole (old or new text) and no work file.
// The names of the run's own work files are passed by while those are there,
// and taken again once they are gone: a folder of more files than there are
// names is dealt with whole, whether its files are rewritten or, each change
// refused, left as they were (their work files removed).
TEST_F(SpareWorkFiles, AFolderOfMoreFilesThanNamesTakesTheFreedNamesAgain)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "every change refused" : "every file rewritten");
        std::filesystem::remove_all(host("T"));
        for (int i = 0; i < 150; ++i) writeFile("T/F" + std::to_string(i) + ".TXT", lines("cat", 1 + i % 3));
        writeFile("T/KORVEXW.001", "the user's own");
        engine::runRequest().options.y = !refused;
        ui.answers.assign(1000, 'N');
        run("C:\\T\\*.TXT", "cat", "dog");
        EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
        EXPECT_EQ(engine::counters().notupdated, 0);
        for (int i = 0; i < 150; ++i)
            EXPECT_EQ(readFile("T/F" + std::to_string(i) + ".TXT"), lines(refused ? "cat" : "dog", 1 + i % 3))
                << i;
        EXPECT_EQ(workFilesLeft(), std::vector<std::string>{host("T/KORVEXW.001").string()});
        EXPECT_EQ(readFile("T/KORVEXW.001"), "the user's own");
    }
}

TEST_F(SpareWorkFiles, AKillLateInTheRunLeavesEveryFileWholeAndNoWorkFile)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "T/D" + std::to_string(i % 7) + "/F" + std::to_string(i) + ".TXT";
        writeFile(name, lines("cat", 1 + 50 * (i % 4)));
        names.push_back(name);
    }
    engine::runRequest().options.recurse = 1;
    ASSERT_TRUE(killedAt(
        "overwrite.half",
        [this] {
            engine::runRequest().options.y = 1;
            run("C:\\T\\*.TXT", "cat", "dog");
        },
        20));
    recoverInterruptedUpdates();
    EXPECT_TRUE(workFilesLeft().empty());
    int rewritten = 0;
    for (int i = 0; i < 30; ++i) {
        const std::string text = readFile(names[i]);
        const bool isNew = text == lines("dog", 1 + 50 * (i % 4));
        EXPECT_TRUE(isNew || text == lines("cat", 1 + 50 * (i % 4))) << names[i];
        rewritten += isNew;
    }
    EXPECT_GE(rewritten, 19);
}

}  // namespace
