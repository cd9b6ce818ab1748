// Whether a run did all it was asked to, in every kind of run, for every
// cause that leaves something undone: the console's exit status 2 tells it.
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "dos/dos.h"
#include "engine/rewrite_journal.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

struct Kind {
    const char* what;
    std::int16_t names, testmode;
    const char* replacement;
};

const Kind kinds[] = {
    {"listing", 0, 0, ""},
    {"names only", 1, 0, ""},
    {"test mode", 0, 1, "dog"},
    {"rewriting", 0, 0, "dog"},
};

enum class Cause {
    none,            // nothing goes wrong: the check that the outcome can be complete
    readFault,       // the file cannot be read
    patternGaveUp,   // the search pattern gives up on a record
    recoveryFailed,  // the start could not complete what a killed run left
};

struct CauseCase {
    Cause cause;
    const char* what;
    const char* line;  // what the list says of it ("" for nothing to check here)
};

const CauseCase causes[] = {
    {Cause::none, "nothing wrong", ""},
    {Cause::readFault, "a file not read", " Unable to read {C}/A.TXT"},
    {Cause::patternGaveUp, "a pattern that gave up", " Pattern too complex for line 2 of {C}/A.TXT"},
    // What the start says of it is recovery's own matter.
    {Cause::recoveryFailed, "a recovery not completed", ""},
};

using OutcomeCase = std::tuple<Kind, CauseCase>;

class RunOutcome : public EngineTest, public ::testing::WithParamInterface<OutcomeCase> {
protected:
    // A rewrite killed halfway through its copy back, its work file gone since:
    // the start that takes it up cannot complete it.
    void leaveAnUpdateNobodyCanComplete()
    {
        std::string original, rewrite;
        for (int i = 0; i < 3000; ++i) {
            original += "cat " + std::to_string(i) + "\r\n";
            rewrite += "do " + std::to_string(i) + "\r\n";
        }
        writeFile("TORN/T.TXT", original);
        ASSERT_TRUE(killedAt("overwrite.half", [this] {
            engine::runRequest().options.y = 1;
            run("C:\\TORN\\T.TXT", "cat", "do");
        }));
        for (const auto& entry : std::filesystem::directory_iterator(host("TORN")))
            if (entry.path().filename().string().rfind("KORVEXW.", 0) == 0) std::filesystem::remove(entry);
        EXPECT_GT(recoverInterruptedUpdates(), 0);
    }
};

TEST_P(RunOutcome, IsIncompleteExactlyWhenSomethingWasLeftUndone)
{
    const auto& [kind, cause] = GetParam();
    writeFile("A.TXT", "cat\n");
    if (cause.cause == Cause::recoveryFailed) leaveAnUpdateNobodyCanComplete();
    engine::runRequest().options.names = kind.names;
    engine::runRequest().options.testmode = kind.testmode;
    engine::runRequest().options.y = 1;
    std::string search = "cat";
    if (cause.cause == Cause::patternGaveUp) {
        // 583 a's and a b: (a+)+$ backtracks without end on it.
        writeFile("A.TXT", "cat\n" + std::string(583, 'a') + "b\n");
        engine::runRequest().options.regex = 1;
        search = "(a+)+$|cat";
    }
    if (cause.cause == Cause::readFault) dos::failReadsAfter(0);
    run("A.TXT", search, kind.replacement);
    dos::clearFaults();
    EXPECT_EQ(runIncomplete(), cause.cause != Cause::none);
    if (cause.line[0]) {
        EXPECT_TRUE(listed(onDrive(cause.line))) << cause.line;
    }
    if (cause.cause == Cause::none || cause.cause == Cause::recoveryFailed) {
        EXPECT_TRUE(listed(engine::runRequest().options.names ? shown("A.TXT")
                                                              : "**** File " + shown("A.TXT") + " ****"));
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndCauses, RunOutcome,
                         ::testing::Combine(::testing::ValuesIn(kinds), ::testing::ValuesIn(causes)),
                         [](const ::testing::TestParamInfo<OutcomeCase>& row) {
                             return testnames::fromWords(std::string(std::get<0>(row.param).what) + " " +
                                                         std::get<1>(row.param).what);
                         });

}  // namespace
