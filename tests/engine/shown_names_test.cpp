// How a run names files and folders: host paths as they are on disk, or with
// DOSNAMES=Y the DOS names of the old program.
#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

// A run names a file by its name's bytes, whatever they are (how a display
// shows them is its own matter).
struct NameCase {
    std::string shown;    // the file's name on disk, as a run names it
    std::string dosName;  // its DOS name
};

const NameCase nameCases[] = {
    {"Meeting notes.txt", "MEETIN~1.TXT"}, {"n\xc3\xa4me.txt", "NME~1.TXT"},
    {"bad\xff.txt", "BAD~1.TXT"},          {"two\nlines.txt", "TWOLIN~1.TXT"},
    {"ends in a line feed\n", "ENDSIN~1"}, {"averyveryverylongname.text", "AVERYV~1.TEX"},
    {"README.TXT", "README.TXT"},  // case twins: the 8.3 one keeps its name
    {"Readme.txt", "README~1.TXT"},
};

class ShownNames : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (const NameCase& c : nameCases)
            writeFile("Projekt \xc3\x9c"
                      "bersicht/" +
                          c.shown,
                      "x\n");
    }
    std::vector<std::string> sortedLines(std::size_t count)
    {
        std::vector<std::string> lines = outputLines();
        lines.resize(std::min(lines.size(), count));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    static constexpr std::size_t fileCount = std::size(nameCases);
};

TEST_F(ShownNames, NamesOnlyLinesAreTheHostPathsBytes)
{
    engine::runRequest().options.names = 1;
    engine::runRequest().options.recurse = 1;
    run("C:\\*.*", "x");
    std::vector<std::string> expected;
    for (const NameCase& c : nameCases)
        expected.push_back(shown("Projekt \xc3\x9c"
                                 "bersicht/" +
                                 c.shown));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedLines(fileCount), expected);
    EXPECT_EQ(outputLines().back(), "8 file(s) examined. 8 contained the search string.");
}

TEST_F(ShownNames, HeadingsStatusLinesAndSummariesUseTheHostNames)
{
    engine::runRequest().options.recurse = 1;
    run("C:\\*.*", "x");
    for (const NameCase& c : nameCases) {
        const std::string path = shown("Projekt \xc3\x9c"
                                       "bersicht/" +
                                       c.shown);
        EXPECT_TRUE(listed("**** File " + path + " ****")) << c.shown;
        EXPECT_TRUE(listed("-- " + c.shown + " contains 1 matching record.")) << c.shown;
        std::string status = "Searching " + path;
        status.resize(statusWidth, ' ');
        EXPECT_NE(std::find(ui.statusTexts.begin(), ui.statusTexts.end(), status), ui.statusTexts.end())
            << c.shown;
    }
}

// The files of a rewrite are finished together, after the walk has gone on
// to others: each ending still names its own file.
TEST_F(ShownNames, EachRewrittenFileOfABatchIsNamedInItsEnding)
{
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.y = 1;
    run("C:\\*.*", "x", "z");
    const std::vector<std::string> lines = outputLines();
    for (const NameCase& c : nameCases) {
        const std::string path = shown("Projekt \xc3\x9c"
                                       "bersicht/" +
                                       c.shown);
        const auto heading = std::find(lines.begin(), lines.end(), "**** File " + path + " ****");
        ASSERT_NE(heading, lines.end()) << c.shown;
        const auto summary =
            std::find(heading, lines.end(), "-- " + c.shown + " contains 1 matching record.");
        ASSERT_NE(summary, lines.end()) << c.shown;
        // Nothing of another file between its heading and its summary.
        EXPECT_EQ(std::count_if(heading + 1, summary,
                                [](const std::string& l) { return l.rfind("**** File ", 0) == 0; }),
                  0)
            << c.shown;
        EXPECT_EQ(readFile("Projekt \xc3\x9c"
                           "bersicht/" +
                           c.shown),
                  "z\n");
    }
}

TEST_F(ShownNames, DosNamesYGivesTheDosFormThroughout)
{
    engine::runRequest().options.dosnames = 1;
    engine::runRequest().options.recurse = 1;
    run("C:\\*.*", "x");
    const std::string folder = "C:\\PROJEK~1\\";
    for (const NameCase& c : nameCases) {
        EXPECT_TRUE(listed("**** File " + folder + c.dosName + " ****")) << c.dosName;
        EXPECT_TRUE(listed("-- " + c.dosName + " contains 1 matching record.")) << c.dosName;
    }
    engine::runRequest().options.names = 1;
    run("C:\\*.*", "x");
    std::vector<std::string> expected;
    for (const NameCase& c : nameCases) expected.push_back(folder + c.dosName);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedLines(fileCount), expected);
}

TEST_F(ShownNames, MessagesNameFoldersAsTheyAreOnDisk)
{
    // The part of a path that exists is shown as on disk; what does not, as given.
    run("C:\\PROJEK~1\\NOWHERE\\*.TXT", "x");
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Invalid path: " + shown("Projekt \xc3\x9c"
                                                                           "bersicht/NOWHERE/")});
    ui.errors.clear();
    run("C:\\PROJEK~1\\*.ZZZ", "x");
    EXPECT_EQ(ui.errors, std::vector<std::string>{"No files found matching " +
                                                  shown("Projekt \xc3\x9c"
                                                        "bersicht/*.ZZZ") +
                                                  ".  "});
    ui.errors.clear();
    engine::runRequest().options.dosnames = 1;
    run("C:\\PROJEK~1\\*.ZZZ", "x");
    EXPECT_EQ(ui.errors, std::vector<std::string>{"No files found matching *.ZZZ.  "});
}

}  // namespace
