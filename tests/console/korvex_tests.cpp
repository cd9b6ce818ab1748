// korvex as a user runs it: options, output forms, answers from standard input,
// exit status, and the files' bytes afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/raw_record.h"
#include "korvex_process.h"

namespace {

using Lines = std::vector<std::string>;

// Every line gets its newline, the last one too, so two lines "a" and "b" give "a\nb\n" and an
// empty list gives an empty text.
std::string joined(const Lines& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// No work file may be left in a folder after a run.
void expectNoWorkFile(const SampleTree& tree, const std::string& folder = "")
{
    // Looks at this one folder without descending; an empty name means the root.
    for (const auto& name : tree.list(folder)) {
        std::string upper;
        // The name is raised to upper case so that a work file in small letters is caught as well.
        // toupper is undefined for negative values, hence the cast for bytes above 127.
        for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(upper.rfind("KORVEXW.", 0), 0u) << "work file left: " << name;
    }
}

// Both streams are compared whole, which also fixes the order: the root's own file comes before
// those of its subfolder.
TEST_F(KorvexTest, RecursiveListingStreamsEveryLineAndChangesNothing)
{
    const KorvexRun r = tree.run({"-r", tree.host("*.*"), "abc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, joined({
                         "**** File " + tree.host("a.txt") + " ****",
                         "abc",
                         "xabcx",
                         "-- a.txt contains 2 matching records.",
                         "**** File " + tree.host("sub/b.txt") + " ****",
                         "abc def",
                         "-- b.txt contains 1 matching record.",
                     }));
    // The closing lines, and no status line: standard error is no terminal.
    EXPECT_EQ(r.err, joined({"No more files.", "2 file(s) examined."}));
    EXPECT_EQ(tree.read("a.txt"), "abc\nxabcx\nnone\n");
}

TEST_F(KorvexTest, HostPathsFoldersAndDosPathsNameTheSameFiles)
{
    tree.write("sub/verylongname.text", "abc\n");
    struct Case {
        std::string path;
        std::string file;     // the first file listed, relative to the root
        std::string dosName;  // and its DOS name, as DOSNAMES=Y shows it
    };
    const Case cases[] = {
        {tree.host("sub/*.txt"), "sub/b.txt", "C:\\SUB\\B.TXT"},
        {"sub/*.txt", "sub/b.txt", "C:\\SUB\\B.TXT"},
        {"C:\\SUB\\*.TXT", "sub/b.txt", "C:\\SUB\\B.TXT"},
        {tree.host("sub"), "sub/b.txt", "C:\\SUB\\B.TXT"},
        {tree.host("sub/verylongname.text"), "sub/verylongname.text", "C:\\SUB\\VERYLO~1.TEX"},
        {"*.txt", "a.txt", "C:\\A.TXT"},
    };
    for (const bool dosNames : {false, true}) {
        for (const auto& c : cases) {
            Lines args = {c.path, "abc"};
            if (dosNames) args.insert(args.begin(), "--dos-names");
            const KorvexRun r = tree.run(args);
            EXPECT_EQ(r.status, 0) << c.path << ": " << r.err;
            EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                      "**** File " + (dosNames ? c.dosName : tree.host(c.file)) + " ****")
                << c.path;
        }
    }
}

