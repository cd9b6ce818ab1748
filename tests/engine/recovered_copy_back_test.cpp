// A copy back cut short, as the journal names it, with the hashes of either
// kind (XXH3 as this program writes them, FNV-1a as earlier programs did):
// the next start finishes it from each state a torn copy leaves, and leaves
// a file changed since alone.
#include <cctype>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "dos/host_file.h"
#include "dos/stream.h"
#include "engine/journal_lines.h"
#include "engine/rewrite_journal.h"
#include "engine/state_folder.h"
#include "engine_fixture.h"
#include "planted_journal.h"

namespace {

// Plants what an interrupted copy back leaves behind: a target in some torn state, the work file
// with the new text, and a journal naming both. recoverInterruptedUpdates then works from the
// journal, and the test checks the target, the work file and the first output line of the next
// run. The texts are sized in pages because a journal entry holds page hashes of the original. A
// separate test sends one journal line through writing and parsing, without touching a file.
constexpr std::size_t page = dos::overwritePage;

// Cycles through seven characters from fill on: 'a' gives abcdefgabc and so on, 'K' gives
// KLMNOPQKLM. The two texts therefore differ at every position, and neither holds the '!' that
// marks a later change.
std::string pages(char fill, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(fill + i % 7);
    return text;
}

const std::string original = pages('a', 5 * page + 100);
// It ends 50 bytes into its fourth page, so the cut falls inside a page that also holds bytes of
// the original.
const std::string rewrite = pages('K', 3 * page + 50);  // shorter: the copy back cuts the file

struct TornState {
    const char* what;
    std::string bytes;  // the file as the crash left it
    bool finished;      // the next start completes the copy back from it
};

// GoogleTest finds this by the argument's type and prints the short description instead of the raw
// bytes of the struct.
void PrintTo(const TornState& s, std::ostream* os)
{
    *os << s.what;
}

// In the states that can be finished, each byte comes from the rewrite or the original at its own
// position. The last two carry a '!' that belongs to neither text: one replaces the original's
// last byte, the other stands right after the rewrite's end, in the page the cut goes through.
const TornState states[] = {
    {"untouched", original, true},
    {"the rewrite's first pages, then the original's",
     rewrite.substr(0, 2 * page) + original.substr(2 * page), true},
    {"the whole rewrite, then the original's tail", rewrite + original.substr(rewrite.size()), true},
    {"the whole rewrite", rewrite, true},
    {"changed since in its last page", original.substr(0, original.size() - 1) + "!", false},
    {"changed since in the page of the cut", rewrite + "!" + original.substr(rewrite.size() + 1), false},
};

class RecoveredCopyBack : public EngineTest,
                          public ::testing::WithParamInterface<std::tuple<HashKind, TornState>> {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        forgetStateFolder();
        state = stateHome + "/korvex";
        // The test plants its journal here before any run, so the folder has to exist already.
        ASSERT_EQ(dos::makePrivateFolder(state), 0);
    }
    std::string state;
};

TEST_P(RecoveredCopyBack, FinishesATornCopyOrLeavesAChangedFileAlone)
{
    const auto& [kind, torn] = GetParam();
    writeFile("A.TXT", original);
    writeFile("KORVEXW.000", rewrite);
    const std::string target = host("A.TXT"), work = host("KORVEXW.000");
    // Made while A.TXT still holds the original: the entry must describe the file before the copy
    // began, not the torn bytes written next.
    CopyBackEntry entry = planted::copyBack(target, work, kind);
    ASSERT_EQ(entry.original.kind, kind);
    writeFile("A.TXT", torn.bytes);
    // Taken again after the second write, so that the entry names the file as it now stands and
    // only its bytes decide the outcome.
    entry.targetId = planted::idOf(target);
    planted::writeJournal(
        state + "/rewrite-4242-1.journal",
        {journal_lines::workFileLine(work, planted::idOf(work)), journal_lines::copyBackLine(entry)});

    // The result counts the updates that could not be completed.
    EXPECT_EQ(recoverInterruptedUpdates(), torn.finished ? 0 : 1);
    // The recovery's message is read from the list of the next run, where it comes first.
    run("A.TXT", "nothing");
    if (torn.finished) {
        EXPECT_EQ(readFile("A.TXT"), rewrite);
        EXPECT_FALSE(exists("KORVEXW.000"));
        EXPECT_EQ(outputLines().front(),
                  " The interrupted update of " + target + " was completed from " + work);
    } else {
        // Neither text may be lost: the changed file keeps its bytes and the work file stays as
        // the only copy of the new ones.
        EXPECT_EQ(readFile("A.TXT"), torn.bytes);
        EXPECT_EQ(readFile("KORVEXW.000"), rewrite);
        EXPECT_EQ(outputLines().front(), " The interrupted update of " + target +
                                             " was not completed: the file was changed since; its new text "
                                             "is kept in " +
                                             work);
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndStates, RecoveredCopyBack,
                         ::testing::Combine(::testing::Values(HashKind::fnv, HashKind::xxh3),
                                            ::testing::ValuesIn(states)),
                         [](const ::testing::TestParamInfo<std::tuple<HashKind, TornState>>& row) {
                             // Test names may hold only letters, digits and underscores, so "the
                             // whole rewrite" becomes Fnv_thewholerewrite. Two descriptions must
                             // not become equal once their other characters are dropped.
                             std::string name = std::get<0>(row.param) == HashKind::fnv ? "Fnv_" : "Xxh3_";
                             for (const char* c = std::get<1>(row.param).what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// The journal line keeps every hash whole, of either kind.
TEST(CopyBackLine, ReadsBackAsWritten)
{
    for (const HashKind kind : {HashKind::fnv, HashKind::xxh3}) {
        // The FNV-1a value fills 32 bits with the top bit set, the XXH3 value needs more than 32,
        // so a narrower or signed reading would show.
        const std::uint64_t wide = kind == HashKind::fnv ? 0x89abcdefu : 0x0123456789abcdefull;
        CopyBackEntry e;
        // The blank in the name checks that a path is not split at it.
        e.target = "/t/A B.TXT";
        e.targetId = {2049, 12};
        e.work = "/t/KORVEXW.000";
        e.workId = {2049, 13};
        e.original = FileFingerprint{9000, wide, kind};
        e.rewrite = FileFingerprint{4, wide ^ 1, kind};
        // A zero and a shortened value (0x89abcde for FNV-1a) check that hashes of fewer digits
        // keep their value and place.
        e.originalPages = {wide, 0, wide >> 4};
        e.originalCut = wide >> 8;
        const journal_lines::Journal journal = journal_lines::parse(journal_lines::copyBackLine(e));
        ASSERT_TRUE(journal.refused.empty());
        ASSERT_EQ(journal.fates.count(e.work), 1u);
        const CopyBackEntry& read = journal.fates.at(e.work).copy;
        EXPECT_EQ(read.original, e.original);
        EXPECT_EQ(read.rewrite, e.rewrite);
        EXPECT_EQ(read.originalPages, e.originalPages);
        EXPECT_EQ(read.originalCut, e.originalCut);
        EXPECT_EQ(read.target, e.target);
    }
}

}  // namespace
