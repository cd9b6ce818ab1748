// Reading a journal's lines back: a line that does not read is refused, and
// changes nothing of what the lines before it said.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/file_fingerprint.h"
#include "engine/journal_lines.h"
#include "test_names.h"

namespace {

// A journal line as a run writes it: its fields, then the check of them.
std::string line(const std::string& fields)
{
    char check[12];
    // The check is over the fields alone, without the space before it or the line feed; its eight
    // digits and the ending null take 9 of the 12 bytes.
    std::snprintf(check, sizeof check, "%08x", fnv1a32(fields.data(), fields.size()));
    return fields + " " + check + "\n";
}

const std::string work = "/t/KORVEXW.000";
// Two lines that read: the work file is made as 2049:13, then the copy back from that same
// identity to /t/A.TXT, 2049:12, begins.
const std::string madeAndCopying =
    line("W 2049:13 " + work) +
    line("C 2049:12 2049:13 4:0000000000001111 4:0000000000002222 811c9dc5 /t/A.TXT " + work + " -");

struct RefusedLine {
    const char* what;
    // Held without a check: line() adds a right one, so only the fields themselves can get the
    // line refused.
    std::string fields;
};

class JournalLine : public ::testing::TestWithParam<RefusedLine> {};

TEST_P(JournalLine, ThatDoesNotReadLeavesTheCopyBackBeforeIt)
{
    const journal_lines::Journal journal = journal_lines::parse(madeAndCopying + line(GetParam().fields));
    // Lines count from 1: two good ones come first, so the bad one is 3.
    EXPECT_EQ(journal.refused, std::vector<long>{3});
    ASSERT_EQ(journal.fates.count(work), 1u);
    const journal_lines::WorkFileFate& fate = journal.fates.at(work);
    EXPECT_TRUE(fate.copying);
    EXPECT_EQ(fate.copy.target, "/t/A.TXT");
    EXPECT_TRUE(fate.made);
    // Each bad line names this same work file, so one applied in part could show in these flags.
    EXPECT_FALSE(fate.named);
    EXPECT_FALSE(fate.done);
}

// The last case has twenty nines, more than 64 bits hold (at most 18446744073709551615).
INSTANTIATE_TEST_SUITE_P(Cases, JournalLine,
                         ::testing::Values(RefusedLine{"work file without its identity", "W 2049 " + work},
                                           RefusedLine{"work file whose identity is no number",
                                                       "W x:13 " + work},
                                           RefusedLine{"work file without its inode", "W 2049: " + work},
                                           RefusedLine{"work file named at no time", "N x " + work},
                                           RefusedLine{"work file named at a time out of range",
                                                       "N 99999999999999999999 " + work}),
                         testnames::ByWhat());

}  // namespace