TEST_F(KorvexTest, ExitStatusAndMessages)
{
    struct Case {
        Lines args;
        int status;
        std::string err;  // what standard error starts with
    };
    const Case cases[] = {
        {{"-r", tree.host("*.*"), "zzz"}, 1, "No more files.\n2 file(s) examined.\n"},
        // A host pattern is named as typed, a DOS one as the DOS view spells it.
        {{tree.host("*.zzz"), "abc"}, 2, "korvex: No files found matching " + tree.host("*.zzz.  \n")},
        {{"C:\\*.zzz", "abc"}, 2, "korvex: No files found matching " + tree.host("*.ZZZ.  \n")},
        {{tree.host("nope/*.*"), "abc"}, 2, "korvex: Invalid path: " + tree.host("nope/\n")},
        {{"C:\\NOPE\\*.*", "abc"}, 2, "korvex: Invalid path: " + tree.host("NOPE/\n")},
        {{tree.host("*.*"), "\"\""}, 2, "korvex: the search string is empty\n"},
        {{tree.host("*.*"), "   "}, 2, "korvex: the search string is empty\n"},
        {{"-k", tree.host("*.*"), "abc"}, 2, "korvex: unknown option '-k'\nusage: korvex"},
        {{tree.host("*.*")}, 2, "korvex: PATH and SEARCH are needed\nusage: korvex"},
        {{"--color=sometimes", tree.host("*.*"), "abc"}, 2, "korvex: invalid colour choice"},
        {{"--replace=", tree.host("*.*"), "abc"}, 2, "korvex: --replace needs a text; to delete"},
        {{tree.host("*.*"), "abc", "--replace"}, 2, "korvex: option '--replace' needs a value\n"},
        {{"--settings", tree.host("none.ini"), tree.host("*.*"), "abc"},
         2,
         "korvex: cannot read the settings file " + tree.host("none.ini") + "\n"},
        {{"-0", tree.host("*.*"), "abc"}, 2, "korvex: -0 (--null) goes with -l or -L (names only)\n"},
        {{"--no-such", tree.host("*.*"), "abc"}, 2, "korvex: unknown option '--no-such'\n"},
        {{"-l", "--null=1", tree.host("*.*"), "abc"}, 2, "korvex: option '--null' takes no value\n"},
        // Refused before any file is read: no listing, no closing lines.
        {{"-E", tree.host("*.*"), "a(b"},
         2,
         "korvex: Invalid search pattern at 3: missing closing parenthesis\n"},
    };
    for (const auto& c : cases) {
        const KorvexRun r = tree.run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back();
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args.back();
    }
}

