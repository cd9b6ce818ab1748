// korvex in pipes and on terminals: which stream carries what, NUL-ended names,
// line numbers, colour by the environment, and the exit status of each ending.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "korvex_process.h"

namespace {

using Lines = std::vector<std::string>;

using KorvexOutput = KorvexTest;

TEST_F(KorvexOutput, APipeReadsTheListingAloneAndATerminalSeesEverythingInOrder)
{
    struct Case {
        Lines args;
        std::string out, err;
    };
    const std::string closing = "No more files.\n2 file(s) examined.\n";
    const std::string a = tree.host("a.txt"), b = tree.host("sub/b.txt");
    const Case cases[] = {
        {{"-rl", tree.host("*.txt"), "abc"},
         a + "\n" + b + "\n",
         "No more files.\n2 file(s) examined. 2 contained the search string.\n"},
        {{"-rl0", tree.host("*.txt"), "abc"},
         a + '\0' + b + '\0',
         "No more files.\n2 file(s) examined. 2 contained the search string.\n"},
        {{"-rl", "-0", "--no-null", tree.host("*.txt"), "abc"},
         a + "\n" + b + "\n",
         "No more files.\n2 file(s) examined. 2 contained the search string.\n"},
        {{"--line-number", tree.host("a.txt"), "abc"},
         "**** File " + a + " ****\n1:abc\n2:xabcx\n-- a.txt contains 2 matching records.\n",
         "No more files.\n1 file(s) examined.\n"},
        // The record and the new record it would become, both with the line's number.
        {{"--line-number", "-t", "-y", "--replace=Q", tree.host("a.txt"), "xabcx"},
         "**** File " + a +
             " ****\n2:xabcx\n Replace the above record with the following?\n2:Q\nReplaced.\n"
             "-- a.txt contains 1 matching record.\n--    1 strings would have been replaced. TEST MODE --\n "
             "\n",
         "No more files.\n1 file(s) examined.\n"},
        // For tools, the whole list in order on standard output.
        {{"--attrs", "-r", tree.host("*.txt"), "zzz"},
         "1\t-1\t0\t-1\t0\tNo more files.\n1\t-1\t0\t-1\t0\t2 file(s) examined.\n",
         ""},
        {{"-r", tree.host("*.txt"), "zzz"}, "", closing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const KorvexRun piped = tree.run(c.args);
        EXPECT_EQ(piped.out, c.out);
        EXPECT_EQ(piped.err, c.err);
    }
    // On a terminal the closing lines follow the listing on standard output.
    SampleTree::Setup terminal;
    terminal.terminal = true;
    terminal.env = {"TERM=dumb"};
    const KorvexRun shown = tree.run({"-rl", tree.host("*.txt"), "abc"}, terminal);
    EXPECT_EQ(shown.out,
              a + "\n" + b + "\nNo more files.\n2 file(s) examined. 2 contained the search string.\n");
}

// A rewriting run lists a file's lines only once its copy back is done, and
// the files after it are read meanwhile: each record still carries the
// number of its own line, not of the line the scan has reached by then.
TEST_F(KorvexOutput, RecordsOfARewritingRunKeepTheirOwnLineNumbers)
{
    for (int i = 0; i < 40; ++i) tree.write("many/f" + std::to_string(i) + ".txt", "a\ncat 2\nb\ncat 4\n");
    const KorvexRun run = tree.run({"-n", "-y", "--replace=dog", tree.host("many/*.txt"), "cat"});
    int records = 0;
    std::size_t at = 0;
    for (std::size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = run.out.substr(at, end - at);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.find_first_not_of("0123456789") != colon) continue;
        ++records;
        // "2:cat 2", "2:dog 2", "4:cat 4", "4:dog 4": the number the record itself names.
        EXPECT_EQ(line.substr(0, colon), line.substr(line.size() - 1)) << line;
    }
    EXPECT_EQ(records, 40 * 4);
}

// Names with bytes that are no printable character: a pipe gets each name as
// it is on disk, so that xargs -0 and the like act on that very file; a
// terminal gets them escaped, so that no name can send it a control sequence.
TEST_F(KorvexOutput, NamesReachAPipeAsTheirBytesAndATerminalEscaped)
{
    const struct {
        std::string name;     // in the folder odd
        std::string escaped;  // as a terminal shows it
    } files[] = {
        {"new\nline.txt", "new^Jline.txt"},
        {"bad\xff.txt", "bad\\xFF.txt"},
        {"clear\x1b[2J.txt", "clear^[[2J.txt"},
        {"ends in a line feed\n", "ends in a line feed^J"},
    };
    for (const auto& f : files) tree.write("odd/" + f.name, "abc\n");
    const std::string odd = tree.host("odd");

    KorvexRun r = tree.run({"-l", "-0", odd, "abc"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> listed;
    for (std::size_t at = 0, end; (end = r.out.find('\0', at)) != std::string::npos; at = end + 1)
        listed.push_back(r.out.substr(at, end - at));
    std::vector<std::string> expected;
    for (const auto& f : files) expected.push_back(tree.host("odd/" + f.name));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    r = tree.run({"-l", odd, "abc"});
    for (const auto& f : files) EXPECT_NE(r.out.find(tree.host("odd/" + f.name) + "\n"), std::string::npos);
    r = tree.run({odd, "abc"});
    for (const auto& f : files) {
        EXPECT_NE(r.out.find("**** File " + tree.host("odd/" + f.name) + " ****\n"), std::string::npos);
        EXPECT_NE(r.out.find("-- " + f.name + " contains 1 matching record.\n"), std::string::npos);
    }
    // The lines about a file the run could not deal with, on standard error.
    tree.write("odd/read\x01only.txt", "abc\n");
    chmod(tree.host("odd/read\x01only.txt").c_str(), 0444);
    r = tree.run({"-y", "--replace=X", odd, "abc"});
    EXPECT_NE(r.err.find(" Unable to update " + tree.host("odd/read\x01only.txt") + ": it is read-only\n"),
              std::string::npos)
        << r.err;
    std::remove(tree.host("odd/read\x01only.txt").c_str());
    for (const auto& f : files) tree.write("odd/" + f.name, "abc\n");

    SampleTree::Setup terminal;
    terminal.terminal = true;
    terminal.env = {"TERM=dumb"};
    r = tree.run({"-l", odd, "abc"}, terminal);
    for (const auto& f : files)
        EXPECT_NE(r.out.find(odd + "/" + f.escaped + "\n"), std::string::npos) << f.escaped;
    EXPECT_EQ(r.out.find_first_of("\x1b\xff"), std::string::npos);
}

// Colour and status line are judged apart: NO_COLOR=1 takes the colours away and leaves the status
// line, while --color=always brings colours to a dumb terminal without a status line. A bare
// --color does not force colours on a pipe.
TEST_F(KorvexOutput, ColourAndTheStatusLineFollowTheTerminalAndTheEnvironment)
{
    struct Case {
        Lines env;
        Lines options;
        bool terminal;
        bool colour, statusLine;
    };
    const Case cases[] = {
        {{"TERM=xterm"}, {}, true, true, true},
        {{"TERM=xterm", "NO_COLOR="}, {}, true, true, true},  // an empty NO_COLOR counts as unset
        {{"TERM=xterm", "NO_COLOR=1"}, {}, true, false, true},
        {{"TERM=xterm", "NO_COLOR=1"}, {"--color=always"}, true, true, true},
        {{"TERM=dumb"}, {}, true, false, false},
        {{"TERM=dumb"}, {"--color=always"}, true, true, false},
        {{"TERM=xterm"}, {"--color=never"}, true, false, true},
        {{"TERM=xterm"}, {}, false, false, false},
        {{"TERM=xterm"}, {"--color"}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.env) + testing::PrintToString(c.options) +
                     (c.terminal ? " on a terminal" : " piped"));
        SampleTree::Setup setup;
        // run() builds the environment from its own short list, which has no TERM, so korvex sees
        // just the value the case names.
        setup.env = c.env;
        setup.terminal = c.terminal;
        Lines args = c.options;
        args.push_back(tree.host("a.txt"));
        args.push_back("abc");
        const KorvexRun r = tree.run(args, setup);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.find("\x1b[35m**** File") != std::string::npos, c.colour) << r.out;
        EXPECT_EQ(r.out.find("\r\x1b[KSearching") != std::string::npos, c.statusLine) << r.out;
        // The heading has to be there either way, so a missing escape sequence cannot be the
        // result of an empty output.
        EXPECT_NE(r.out.find("File " + tree.host("a.txt")), std::string::npos);
    }
}

// A match gives 0 and no match gives 1; a bad path, a usage error and a failed write of the output
// all give 2.
TEST_F(KorvexOutput, ExitStatusOfEachEnding)
{
    struct Case {
        const char* what;
        Lines args;
        // Empty means the usual capture file. /dev/full can be opened but fails every write for
        // lack of space, which stands in for a full disk.
        std::string output;  // a file for standard output
        int status;
        std::string errHolds;
    };
    const Case cases[] = {
        {"a match", {tree.host("*.txt"), "abc"}, "", 0, ""},
        {"no match", {tree.host("*.txt"), "zzz"}, "", 1, ""},
        {"an error", {tree.host("nope/*.*"), "abc"}, "", 2, "korvex: Invalid path"},
        {"a usage error", {tree.host("*.txt")}, "", 2, "PATH and SEARCH are needed"},
        {"a full disk under a listing",
         {tree.host("*.txt"), "abc"},
         "/dev/full",
         2,
         "korvex: write error: No space left on device\n"},
        {"a full disk under --version",
         {"--version"},
         "/dev/full",
         2,
         "korvex: write error: No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleTree::Setup setup;
        setup.output = c.output;
        const KorvexRun r = tree.run(c.args, setup);
        EXPECT_EQ(r.status, c.status);
        // An empty errHolds is found at position 0 of any text, so those cases check the status
        // alone.
        EXPECT_NE(r.err.find(c.errHolds), std::string::npos) << r.err;
    }
}

TEST_F(KorvexOutput, CtrlCAtAQuestionStopsCleanlyWithStatus130)
{
    // The first file is answered and rewritten; at the second one's question
    // Ctrl-C comes: that file keeps its text, and no work file is left.
    tree.write("q/c.txt", "abc\n");
    tree.write("q/d.txt", "abc\n");
    SampleTree::Setup setup;
    // One answer for two questions. run() keeps the pipe open behind it, so the second question
    // waits instead of meeting the end of input.
    setup.input = "y\n";
    // The leading y is the first answer as korvex shows it after its question, so this text
    // appears only once the second question is put. The question alone would already match at the
    // first file, before anything was rewritten.
    setup.interruptWhen = "y\nYes (y), No (n), Next File (x), Cancel (c), Help (?): ";
    const KorvexRun r = tree.run({"--replace=Q", tree.host("q/*.txt"), "abc"}, setup);
    // 130 is 128 plus 2, the number of SIGINT. run() reports -1 for a program killed by a signal,
    // so korvex must catch the signal and exit by itself.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("korvex: interrupted\n"), std::string::npos) << r.err;
    const std::string c = tree.read("q/c.txt"), d = tree.read("q/d.txt");
    // Which of the two the walk takes first is the folder's order.
    EXPECT_TRUE((c == "Q\n" && d == "abc\n") || (c == "abc\n" && d == "Q\n")) << c << d;
    // With position 0, rfind looks only at the start of the name, so npos means that it does not
    // begin with KORVEXW.
    for (const auto& name : tree.list("q")) EXPECT_EQ(name.rfind("KORVEXW.", 0), std::string::npos) << name;
}

}  // namespace
