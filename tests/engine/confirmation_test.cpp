// Prompting runs: what each answer does to the listing and to the files.
#include <string>
#include <vector>

#include "engine/rewrite_journal.h"
#include "engine_fixture.h"

namespace {

// Used twice over: as the line expected in the listing and as the text handed to the dialog.
const std::string question = " Replace the above record with the following?";

// Answers are queued before the run and used up one per question, so the letters in a test read in
// the order of its questions: Y yes, N no, X next file, C cancel, H help.
class Confirmation : public EngineTest {
protected:
    void answer(const std::string& buttons)
    {
        // Going through unsigned char keeps a byte above 127 from turning negative where char is
        // signed.
        for (char b : buttons) ui.answers.push_back(static_cast<unsigned char>(b));
    }
    std::vector<std::string> tail(std::size_t n)
    {
        const std::vector<std::string> lines = outputLines();
        // Asking for more lines than there are gives all of them; without the min the iterator
        // would move before the beginning.
        return {lines.end() - static_cast<long>(std::min(n, lines.size())), lines.end()};
    }
};

TEST_F(Confirmation, YesThenNo)
{
    writeFile("A.TXT", "one cat two cat\n");
    // Two matches in one record give two questions. Y turns the first cat into dog, and the second
    // question starts from that text; N then keeps "one dog two cat", which is what gets written.
    answer("YN");
    run("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "one dog two cat\n");
    // The record is listed again before the second question, as it stands by then. The totals
    // differ in what they count: one matching record, one string replaced.
    EXPECT_EQ(outputLines(),
              (std::vector<std::string>{
                  onDrive("**** File {C}/A.TXT ****"), "one cat two cat", question, "one dog two cat",
                  "Replaced.", "one dog two cat", question, "one dog two dog", "Not replaced.",
                  "-- A.TXT contains 1 matching record.", "--    1 strings replaced. --", " ",
                  "No more files.", "1 file(s) examined."}));
    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[0].before, "one ");
    EXPECT_EQ(ui.asked[0].match, "cat");
    // The three parts together make up the whole record, its line feed included.
    EXPECT_EQ(ui.asked[0].after, " two cat\n");
    EXPECT_TRUE(ui.asked[0].preview);
    EXPECT_EQ(ui.asked[0].replacement, "dog");
    EXPECT_STREQ(ui.asked[0].question, question.c_str());
    EXPECT_EQ(ui.asked[1].before, "one dog two ");  // the first answer already applied
    EXPECT_FALSE(exists("KORVEXW.000"));
}

TEST_F(Confirmation, NextFileKeepsEarlierChangesAndCopiesTheRest)
{
    writeFile("A.TXT", "a1\na2\na3\na4\n");
    writeFile("B.TXT", "a\n");
    // Y goes to a1, X to a2 and N to the record of B.TXT.
    answer("YXN");
    run("*.TXT", "a", "b");
    EXPECT_EQ(readFile("A.TXT"), "b1\na2\na3\na4\n");
    EXPECT_EQ(readFile("B.TXT"), "a\n");
    EXPECT_EQ(ui.asked.size(), 3u);
    // Only a1 and a2 are counted, though four records hold the string: after X the rest of the
    // file is copied without being searched.
    EXPECT_TRUE(listed("-- A.TXT contains 2 matching records."));
    EXPECT_TRUE(listed(onDrive("**** File {C}/B.TXT ****")));
    EXPECT_EQ(tail(2), (std::vector<std::string>{"No more files.", "2 file(s) examined."}));
}

TEST_F(Confirmation, CancelLeavesTheCurrentFileAndKeepsEarlierOnes)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\ncat\n");
    writeFile("C.TXT", "cat\n");
    // The first Y finishes A.TXT, the second accepts the first record of B.TXT, and C comes at its
    // second record.
    answer("YYC");
    run("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    // The change already accepted in this file is given up with the rest. That is the difference
    // from X, which keeps it.
    EXPECT_EQ(readFile("B.TXT"), "cat\ncat\n");
    EXPECT_EQ(readFile("C.TXT"), "cat\n");
    EXPECT_FALSE(exists("KORVEXW.000"));
    // Neither a summary of B.TXT nor "No more files." appears, because the walk was broken off;
    // C.TXT is not among the 2 examined.
    EXPECT_EQ(tail(4), (std::vector<std::string>{"cat", question, "dog", "2 file(s) examined."}));
    EXPECT_TRUE(engine::runStopped());
}

TEST_F(Confirmation, HelpShowsHelpAndAsksTheSameQuestionAgain)
{
    writeFile("A.TXT", "cat\n");
    // H settles nothing: record, question and preview are listed a second time, and the Y after it
    // answers the same match.
    answer("HY");
    run("*.TXT", "cat", "dog");
    EXPECT_EQ(ui.helpCalls, 1);
    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[1].before, ui.asked[0].before);
    EXPECT_EQ(outputLines(),
              (std::vector<std::string>{onDrive("**** File {C}/A.TXT ****"), "cat", question, "dog", "cat",
                                        question, "dog", "Replaced.", "-- A.TXT contains 1 matching record.",
                                        "--    1 strings replaced. --", " ", "No more files.",
                                        "1 file(s) examined."}));
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
}

