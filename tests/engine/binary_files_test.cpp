// Binary files: for a host path, a file with a NUL byte in its first 64 KiB,
// or a matching record holding one, is named as such and never changed, as
// grep names one; --binary (BINARY=Y) and a DOS path search it as text.
#include <string>
#include <vector>

#include "engine/run_outcome.h"
#include "test_names.h"
#include "view_run.h"

namespace {

using Lines = std::vector<std::string>;

// A NUL in the first bytes, before the match.
const std::string nulFirst("x\0y\ncat here\n", 13);
// 80,000 bytes of text, then a matching record with a NUL, then another match.
const std::string textLines = [] {
    std::string text;
    while (text.size() < 80000) text += "plain line\n";
    return text;
}();
const std::string nulLate = "cat first\n" + textLines + std::string("cat\0z\n", 6) + "cat last\n";
// A NUL after the first 64 KiB, in a record that does not match: text.
const std::string nulAside = textLines + std::string("\0 no match\n", 11) + "cat\n";

const std::string notUpdated =
    " Binary file {C}/A.DAT holds the search string: not updated (--binary updates it)";

struct BinaryRun {
    const char* what;
    std::string bytes;
    std::string replacement;
    bool deleting = false, testmode = false, names = false, count = false;
    Lines lines;  // listed before the closing lines
};

void PrintTo(const BinaryRun& r, std::ostream* os)
{
    *os << r.what;
}

const BinaryRun runs[] = {
    {"a listing names a NUL in the first bytes once",
     nulFirst,
     "",
     false,
     false,
     false,
     false,
     {" Binary file {C}/A.DAT matches"}},
    {"a listing lists the records before a matching record with a NUL",
     nulLate,
     "",
     false,
     false,
     false,
     false,
     {"**** File {C}/A.DAT ****", "cat first", " Binary file {C}/A.DAT matches",
      "-- A.DAT contains 1 matching record."}},
    {"a NUL in a record that does not match, after the first bytes, keeps a file text",
     nulAside,
     "",
     false,
     false,
     false,
     false,
     {"**** File {C}/A.DAT ****", "cat", "-- A.DAT contains 1 matching record."}},
    {"a replacing run leaves a NUL in the first bytes alone",
     nulFirst,
     "dog",
     false,
     false,
     false,
     false,
     {notUpdated}},
    {"a replacing run leaves a late matching NUL alone, also its earlier matches",
     nulLate,
     "dog",
     false,
     false,
     false,
     false,
     {notUpdated}},
    {"a deleting run leaves it alone", nulFirst, "", true, false, false, false, {notUpdated}},
    {"test mode says so too", nulLate, "dog", false, true, false, false, {notUpdated}},
    {"a names-only run names it as any other file", nulFirst, "", false, false, true, false, {"{C}/A.DAT"}},
    {"a counting run counts its records as any other file's",
     nulLate,
     "",
     false,
     false,
     false,
     true,
     {"{C}/A.DAT:3"}},
};

class BinaryFiles : public ViewTest, public ::testing::WithParamInterface<BinaryRun> {
protected:
    void play(View view, const BinaryRun& r)
    {
        writeFile("A.DAT", r.bytes);
        engine::runRequest().options.y = 1;
        engine::runRequest().options.deleting = r.deleting ? 1 : 0;
        engine::runRequest().options.testmode = r.testmode ? 1 : 0;
        engine::runRequest().options.names = r.names ? 1 : 0;
        engine::runRequest().options.count = r.count ? 1 : 0;
        runIn(view, "*.DAT", "cat", r.replacement);
    }
};

TEST_P(BinaryFiles, AreNamedAndLeftAloneForAHostPath)
{
    const BinaryRun& r = GetParam();
    play(View::host, r);
    Lines lines = outputLines();
    ASSERT_GE(lines.size(), 2u);
    lines.resize(lines.size() - 2);  // the closing lines
    EXPECT_EQ(lines, onDrive(r.lines));
    EXPECT_EQ(readFile("A.DAT"), r.bytes);
    EXPECT_FALSE(exists("KORVEXW.000"));
    EXPECT_TRUE(ui.asked.empty());
    // A binary file left alone is no failure, and it did hold the search string.
    EXPECT_FALSE(runIncomplete());
    EXPECT_GT(engine::counters().runhits, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, BinaryFiles, ::testing::ValuesIn(runs),
                         [](const auto& row) { return testnames::fromWords(row.param.what); });

// --binary (BINARY=Y), and a DOS path always, take NUL bytes as text: each
// match is changed, every other byte kept.
class BinaryAsText : public ViewTest {};

TEST_F(BinaryAsText, TheyAreChangedByteForByte)
{
    std::string changed = nulLate;
    for (std::size_t at; (at = changed.find("cat")) != std::string::npos;) changed.replace(at, 3, "dog");
    const struct {
        const char* what;
        View view;
        const char* setting;
    } cases[] = {
        {"--binary", View::host, "BINARY=Y"},
        {"a DOS path", View::dos, "BINARY=N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        applySetting(c.setting);
        writeFile("A.DAT", nulLate);
        engine::runRequest().options.y = 1;
        runIn(c.view, "*.DAT", "cat", "dog");
        EXPECT_EQ(readFile("A.DAT"), changed);
        EXPECT_TRUE(listed("--    3 strings replaced. --"));
        EXPECT_FALSE(listed(onDrive(notUpdated)));
    }
}

// A file with no match is no business of the run's, binary or not.
TEST_F(BinaryAsText, WithoutAMatchTheyAreNotNamed)
{
    writeFile("A.DAT", nulFirst);
    runIn(View::host, "*.DAT", "zzz");
    EXPECT_EQ(outputLines(), (Lines{"No more files.", "1 file(s) examined."}));
}

}  // namespace
