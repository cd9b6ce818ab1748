// A run over several search paths: each walked in the order given, one
// summary, one record for undo; a path that cannot be searched is said so and
// the run goes on with the next.
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

// Drives whole runs over small trees on the test drive and compares the output lines, the errors
// and the bytes left on disk. The first fixture lays out three folders and hands their host paths
// to the shared run request, the first in longpath and the rest in morepaths, so the paths must be
// set before run is called. The table-driven suite after it puts one file through a rewrite per
// row, and whether longpath is set decides which view of the file the run takes.
class SeveralPaths : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        writeFile("one/a.txt", "cat\n");
        writeFile("two/b.txt", "a cat\nno\n");
        writeFile("three/c.txt", "nothing\n");
    }
    // The list must not be empty, since its first entry is taken without a check.
    void searchPaths(const std::vector<std::string>& relative)
    {
        engine::runRequest().params.longpath = shown(relative.front());
        // One test calls this once per case, so paths left from the case before would otherwise be
        // searched again.
        engine::runRequest().params.morepaths.clear();
        for (std::size_t i = 1; i < relative.size(); ++i)
            engine::runRequest().params.morepaths.push_back(shown(relative[i]));
    }
};

TEST_F(SeveralPaths, EachPathIsWalkedInTurnUnderOneSummary)
{
    // The lines are the whole output in order. In the first row "two" comes before "one" as given,
    // and "three" is examined without a match, hence 3 and 2. A missing folder or a pattern
    // without files adds an error but nothing to the counts.
    const struct {
        std::vector<std::string> paths;
        std::vector<std::string> lines;
        std::vector<std::string> errors;
    } cases[] = {
        {{"two", "one", "three"},
         {shown("two/b.txt"), shown("one/a.txt"), "No more files.",
          "3 file(s) examined. 2 contained the search string."},
         {}},
        {{"one", "missing/*.txt", "two"},
         {shown("one/a.txt"), shown("two/b.txt"), "No more files.",
          "2 file(s) examined. 2 contained the search string."},
         {"Invalid path: " + shown("missing") + "/"}},
        {{"missing/*.txt", "one"},
         {shown("one/a.txt"), "No more files.", "1 file(s) examined. 1 contained the search string."},
         {"Invalid path: " + shown("missing") + "/"}},
        {{"one/*.zzz", "one"},
         {shown("one/a.txt"), "No more files.", "1 file(s) examined. 1 contained the search string."},
         {"No files found matching " + shown("one/*.zzz") + ".  "}},  // a host pattern as typed
    };
    // With names only, each matching file gives one line, so the output can be compared whole.
    engine::runRequest().options.names = 1;
    for (const auto& c : cases) {
        ui.errors.clear();
        searchPaths(c.paths);
        run("*.*", "cat");
        EXPECT_EQ(outputLines(), c.lines) << c.paths.front() << " " << c.paths[1];
        EXPECT_EQ(ui.errors, c.errors) << c.paths.front() << " " << c.paths[1];
        EXPECT_EQ(dos::driveTable().size(), 1u);  // every path's drive taken out again
    }
}

TEST_F(SeveralPaths, ARewriteChangesEveryPathsFilesAndOneUndoTakesThemBack)
{
    searchPaths({"one", "two"});
    // With y set no answers are queued; the cancel test below leaves it unset and answers a prompt
    // instead.
    engine::runRequest().options.y = 1;
    run("*.*", "cat", "dog");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(readFile("one/a.txt"), "dog\n");
    EXPECT_EQ(readFile("two/b.txt"), "a dog\nno\n");
    EXPECT_FALSE(exists("one/KORVEXW.000"));
    EXPECT_FALSE(exists("two/KORVEXW.000"));

    // A single undo call has to bring back the files of both paths.
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("one/a.txt"), "cat\n");
    EXPECT_EQ(readFile("two/b.txt"), "a cat\nno\n");
}

