// Where each listed line comes from, as a run describes it: the record's
// number and its byte offset in the file as it is on disk (CRs and all),
// its text as read, every occurrence in it; the records around a match and
// the gaps between their groups; each change with what replaced it.
#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "test_names.h"

namespace {

using Role = engine::LineSource::Role;

// The file's lines as the disk has them: where each starts, its text with the CRs dropped.
struct DiskLine {
    long long offset;
    std::string text;
};

std::vector<DiskLine> diskLines(const std::string& bytes)
{
    std::vector<DiskLine> lines;
    for (std::size_t from = 0; from < bytes.size();) {
        std::size_t end = bytes.find('\n', from);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string text;
        for (std::size_t i = from; i < end; ++i)
            if (bytes[i] != '\r') text += bytes[i];
        lines.push_back({static_cast<long long>(from), text});
        from = end;
    }
    return lines;
}

struct Described {
    const char* what;
    std::string bytes;
    long before = 0, after = 0;
    bool context = false;
    bool rewrite = false;  // -y --replace=Q instead of a listing
    bool testmode = false;
};

class LineSources : public EngineTest, public ::testing::WithParamInterface<Described> {};

TEST_P(LineSources, NameTheRecordAsTheDiskHoldsIt)
{
    const Described& c = GetParam();
    writeFile("A.TXT", c.bytes);
    engine::runRequest().options.describe = 1;
    engine::runRequest().options.context = c.context ? 1 : 0;
    engine::runRequest().options.beforeContext = c.before;
    engine::runRequest().options.afterContext = c.after;
    engine::runRequest().options.y = c.rewrite ? 1 : 0;
    engine::runRequest().options.testmode = c.testmode ? 1 : 0;
    run("C:\\A.TXT", "abc", c.rewrite ? "Q" : "");
    ASSERT_TRUE(ui.errors.empty());

    const std::vector<DiskLine> disk = diskLines(c.bytes);
    long lastLine = 0;
    std::vector<Role> roles;
    for (long i = 0; i < engine::outputList().count(); ++i) {
        const auto& source = engine::outputList()[i].source;
        if (!source) continue;
        roles.push_back(source->role);
        EXPECT_EQ(source->file, shown("A.TXT"));
        if (source->role == Role::heading || source->role == Role::fileEnd) continue;
        SCOPED_TRACE("line " + std::to_string(source->line));
        ASSERT_GE(source->line, 1);
        ASSERT_LE(source->line, static_cast<long>(disk.size()));
        const DiskLine& expected = disk[static_cast<std::size_t>(source->line - 1)];
        if (source->role == Role::gap) {
            EXPECT_GT(source->line, lastLine + 1) << "a gap only where records are left out";
            continue;
        }
        EXPECT_EQ(source->offset, expected.offset);
        if (source->role == Role::change) {
            // The record as it was before this change; the one occurrence changed, and by what.
            ASSERT_EQ(source->spans.size(), 1u);
            EXPECT_EQ(source->text.substr(static_cast<std::size_t>(source->spans[0].start), 3), "abc");
            EXPECT_EQ(source->replacement, "Q");
            continue;
        }
        EXPECT_EQ(source->text, expected.text);
        if (source->role == Role::match) {
            std::vector<int> starts;
            for (std::size_t at = expected.text.find("abc"); at != std::string::npos;
                 at = expected.text.find("abc", at + 3))
                starts.push_back(static_cast<int>(at));
            ASSERT_EQ(source->spans.size(), starts.size());
            for (std::size_t k = 0; k < starts.size(); ++k) {
                EXPECT_EQ(source->spans[k].start, starts[k]);
                EXPECT_EQ(source->spans[k].end, starts[k] + 3);
            }
        } else if (source->role == Role::context) {
            EXPECT_TRUE(source->spans.empty());
        }
        // A rewrite lists a record once for each occurrence it asks about.
        if (source->role == Role::match || source->role == Role::context) {
            if (c.rewrite)
                EXPECT_GE(source->line, lastLine) << "records in the order of the file";
            else
                EXPECT_GT(source->line, lastLine) << "records in the order of the file";
            lastLine = source->line;
        }
    }
    // A rewrite tells each occurrence changed; a listing changes none.
    long occurrences = 0;
    for (const DiskLine& line : disk)
        for (std::size_t at = line.text.find("abc"); at != std::string::npos;
             at = line.text.find("abc", at + 3))
            ++occurrences;
    EXPECT_EQ(std::count(roles.begin(), roles.end(), Role::change), c.rewrite ? occurrences : 0);
    ASSERT_FALSE(roles.empty());
    EXPECT_EQ(roles.front(), Role::heading);
    EXPECT_EQ(roles.back(), Role::fileEnd);
}

const std::string mixedEnds = "abc 1\r\nno\r\nx abc abc\nno\r\n\r\nno\nno\nabc at last";

INSTANTIATE_TEST_SUITE_P(Runs, LineSources,
                         ::testing::Values(Described{"a listing of lines with CR LF and LF ends", mixedEnds},
                                           Described{"with a record before and after", mixedEnds, 1, 1, true},
                                           Described{"with records after only", mixedEnds, 0, 3, true},
                                           Described{"with context of none", mixedEnds, 0, 0, true},
                                           Described{"a rewrite's changes", mixedEnds, 0, 0, false, true},
                                           Described{"a test run's changes", mixedEnds, 0, 0, false, true,
                                                     true},
                                           Described{"a last line without its line feed", "no\nabc"}),
                         testnames::ByWhat{});

}  // namespace
