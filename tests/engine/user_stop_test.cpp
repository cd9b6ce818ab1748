// A run stopped by the user as the desktop window stops it (engine::stopByUser
// from the front end, here as a file's status message is shown): where the
// stop is taken, the closing lines, and files that come out whole with a
// record that takes the stopped run back.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/undo_command.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

// Six files, three in C:\T and three in C:\T\SUB, walked in this order.
const std::vector<std::string> kFiles = {"T/A.TXT",     "T/B.TXT",     "T/C.TXT",
                                         "T/SUB/D.TXT", "T/SUB/E.TXT", "T/SUB/F.TXT"};
const std::string kText = "one cat\r\nno match\r\ntwo cat\r\n";

// When the front end gives the stop: as the status message of the at-th file
// is shown (the file is opened, its first look not begun), as the at-th file
// heading is listed, as the at-th question is asked (a rewrite has begun; all
// are answered Yes), or before the run (a stop of no run, which the next run
// clears).
enum class When { atStatus, atHeading, atQuestion, beforeRun };

struct StopCase {
    const char* what;
    const char* replacement;  // "" for none
    bool deleting, testmode, names;
    When when;
    int at;
    std::vector<std::string> closing;      // the last lines of the list
    std::vector<std::string> changed;      // the files the run changed
    std::vector<std::string> listedNames;  // files whose heading or name is listed
    bool hostPath = false;                 // typed as this computer's path, walked by its rules
};

class UserStop : public EngineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(UserStop, EndsTheRunInOrderWithEveryFileWhole)
{
    const StopCase& c = GetParam();
    for (const std::string& f : kFiles) writeFile(f, kText);
    engine::RunRequest& request = engine::runRequest();
    request.options.recurse = 1;
    // No questions but where the stop is given at one: only the stop ends the run early.
    request.options.y = c.when == When::atQuestion ? 0 : 1;
    ui.answers.assign(2 * kFiles.size(), 'Y');
    request.options.deleting = c.deleting;
    request.options.testmode = c.testmode;
    request.options.names = c.names;
    int statuses = 0, headings = 0, questions = 0;
    ui.onAsk = [&] {
        if (c.when == When::atQuestion && ++questions == c.at) engine::stopByUser();
    };
    ui.onStatus = [&] {
        if (c.when == When::atStatus && ++statuses == c.at) engine::stopByUser();
    };
    ui.onLine = [&](const MyString& line) {
        if (c.when == When::atHeading && line.buf && std::string(line.buf).rfind("**** File ", 0) == 0 &&
            ++headings == c.at)
            engine::stopByUser();
    };
    if (c.when == When::beforeRun) engine::stopByUser();
    if (c.hostPath) request.params.longpath = shown("T") + "/*.TXT";
    run("C:\\T\\*.TXT", "cat", c.replacement);

    const std::vector<std::string> lines = outputLines();
    ASSERT_GE(lines.size(), c.closing.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.closing.size()), lines.end()),
              c.closing);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " Stopped by the user."),
              c.when == When::beforeRun ? 0 : 1);

    std::vector<std::string> listedNames;
    for (const std::string& f : kFiles)
        if (listed("**** File " + shown(f) + " ****") || listed(shown(f))) listedNames.push_back(f);
    EXPECT_EQ(listedNames, c.listedNames);

    // Whole: each file as it was, or changed all through; no work file anywhere.
    const std::string after =
        c.deleting ? std::string("no match\r\n") : std::string("one dog\r\nno match\r\ntwo dog\r\n");
    std::vector<std::string> changed;
    for (const std::string& f : kFiles) {
        const std::string bytes = readFile(f);
        EXPECT_TRUE(bytes == kText || bytes == after) << f;
        if (bytes != kText) changed.push_back(f);
    }
    EXPECT_EQ(changed, c.changed);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        EXPECT_NE(entry.path().filename().string().rfind("KORVEXW.", 0), 0u) << entry.path();

    // The stopped run is kept like any other: its undo puts back what it changed.
    if (!c.changed.empty()) {
        undoBegin(0, false);
        for (const std::string& f : kFiles) EXPECT_EQ(readFile(f), kText) << f;
    }
}

const std::vector<std::string> kAll = kFiles;
const std::vector<std::string> kStopped2 = {" Stopped by the user.", "2 file(s) examined."};
const std::vector<std::string> kSummaryStopped2 = {" ", " Stopped by the user.", "2 file(s) examined."};

// Each row laid out as a table reads, not as the formatter would.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, UserStop,
    ::testing::Values(
        // A file only read stops where it is: the second file's records are not listed.
        StopCase{"listing stopped as the second file opens", "", false, false, false, When::atStatus, 2,
                 kStopped2, {}, {"T/A.TXT"}},
        StopCase{"listing stopped at the second file's first record", "", false, false, false, When::atHeading, 2,
                 kStopped2, {}, {"T/A.TXT", "T/B.TXT"}},
        StopCase{"names only stopped as the second file opens", "", false, false, true, When::atStatus, 2,
                 {" Stopped by the user.", "2 file(s) examined. 1 contained the search string."}, {}, {"T/A.TXT"}},
        // Before its rewrite begins a file is left as it was; once begun, the
        // rewrite and its copy back are finished and the run stops before the next.
        StopCase{"replacing stopped as the second file opens", "dog", false, false, false, When::atStatus, 2,
                 kSummaryStopped2, {"T/A.TXT"}, {"T/A.TXT"}},
        StopCase{"replacing stopped inside the second file's rewrite", "dog", false, false, false,
                 When::atQuestion, 3, kSummaryStopped2, {"T/A.TXT", "T/B.TXT"}, {"T/A.TXT", "T/B.TXT"}},
        StopCase{"deleting stopped inside the second file's rewrite", "", true, false, false, When::atQuestion, 3,
                 kSummaryStopped2, {"T/A.TXT", "T/B.TXT"}, {"T/A.TXT", "T/B.TXT"}},
        StopCase{"replacing stopped inside a subfolder's rewrite", "dog", false, false, false, When::atQuestion, 7,
                 {" ", " Stopped by the user.", "4 file(s) examined."},
                 {"T/A.TXT", "T/B.TXT", "T/C.TXT", "T/SUB/D.TXT"}, {"T/A.TXT", "T/B.TXT", "T/C.TXT", "T/SUB/D.TXT"}},
        // Test mode writes nothing: it stops inside the file as a listing does.
        StopCase{"test mode stopped inside the second file", "dog", false, true, false, When::atHeading, 2,
                 {" Stopped by the user.", "2 file(s) examined."}, {}, {"T/A.TXT", "T/B.TXT"}},
        StopCase{"listing of a host path stopped as the second file opens", "", false, false, false, When::atStatus, 2,
                 kStopped2, {}, {"T/A.TXT"}, true},
        StopCase{"replacing a host path stopped inside a subfolder's rewrite", "dog", false, false, false,
                 When::atQuestion, 7, {" ", " Stopped by the user.", "4 file(s) examined."},
                 {"T/A.TXT", "T/B.TXT", "T/C.TXT", "T/SUB/D.TXT"}, {"T/A.TXT", "T/B.TXT", "T/C.TXT", "T/SUB/D.TXT"}, true},
        StopCase{"a stop given before the run", "dog", false, false, false, When::beforeRun, 0,
                 {" ", "No more files.", "6 file(s) examined."}, kAll, kAll}),
    testnames::ByWhat{});
// clang-format on

}  // namespace