TEST_F(KorvexTest, RegexSearchesAndReplacesByPattern)
{
    // -E and --regex: the pattern's matches, the replacement's groups.
    KorvexRun r = tree.run({"-E", tree.host("a.txt"), "^a.c$"});
    // The anchors keep xabcx out, so just one of the two lines with abc is listed.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "**** File " + tree.host("a.txt") + " ****\nabc\n-- a.txt contains 1 matching record.\n");
    r = tree.run({"--regex", "-y", "--replace=<$1>", tree.host("a.txt"), "x(a.c)x"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only xabcx has an x on both sides. The group holds abc, so the line becomes <abc>, while the
    // bare abc above it stays.
    EXPECT_EQ(tree.read("a.txt"), "abc\n<abc>\nnone\n");
    // --no-regex after -E: the text as it stands, which no line holds.
    r = tree.run({"-E", "--no-regex", tree.host("a.txt"), "a.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST_F(KorvexTest, HelpAndVersionGoToStandardOutput)
{
    const KorvexRun help = tree.run({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: korvex [OPTIONS] PATH SEARCH\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--replace=TEXT"), std::string::npos);
    EXPECT_EQ(help.err, "");
    // The options fit an 80-column terminal; only the settings file's own path
    // (the last line) may run longer.
    const std::string options = help.out.substr(0, help.out.find("Settings file: "));
    for (std::size_t from = 0, end; (end = options.find('\n', from)) != std::string::npos; from = end + 1)
        EXPECT_LE(end - from, 80u) << options.substr(from, end - from);
    // Who used -n for names only learns that it numbers lines now.
    EXPECT_NE(help.out.find("-n, --line-number"), std::string::npos);
    EXPECT_NE(help.out.find("before, -n meant this"), std::string::npos);
    for (const char* flag : {"-V", "--version"}) {
        const KorvexRun version = tree.run({flag});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "korvex " KORVEX_VERSION "\n");
    }
}

// Three positional arguments are more than PATH and SEARCH, so the run is refused before a file is
// touched. The message proposes a command with the wildcard in quotes.
TEST_F(KorvexTest, ArgumentsTheShellExpandedAreRefusedWithThePatternQuoted)
{
    tree.write("b.txt", "hello\n");
    const std::string original = tree.read("a.txt");
    struct Case {
        Lines args;
        std::string quotedCommand;
    };
    // Names that share an extension are proposed as '*.txt'; a.txt and abc share none and become
    // '*'. The last argument is taken as the search string. A quotation mark inside it has to
    // close the quotes, stand escaped and open them again, so it's becomes 'it'\''s'.
    const Case cases[] = {
        // korvex -t -y *.txt hello, as the shell hands it over
        {{"-t", "-y", "a.txt", "b.txt", "hello"}, "korvex [OPTIONS] '*.txt' 'hello'"},
        {{tree.host("a.txt"), tree.host("sub/b.txt"), "it's"}, "korvex [OPTIONS] '*.txt' 'it'\\''s'"},
        {{"-y", "a.txt", "abc", "ABC"}, "korvex [OPTIONS] '*' 'ABC'"},  // the old replacement form
    };
    for (const auto& c : cases) {
        const KorvexRun r = tree.run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("the shell has probably expanded\na wildcard in PATH"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.quotedCommand), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Two of the cases carry -y, so a run that went ahead could have changed the file without
        // a question.
        EXPECT_EQ(tree.read("a.txt"), original);
    }
}

// The same three-part record is checked in both forms. In its --attrs line, 4 and 7 are where abc
// begins and ends in "pre abc post"; lines without a match have -1 in both places. The coloured
// form changes colour at the same two points.
TEST_F(KorvexTest, AttributesAndColoursOfEachKindOfLine)
{
    tree.write("a.txt", "pre abc post\n");
    const KorvexRun attrs = tree.run({"--attrs", tree.host("a.txt"), "abc"});
    EXPECT_EQ(attrs.out, joined({
                             "5\t-1\t0\t-1\t0\t**** File " + tree.host("a.txt") + " ****",
                             "0\t4\t12\t7\t0\tpre abc post",
                             "1\t-1\t0\t-1\t0\t-- a.txt contains 1 matching record.",
                             "1\t-1\t0\t-1\t0\tNo more files.",
                             "1\t-1\t0\t-1\t0\t1 file(s) examined.",
                         }));
    // Dark magenta, the default foreground for black, bright red, blue.
    const KorvexRun colour = tree.run({"--color=always", tree.host("a.txt"), "abc"});
    // The cut falls just before the count line, so the expected text ends with the escape sequence
    // that colours that line.
    EXPECT_EQ(colour.out.substr(0, colour.out.find("-- a.txt")),
              "\x1b[35m**** File " + tree.host("a.txt") +
                  " ****\x1b[m\n"
                  "\x1b[39mpre \x1b[91mabc\x1b[39m post\x1b[m\n"
                  "\x1b[34m");
    const KorvexRun plain = tree.run({"--color=never", tree.host("a.txt"), "abc"});
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
}

TEST_F(KorvexTest, ControlBytesPassRawToFilesAndVisiblyWhenColoured)
{
    // NUL, backspace, a C1 escape, an ESC sequence and a UTF-8 letter.
    const char bytes[] = "a\0b\bc abc \x9b[31m \x1b[2J \xc3\xa9";
    const std::string record(bytes, sizeof bytes - 1);
    tree.write("bin.dat", record + "\n");
    // Listed as text: a NUL makes it a binary file otherwise.
    const KorvexRun raw = tree.run({"--binary", tree.host("bin.dat"), "abc"});
    // The engine lists NUL as a blank and ESC as the character 1; the rest is the file's.
    const std::string listed = std::string("a b\bc abc \x9b[31m \x01[2J \xc3\xa9");
    EXPECT_NE(raw.out.find("\n" + listed + "\n"), std::string::npos) << raw.out;

    const KorvexRun visible = tree.run({"--binary", "--color=always", tree.host("bin.dat"), "abc"});
    EXPECT_NE(visible.out.find("a b^Hc \x1b[91mabc\x1b[39m \\x9B[31m ^A[2J \xc3\xa9\x1b[m\n"),
              std::string::npos)
        << visible.out;
    EXPECT_EQ(tree.read("bin.dat"), record + "\n");
}

// A binary file is named on standard output, as grep names it, and is no
// error; a changing run leaves it as it is. --binary takes it as text.
TEST_F(KorvexTest, BinaryFilesAreNamedAndLeftAloneUnlessBinaryIsGiven)
{
    const std::string bytes("cat\0dog\n", 8);
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::string out;  // the first line of standard output ({A}: the file's host path)
        std::string after;
    } cases[] = {
        {"a listing", {}, " Binary file {A} matches", bytes},
        {"a replacement",
         {"-y", "--replace=cow"},
         " Binary file {A} holds the search string: not updated (--binary updates it)",
         bytes},
        {"names only", {"-l"}, "{A}", bytes},
        {"a replacement with --binary",
         {"-y", "--replace=cow", "--binary"},
         "**** File {A} ****",
         std::string("cow\0dog\n", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write("a.dat", bytes);
        std::vector<std::string> args = c.options;
        args.push_back(tree.host("a.dat"));
        args.push_back("cat");
        const KorvexRun r = tree.run(args);
        std::string first = c.out;
        first.replace(first.find("{A}"), 3, tree.host("a.dat"));
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), first) << r.out;
        EXPECT_EQ(r.err.find("Binary"), std::string::npos) << r.err;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(tree.read("a.dat"), c.after);
    }
}

TEST_F(KorvexTest, OnATerminalTheStatusLineColoursAndVisibleControlBytesShow)
{
    // A record that tries to set the terminal's title (ESC ] ... BEL) and ring it.
    tree.write("a.txt", "pre abc \x1b]0;x\x07 post\n");
    // No TERM is set here, and run() supplies none, yet colours and the status line are expected:
    // an absent TERM is not treated like TERM=dumb.
    SampleTree::Setup terminal;
    terminal.terminal = true;
    const KorvexRun r = tree.run({tree.host("a.txt"), "abc"}, terminal);
    EXPECT_EQ(r.status, 0);
    // The status message comes first, on a line that is cleared before the listing.
    EXPECT_EQ(r.out.rfind("\r\x1b[KSearching " + tree.host("a.txt") + "\r\x1b[K\x1b[35m**** File " +
                              tree.host("a.txt") + " ****\x1b[m\n",
                          0),
              0u)
        << r.out;
    // The title sequence arrives harmlessly as text: ESC is listed as ^A and BEL as ^C, so the
    // terminal receives neither of the raw bytes.
    EXPECT_NE(r.out.find("\x1b[39mpre \x1b[91mabc\x1b[39m ^A]0;x^C post\x1b[m\n"), std::string::npos)
        << r.out;
}

// One question is put for each occurrence, not for each line, so the two lines below give three
// questions: two for the first line and one for the second.
TEST_F(KorvexTest, AnswersFromStandardInputDecideEachChange)
{
    const std::string original = "one cat two cat\nthree cat\n";
    struct Case {
        std::string answers;
        std::string fileAfter;
        int status;
    };
    // Traced for y, n, y: the first cat becomes dog, the second stays, and the one in the next
    // line is changed. An answer that is not understood uses up its line and the question is put
    // again, which is why "what" is followed by three times y. Cancelling still ends with status
    // 0.
    const Case cases[] = {
        {"y\nn\ny\n", "one dog two cat\nthree dog\n", 0},
        {"Yes\n\nY\n", "one dog two cat\nthree dog\n", 0},  // an empty line answers No
        {"y\nx\n", "one dog two cat\nthree cat\n", 0},      // next file: the rest unchanged
        {"n\nx\n", original, 0},                            // nothing replaced: not rewritten
        {"y\nc\n", original, 0},                            // cancel: this file keeps its old text
        {"y\n", original, 0},                               // end of input cancels
        {"what\ny\ny\ny\n", "one dog two dog\nthree dog\n", 0},
    };
    for (const auto& c : cases) {
        // Earlier cases may have changed the file, so each starts from the same text.
        tree.write("a.txt", original);
        const KorvexRun r = tree.run({"--replace=dog", tree.host("a.txt"), "cat"}, c.answers);
        EXPECT_EQ(r.status, c.status) << c.answers;
        EXPECT_EQ(tree.read("a.txt"), c.fileAfter) << c.answers;
        EXPECT_NE(r.err.find("Yes (y), No (n), Next File (x), Cancel (c), Help (?): "), std::string::npos);
        // The work file has to be gone after a cancelled run as well as after a finished one.
        expectNoWorkFile(tree);
    }
}

// The second question starts from the record as the first answer left it: after y it shows "one
// dog two cat" and offers "one dog two dog". The closing counts differ in kind, one matching
// record but one replaced string out of two offered.
TEST_F(KorvexTest, PromptListsRecordQuestionAndPreviewAndHelpAsksAgain)
{
    tree.write("a.txt", "one cat two cat\n");
    const KorvexRun r = tree.run({tree.host("a.txt"), "cat", "--replace", "dog"}, "?\ny\nn\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, joined({
                         "**** File " + tree.host("a.txt") + " ****",
                         "one cat two cat",
                         " Replace the above record with the following?",
                         "one dog two cat",
                         "one cat two cat",  // help, then the same question again
                         " Replace the above record with the following?",
                         "one dog two cat",
                         "Replaced.",
                         "one dog two cat",
                         " Replace the above record with the following?",
                         "one dog two dog",
                         "Not replaced.",
                         "-- a.txt contains 1 matching record.",
                         "--    1 strings replaced. --",
                         " ",
                     }));
    // The choices, each answer read from the file shown after them, the help text.
    const std::string ask = "Yes (y), No (n), Next File (x), Cancel (c), Help (?): ";
    // The help request has to be the very first answer shown, directly after the first question
    // and followed at once by the help text.
    EXPECT_EQ(r.err.rfind(ask + "?\n  y  make this change\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(ask + "y\n" + ask + "n\n"), std::string::npos) << r.err;
    EXPECT_EQ(tree.read("a.txt"), "one dog two cat\n");
}

TEST_F(KorvexTest, RunsWithoutPromptingDeleteReplaceOrOnlyReport)
{
    struct Case {
        Lines options;
        std::string search, replacement;
        std::string fileAfter;
        std::string outHolds;
    };
    const std::string original = "keep\ngone abc\nkeep too\n";
    const Case cases[] = {
        {{"-d", "-y"}, "abc", "", "keep\nkeep too\n", "--    1 records deleted. --"},
        {{"-y"}, "abc", "x~ty", "keep\ngone x\ty\nkeep too\n", "--    1 strings replaced. --"},
        {{"-t", "-y"}, "abc", "xyz", original, "--    1 strings would have been replaced. TEST MODE --"},
        {{"-t", "-d", "-y"}, "abc", "", original, "--    1 records would have been deleted. TEST MODE --"},
        {{"-i", "-l"}, "GONE", "", original, tree.host("a.txt") + "\n"},
    };
    for (const auto& c : cases) {
        tree.write("a.txt", original);
        Lines args = c.options;
        args.push_back(tree.host("a.txt"));
        args.push_back(c.search);
        if (!c.replacement.empty()) args.push_back("--replace=" + c.replacement);
        const KorvexRun r = tree.run(args);
        EXPECT_EQ(r.status, 0) << c.outHolds << r.err;
        EXPECT_NE(r.out.find(c.outHolds), std::string::npos) << r.out;
        EXPECT_EQ(tree.read("a.txt"), c.fileAfter) << c.outHolds;
        expectNoWorkFile(tree);
    }
}

// A listing that cannot be written must not leave the work half done: both files are still
// rewritten, and the failure shows in the status and on standard error.
TEST_F(KorvexTest, RewritingRunFinishesItsFilesWhenOutputCannotBeWritten)
{
    SampleTree::Setup full;
    full.output = "/dev/full";
    const KorvexRun r = tree.run({"-r", "-y", tree.host("*.*"), "abc", "--replace=ABC"}, full);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("korvex: write error: No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(tree.read("a.txt"), "ABC\nxABCx\nnone\n");
    EXPECT_EQ(tree.read("sub/b.txt"), "ABC def\n");
    expectNoWorkFile(tree);
    // expectNoWorkFile does not descend, so the subfolder needs a call of its own.
    expectNoWorkFile(tree, "sub");
}

TEST_F(KorvexTest, AFolderTooLongForTheDosViewIsLeftOutThereAndSearchedOnItsHostPath)
{
    std::string deep = "deep";
    for (char c = 'a'; c <= 'h'; ++c) deep.append("/").append(8, c);  // past 66 characters in DOS form
    tree.write(deep + "/lost.txt", "abc\n");
    tree.write("zzz/after.txt", "abc\n");
    std::string skipped = "deep";
    for (char c = 'a'; c <= 'g'; ++c) skipped.append("/").append(8, c);
    // The DOS view leaves the folder out: the list says so in its place, exit 2.
    const KorvexRun dos = tree.run({"-r", "-l", "C:\\*.*", "abc"});
    EXPECT_EQ(dos.status, 2) << dos.err;
    // On a pipe the names alone go to standard output; the folder left out is a problem, told on
    // standard error in its place among the closing lines.
    EXPECT_EQ(dos.out, joined({tree.host("a.txt"), tree.host("sub/b.txt"), tree.host("zzz/after.txt")}));
    EXPECT_EQ(dos.err, joined({" Cannot search " + tree.host(skipped) + ": path too long", "No more files.",
                               "3 file(s) examined. 3 contained the search string."}));
    // The host's rules know no such limit.
    const KorvexRun host = tree.run({"-r", "-l", tree.root(), "abc"});
    EXPECT_EQ(host.status, 0) << host.err;
    EXPECT_EQ(host.out, joined({tree.host("a.txt"), tree.host(deep + "/lost.txt"), tree.host("sub/b.txt"),
                                tree.host("zzz/after.txt")}));
    EXPECT_EQ(host.err, joined({"No more files.", "4 file(s) examined. 4 contained the search string."}));
}

TEST_F(KorvexTest, ADeepProjectIsSearchedThroughItsHostPath)
{
    const std::string project =
        "home/alice/work/acme-corp/billing-service/src/main/java/com/acmecorp/billing";
    std::string below;
    for (int level = 0; level <= 16; ++level) {
        if (level > 0) below += "/x";
        tree.write(project + below + "/App.java", "abc\n");
    }
    const std::string path = tree.host(project + "/*.java");
    ASSERT_GT(path.size(), 80u);  // longer than the engine's path field
    const KorvexRun r = tree.run({"-r", "-l", path, "abc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(tree.host(project + below + "/App.java\n")), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("\n17 file(s) examined. 17 contained the search string.\n"), std::string::npos)
        << r.err;
}

TEST_F(KorvexTest, AttributesNameFilesAsTheTextDoes)
{
    tree.write("n\xc3\xa4me \xff.txt", "abc\n");
    const std::string name = tree.host("n\xc3\xa4me \xff.txt");
    const KorvexRun text = tree.run({tree.host("*.txt"), "abc"});
    const KorvexRun attrs = tree.run({"--attrs", tree.host("*.txt"), "abc"});
    EXPECT_NE(text.out.find("**** File " + name + " ****\n"), std::string::npos) << text.out;
    EXPECT_NE(attrs.out.find("5\t-1\t0\t-1\t0\t**** File " + name + " ****\n"), std::string::npos)
        << attrs.out;
}

}  // namespace

// A file that should have been updated and was not makes the run fail, also
// when other files matched and were changed; its summary claims no change.
TEST(KorvexFailures, EveryFileNotUpdatedMakesTheRunFail)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool readOnly;
        std::vector<std::string> args;
        std::string line;     // the problem line, on standard error ({A}: a.txt's host path)
        std::string summary;  // the file's count line
    };
    // A host path's one limit: a line of more than 64 MiB.
    const std::string longLine(hostLineLimit + 1, 'x');
    const Case cases[] = {
        {"read-only", "cat\n", true, {"-y"}, " Unable to update {A}: it is read-only", ""},
        {"a line too long",
         "cat\n" + longLine + "\ncat\n",
         false,
         {"-y"},
         " Line 2 of {A} is longer than 64 MiB: the rest of the file was not searched",
         "--    0 strings replaced. --"},
        {"a line too long, in test mode",
         "cat\n" + longLine + "\ncat\n",
         false,
         {"-y", "-t"},
         " Line 2 of {A} is longer than 64 MiB: the rest of the file was not searched",
         "--    1 strings would have been replaced. TEST MODE --"},
        {"a line too long, listing",
         "cat\n" + longLine + "\ncat\n",
         false,
         {},
         " Line 2 of {A} is longer than 64 MiB: the rest of the file was not searched",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleTree tree;
        tree.write("a.txt", c.bytes);
        tree.write("b.txt", "cat\n");
        if (c.readOnly) chmod(tree.host("a.txt").c_str(), 0444);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {tree.host("*.txt"), "cat"});
        if (c.what != std::string("a line too long, listing")) args.insert(args.begin(), "--replace=dog");
        const KorvexRun r = tree.run(args);
        EXPECT_EQ(r.status, 2);
        std::string line = c.line;
        line.replace(line.find("{A}"), 3, tree.host("a.txt"));
        EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << r.err;
        if (!c.summary.empty()) {
            EXPECT_NE(r.out.find("-- a.txt contains 1 matching record.\n" + c.summary + "\n"),
                      std::string::npos)
                << r.out;
        }
        const bool changes = c.args.size() == 1;
        EXPECT_EQ(tree.read("b.txt"), changes ? "dog\n" : "cat\n");  // the other file matched
        EXPECT_EQ(tree.read("a.txt"), c.bytes);
    }
}

TEST(KorvexFailures, WithoutAJournalNoWorkFileIsTakenForOurs)
{
    SampleTree tree;
    std::string original, rewrite;
    // cat and dog are equally long, so each line starts at the same offset in both texts and they
    // can be joined at any byte. At 25890 bytes they reach well past the first 4096, so the
    // spliced file really holds parts of both.
    for (int i = 0; i < 3000; ++i) {
        original += "cat " + std::to_string(i) + "\n";
        rewrite += "dog " + std::to_string(i) + "\n";
    }
    tree.write("a.txt", original);
    // A copy back cut short: the rewrite's first page, then the original; the
    // journal of the dead run names the work file.
    tree.write("a.txt", rewrite.substr(0, 4096) + original.substr(4096));
    // The complete rewrite lies under a work file's name, but the test writes nothing below
    // stateHome(), so no journal ties this file to korvex.
    tree.write("KORVEXW.000", rewrite);
    // The run searches for something neither text holds, so any change to a.txt could come only
    // from an attempt to finish the earlier rewrite.
    const KorvexRun clean = tree.run({tree.host("*.txt"), "zzz"});
    EXPECT_EQ(clean.status, 1);
    EXPECT_EQ(tree.read("a.txt"),
              rewrite.substr(0, 4096) + original.substr(4096));  // no journal: nothing is ours
    // The name alone is no reason to delete the file: it may belong to the user.
    EXPECT_TRUE(tree.exists("KORVEXW.000"));
}

namespace {

// The kinds of run, each by the options that make it.
const struct RunKind {
    const char* what;
    std::vector<std::string> options;
    bool rewrites;
} runKinds[] = {
    {"listing", {}, false},
    {"names only", {"-l"}, false},
    {"test mode", {"-t", "-y", "--replace=dog"}, false},
    {"rewriting", {"-y", "--replace=dog"}, true},
};

}  // namespace

// Exit status 1 says that everything was looked at and nothing found: a file
// that could not be opened, a record a pattern gave up on, a file that could
// not be updated make it 2 in every kind of run, whether or not anything else
// matched; a folder that cannot be written matters to a rewriting run alone.
TEST(KorvexFailures, NothingFoundIsExitOneOnlyWhenEverythingWasLookedAt)
{
    const std::string hard = std::string(583, 'a') + "b\n";  // (a+)+$ backtracks without end on it
    struct Cause {
        const char* what;
        std::string file, bytes;  // the file that makes the trouble
        std::vector<std::string> search;
        int listingStatus, rewritingStatus;
        std::string problem;  // the line that tells it, on standard error ({F}: the file's host path)
    };
    const Cause causes[] = {
        {"nothing wrong", "quiet.txt", "none\n", {"cat"}, 1, 1, ""},
        {"a file that cannot be opened", "locked.txt", "cat\n", {"cat"}, 2, 2, " Unable to open {F}"},
        {"a pattern that gives up",
         "hard.txt",
         "cat\n" + hard,
         {"-E", "(a+)+$|cat"},
         2,
         2,
         " Pattern too complex for line 2 of {F}"},
        {"a folder that cannot be written",
         "ro/in.txt",
         "cat\n",
         {"cat"},
         0,
         2,
         " Unable to update {F}: its folder cannot be written (Access denied)"},
    };
    for (const Cause& cause : causes) {
        for (const RunKind& kind : runKinds) {
            SCOPED_TRACE(std::string(kind.what) + ", " + cause.what);
            SampleTree tree;
            tree.write("other.txt", "nothing to see\n");
            tree.write(cause.file, cause.bytes);
            if (!tree.handOverToUnprivileged()) GTEST_SKIP() << "the tree cannot be given to user nobody";
            if (cause.file == "locked.txt") chmod(tree.host("locked.txt").c_str(), 0);
            if (cause.file == "ro/in.txt") chmod(tree.host("ro").c_str(), 0555);
            std::vector<std::string> args = kind.options;
            args.push_back("-r");
            args.push_back(tree.root());
            args.insert(args.end(), cause.search.begin(), cause.search.end());
            SampleTree::Setup setup;
            setup.unprivileged = true;
            const KorvexRun r = tree.run(args, setup);
            chmod(tree.host("ro").c_str(), 0755);
            EXPECT_EQ(r.status, kind.rewrites ? cause.rewritingStatus : cause.listingStatus) << r.err;
            if (!cause.problem.empty()) {
                std::string problem = cause.problem;
                problem.replace(problem.find("{F}"), 3, tree.host(cause.file));
                const bool told = kind.rewrites || cause.listingStatus == 2;
                EXPECT_EQ(r.err.find(problem + "\n") != std::string::npos, told) << r.err;
            }
            // Every run ends with its closing lines.
            EXPECT_NE(r.err.find("No more files.\n"), std::string::npos) << r.err;
        }
    }
}

// A folder where no work file can be made does not stop the run: each matching
// file in it is named, the walk goes on, and the run ends as usual.
TEST(KorvexFailures, AFolderThatCannotBeWrittenIsNamedFileByFileAndTheWalkGoesOn)
{
    SampleTree tree;
    tree.write("a.txt", "cat\n");
    tree.write("ro/b.txt", "cat\n");
    tree.write("ro/c.txt", "cat and cat\n");
    tree.write("ro/d.txt", "no match\n");
    tree.write("ro/deeper/e.txt", "cat\n");
    tree.write("z/f.txt", "cat\n");
    if (!tree.handOverToUnprivileged()) GTEST_SKIP() << "the tree cannot be given to user nobody";
    chmod(tree.host("ro").c_str(), 0555);
    SampleTree::Setup setup;
    setup.unprivileged = true;
    const KorvexRun r = tree.run({"-r", "-y", "--replace=dog", tree.root(), "cat"}, setup);
    chmod(tree.host("ro").c_str(), 0755);
    EXPECT_EQ(r.status, 2);
    // Each matching file of the folder, in the folder's order, and no other.
    std::vector<std::string> told;
    for (std::size_t at = 0; (at = r.err.find(" Unable to update ", at)) != std::string::npos;) {
        const std::size_t end = r.err.find('\n', at);
        told.push_back(r.err.substr(at, end - at));
        at = end;
    }
    std::sort(told.begin(), told.end());
    EXPECT_EQ(
        told,
        (std::vector<std::string>{
            " Unable to update " + tree.host("ro/b.txt") + ": its folder cannot be written (Access denied)",
            " Unable to update " + tree.host("ro/c.txt") + ": its folder cannot be written (Access denied)",
        }))
        << r.err;
    EXPECT_NE(r.err.find("No more files.\n6 file(s) examined.\n"), std::string::npos) << r.err;
    EXPECT_EQ(tree.read("a.txt"), "dog\n");
    EXPECT_EQ(tree.read("ro/deeper/e.txt"), "dog\n");  // its own folder can be written
    EXPECT_EQ(tree.read("z/f.txt"), "dog\n");
    EXPECT_EQ(tree.read("ro/b.txt"), "cat\n");
    EXPECT_EQ(tree.read("ro/c.txt"), "cat and cat\n");
    for (const char* folder : {"", "ro", "ro/deeper", "z"}) expectNoWorkFile(tree, folder);
}

// The same below a DOS name's reach, where each folder is the root of a drive
// of its own and the letters come round again: the folder that cannot be
// written, walked on a letter another folder had, still keeps its files.
TEST(KorvexFailures, AFolderThatCannotBeWrittenOnAReusedDriveKeepsItsFiles)
{
    SampleTree tree;
    const std::string deep = "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/";
    std::vector<std::string> folders;
    for (int f = 0; f < 40; ++f) folders.push_back(deep + "d" + std::to_string(f));
    for (const std::string& folder : folders) tree.write(folder + "/a.txt", "cat\n");
    tree.write(deep + "zz/b.txt", "cat\n");  // walked last
    if (!tree.handOverToUnprivileged()) GTEST_SKIP() << "the tree cannot be given to user nobody";
    chmod(tree.host(deep + "zz").c_str(), 0555);
    SampleTree::Setup setup;
    setup.unprivileged = true;
    const KorvexRun r = tree.run({"-r", "-y", "--replace=dog", tree.root(), "cat"}, setup);
    chmod(tree.host(deep + "zz").c_str(), 0755);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(" Unable to update " + tree.host(deep + "zz/b.txt") +
                         ": its folder cannot be written (Access denied)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(tree.read(deep + "zz/b.txt"), "cat\n");
    for (const std::string& folder : folders) {
        EXPECT_EQ(tree.read(folder + "/a.txt"), "dog\n") << folder;
        expectNoWorkFile(tree, folder);
    }
    expectNoWorkFile(tree, deep + "zz");
}