TEST_F(Confirmation, DeletingAsksOncePerRecordWithoutPreview)
{
    writeFile("A.TXT", "abc abc\nkeep\n");
    engine::runRequest().options.deleting = 1;
    answer("N");
    // The record holds abc twice but is asked about once, since deleting concerns the record as a
    // whole.
    run("*.TXT", "abc");
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_FALSE(ui.asked[0].preview);
    EXPECT_STREQ(ui.asked[0].question, " Delete the above record?");
    EXPECT_EQ(outputLines(),
              (std::vector<std::string>{onDrive("**** File {C}/A.TXT ****"), "abc abc",
                                        " Delete the above record?", "Not deleted.",
                                        "-- A.TXT contains 1 matching record.", "--    0 records deleted. --",
                                        " ", "No more files.", "1 file(s) examined."}));
    EXPECT_EQ(readFile("A.TXT"), "abc abc\nkeep\n");  // nothing deleted: never rewritten
}

TEST_F(Confirmation, ADialogClosedWithoutAButtonCountsAsNoWithoutALine)
{
    writeFile("A.TXT", "cat\n");
    // The length is given explicitly because a literal "\0" would convert to an empty string and
    // queue no answer at all.
    answer(std::string(1, '\0'));
    run("*.TXT", "cat", "dog");
    // Compared with N, only the line "Not replaced." is absent; the summary and the count of 0 are
    // listed as usual.
    EXPECT_EQ(outputLines(), (std::vector<std::string>{onDrive("**** File {C}/A.TXT ****"), "cat", question,
                                                       "dog", "-- A.TXT contains 1 matching record.",
                                                       "--    0 strings replaced. --", " ", "No more files.",
                                                       "1 file(s) examined."}));
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
}

TEST_F(Confirmation, DialogSeesControlCharactersShownHarmlessly)
{
    writeFile("A.TXT", "a\tcat\n");
    answer("N");
    run("*.TXT", "cat", "d~tg");
    ASSERT_EQ(ui.asked.size(), 1u);
    // The tab in the record reaches the dialog as the byte 4, and so does the one that ~t makes in
    // the replacement. The file itself keeps its tab.
    EXPECT_EQ(ui.asked[0].before, "a\x04");
    EXPECT_EQ(ui.asked[0].replacement, "d\x04g");
}

TEST_F(Confirmation, RecordLimitStopsTheWalkBeforeAnyQuestion)
{
    // The new record would have 578 + 9 = 587 bytes before its line feed, more than the 584 that
    // the message names.
    const std::string record = std::string(578, 'x') + "cat\n";
    writeFile("A.TXT", record);
    writeFile("B.TXT", "cat\n");
    // These answers must stay unused: if a question were asked after all, a Y would change a file
    // and the test would notice.
    answer("YY");
    run("*.TXT", "cat", "dogdogdog");
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(ui.errors, std::vector<std::string>{"New record contains more than the maximun 584 bytes."});
    // The error ends the whole walk, not just this file: A.TXT gets no summary and B.TXT is not
    // examined.
    EXPECT_EQ(outputLines(),
              (std::vector<std::string>{onDrive("**** File {C}/A.TXT ****"), "1 file(s) examined."}));
    EXPECT_EQ(readFile("A.TXT"), record);
    EXPECT_EQ(readFile("B.TXT"), "cat\n");
    EXPECT_FALSE(exists("KORVEXW.000"));
}