TEST_F(SeveralPaths, ACancelEndsTheRunBeforeTheNextPath)
{
    searchPaths({"one", "two"});
    ui.answers = {'C'};
    run("*.*", "cat", "dog");
    EXPECT_EQ(readFile("one/a.txt"), "cat\n");
    EXPECT_EQ(readFile("two/b.txt"), "a cat\nno\n");
    // Unchanged bytes alone would not show that the second path was never reached; the missing
    // heading does.
    EXPECT_FALSE(listed("**** File " + shown("two/b.txt") + " ****"));
}

// Strings, whole words and case as a rewrite on each view meets them: every
// change at the occurrence's own bytes, every other byte kept.
struct Rewrite {
    const char* what;
    bool hostView;
    // The first string goes to run and the others to moresearch, so there must be at least one.
    std::vector<std::string> searches;
    bool ignoreCase, wholeWords;
    std::string before, after;
};

class MatchedRewrite : public EngineTest, public ::testing::WithParamInterface<Rewrite> {};

TEST_P(MatchedRewrite, ReplacesEachOccurrenceAtItsBytes)
{
    const Rewrite& c = GetParam();
    writeFile("T.TXT", c.before);
    if (c.hostView) engine::runRequest().params.longpath = shown("T.TXT");
    engine::runRequest().params.moresearch.assign(c.searches.begin() + 1, c.searches.end());
    engine::runRequest().options.ignorecase = c.ignoreCase;
    engine::runRequest().options.wordregexp = c.wholeWords;
    engine::runRequest().options.y = 1;
    // No input holds "<>", so each one in the result marks exactly one replacement.
    run("C:\\T.TXT", c.searches.front(), "<>");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(readFile("T.TXT"), c.after);
}

// Rows with the same text on both views show where they differ. Ignoring case, the host view
// matches CAFÉ while the DOS view changes only Café, whose É-free spelling differs by an ASCII
// letter. For whole words, é is a letter to the host view, so éfoo stays, but a boundary to the
// DOS view, giving é<>. With "do" and "dog" the longer string wins: "dog" becomes "<>", not "<>g".
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchedRewrite,
    ::testing::Values(
        Rewrite{
            "host case of accented letters", true, {"café"}, true, false, "CAFÉ Café cafe\n", "<> <> cafe\n"},
        Rewrite{"dos case of accented letters",
                false,
                {"café"},
                true,
                false,
                "CAFÉ Café cafe\n",
                "CAFÉ <> cafe\n"},
        Rewrite{"host kelvin sign for k", true, {"k"}, true, false, "\xE2\x84\xAA|k|K\n", "<>|<>|<>\n"},
        Rewrite{"host bytes that are not utf-8",
                true,
                {"caf\xE9"},
                true,
                false,
                "CAF\xE9 CAF\xC9\n",
                "<> CAF\xC9\n"},
        Rewrite{"host whole words",
                true,
                {"foo"},
                false,
                true,
                "foo foobar éfoo foo_ (foo)\n",
                "<> foobar éfoo foo_ (<>)\n"},
        Rewrite{
            "dos whole words", false, {"foo"}, false, true, "foo foobar éfoo foo_\n", "<> foobar é<> foo_\n"},
        Rewrite{"host case keeps dos line ends",
                true,
                {"café"},
                true,
                false,
                "CAFÉ\r\nx\r\ncafé\r\n",
                "<>\r\nx\r\n<>\r\n"},
        Rewrite{"host case beside bytes that are not utf-8",
                true,
                {"é"},
                true,
                false,
                "\xFF"
                "É\xC3\n",
                "\xFF<>\xC3\n"},
        Rewrite{"several strings", true, {"cat", "dog"}, false, false, "cat dog catdog\n", "<> <> <><>\n"},
        Rewrite{
            "several strings the longest first", false, {"do", "dog"}, false, false, "dog do\n", "<> <>\n"}),
    testnames::ByWhat());

}  // namespace