TEST_F(Confirmation, ARecordReachingTheLimitExactlyIsStillChanged)
{
    writeFile("A.TXT", std::string(578, 'x') + "cat\n");
    engine::runRequest().options.y = 1;
    // Without the line feed this is 584 bytes, the very number in the message, so the limit itself
    // is still allowed.
    run("*.TXT", "cat", "dogdog");  // 578 + 6 + line feed = 585
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(readFile("A.TXT"), std::string(578, 'x') + "dogdog\n");
}

TEST_F(Confirmation, OutOfMemoryWhileListingTheQuestionChangesNothing)
{
    writeFile("A.TXT", "cat\n");
    engine::limitListForTests(2);  // the heading and the record; the question is refused
    // The Y is there so that a question asked in spite of the full list would change the file.
    answer("Y");
    run("*.TXT", "cat", "dog");
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(ui.quitCalls, 1);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_FALSE(exists("KORVEXW.000"));
}

// A's summary is refused (heading, record, question, replacement and
// "Replaced." fit). A run that asks finishes A before it goes on: A is
// rewritten, B never reached. One that does not ask holds what follows A
// until its batch's barrier: memory runs out at B's heading, and A, whose
// ending the list could not keep, is left as it was with B.
TEST_F(Confirmation, OutOfMemoryAfterAFileWasDoneStopsBeforeTheNextFile)
{
    struct Case {
        bool asking;
        const char* a;  // A afterwards
        long examined;
    };
    // Both cases run in one fixture, so the files, the list limit and the count of quit calls are
    // set anew for each. In the second case nothing is asked and the queued answers stay unread.
    for (const Case& c : {Case{true, "dog\n", 1}, Case{false, "cat\n", 2}}) {
        SCOPED_TRACE(c.asking ? "asking" : "not asking");
        writeFile("A.TXT", "cat\n");
        writeFile("B.TXT", "cat\n");
        engine::runRequest().options.y = c.asking ? 0 : 1;
        answer("YY");
        engine::limitListForTests(5);
        ui.quitCalls = 0;
        run("*.TXT", "cat", "dog");
        EXPECT_EQ(ui.quitCalls, 1);
        EXPECT_EQ(readFile("A.TXT"), c.a);
        EXPECT_EQ(readFile("B.TXT"), "cat\n");
        // The count shows how far the walk came: 1 when it stopped before B.TXT, 2 when it had
        // already begun it.
        EXPECT_EQ(engine::counters().files, c.examined);
        EXPECT_FALSE(exists("KORVEXW.000"));
        EXPECT_FALSE(exists("KORVEXW.001"));
        EXPECT_EQ(engine::outputList().count(), 0);  // emptied by the stop, nothing listed after it
        // Nothing is left half done: nothing to finish at the next start.
        abandonJournal();
        EXPECT_EQ(recoverInterruptedUpdates(), 0);
        // Read once more after the recovery, which must not have changed A.TXT either way.
        EXPECT_EQ(readFile("A.TXT"), c.a);
    }
}

TEST_F(Confirmation, OutOfMemoryInsideAFileLeavesItAlone)
{
    writeFile("A.TXT", "cat\n");
    engine::runRequest().options.y = 1;
    engine::limitListForTests(4);  // "Replaced." is refused
    run("*.TXT", "cat", "dog");
    EXPECT_EQ(ui.quitCalls, 1);
    // Memory runs out after the new record was listed but before the file was finished, so the
    // file keeps all its old bytes.
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_FALSE(exists("KORVEXW.000"));
}

}  // namespace
