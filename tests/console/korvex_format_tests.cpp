// The listing's other forms against the programs whose forms they are: the
// records around each match as grep -C lists them, PATH:TEXT as grep -r
// prints it, --vimgrep and --json as rg writes them, and standard input as
// grep reads it and sed edits it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "peer_tools.h"
#include "test_names.h"

namespace {

// Another program run as korvex is run (same folder, same environment).
KorvexRun tool(const SampleTree& tree, const std::string& program, const Lines& args,
               const std::string& input = "")
{
    SampleTree::Setup setup;
    setup.program = program;
    setup.input = input;
    return tree.run(args, setup);
}

// Python run as korvex is run, with this process's PATH to find itself by.
KorvexRun python(const SampleTree& tree, const Lines& args, const std::string& input)
{
    SampleTree::Setup setup;
    setup.program = "python3";
    setup.input = input;
    setup.env = {std::string("PATH=") + std::getenv("PATH")};
    return tree.run(args, setup);
}

// The groups of a listing with context (the lines between "--" lines), sorted:
// the walk's order of the files is not grep's.
Lines sortedGroups(const std::string& output)
{
    Lines groups{""};
    std::size_t from = 0;
    for (std::size_t at; (at = output.find('\n', from)) != std::string::npos; from = at + 1) {
        const std::string line = output.substr(from, at - from);
        if (line == "--")
            groups.emplace_back();
        else
            groups.back() += line + "\n";
    }
    if (from < output.size()) groups.back() += output.substr(from) + "<no end>";
    std::sort(groups.begin(), groups.end());
    return groups;
}

struct Context {
    const char* what;
    Lines options;  // for both programs
};

// A file whose matches lie close together, apart, at its start and at its end.
const char* const contextText = "abc one\n2\n3\n4 abc\n5\n6\n7\n8\nlast abc\n";

class KorvexContext : public ::testing::TestWithParam<Context> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tree.root().empty());
        tree.write("f.txt", contextText);
        tree.write("g.txt", "x\nabc\ny\nz\n");
        tree.write("sub/h.txt", "q\nr\nabc\n");
    }
    SampleTree tree;
};

// One file: the records around the matches, in grep's order and with its gaps.
TEST_P(KorvexContext, ListsTheRecordsAroundAMatchAsGrepDoes)
{
    Lines korvex = GetParam().options, grep = GetParam().options;
    korvex.insert(korvex.end(), {tree.host("f.txt"), "abc"});
    grep.insert(grep.end(), {"abc", tree.host("f.txt")});
    const KorvexRun expected = tool(tree, "grep", grep);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const KorvexRun r = tree.run(korvex);
    EXPECT_EQ(recordLines(r.out), expected.out);
    EXPECT_EQ(r.status, 0) << r.err;
}

// A tree without headings: PATH:N:TEXT and PATH-N-TEXT, "--" between groups of one file and of two.
TEST_P(KorvexContext, ListsATreeWithoutHeadingsAsGrepDoes)
{
    Lines korvex = {"-r", "--no-heading"}, grep = {"-r"};
    for (Lines* args : {&korvex, &grep})
        args->insert(args->end(), GetParam().options.begin(), GetParam().options.end());
    korvex.insert(korvex.end(), {tree.root(), "abc"});
    grep.insert(grep.end(), {"abc", tree.root()});
    const KorvexRun expected = tool(tree, "grep", grep);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const KorvexRun r = tree.run(korvex);
    EXPECT_EQ(sortedGroups(r.out), sortedGroups(expected.out));
    EXPECT_EQ(r.status, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, KorvexContext,
    ::testing::Values(Context{"after one", {"-A", "1"}}, Context{"before two", {"-B", "2"}},
                      Context{"both one", {"-C", "1"}}, Context{"numbered both one", {"-n", "-C", "1"}},
                      Context{"long names", {"--after-context=2", "--before-context=1", "-n"}},
                      Context{"groups that touch", {"-n", "--context=3"}},
                      Context{"after and before apart", {"-n", "-A", "2", "-B", "0"}},
                      Context{"the last match's count", {"-n", "-m", "1", "-A", "3"}},
                      Context{"none asked", {"-n", "-C", "0"}}),
    testnames::ByWhat{});

struct Form {
    const char* what;
    Lines korvex, other;  // before the tree's root and the search string
    const char* program;  // grep or rg
};

class KorvexFormLikeTool : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tree.root().empty());
        tree.write("a.txt", "abc\nxabcx abc\nnone\n");
        tree.write("sub/b.txt", "tab\there abc\n");
        tree.write("sub/c.txt", "nothing\n");
    }
    SampleTree tree;
};

// The same lines, in the walk's order or in the other program's.
TEST_P(KorvexFormLikeTool, WritesTheLinesTheOtherProgramWrites)
{
    const Form& form = GetParam();
    Lines korvex = form.korvex, other = form.other;
    korvex.insert(korvex.end(), {tree.root(), "abc"});
    other.insert(other.end(), {"abc", tree.root()});
    const KorvexRun expected = tool(tree, form.program, other);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const KorvexRun r = tree.run(korvex);
    Lines got, wanted;
    for (const auto& [output, lines] : {std::pair{&r.out, &got}, std::pair{&expected.out, &wanted}}) {
        std::size_t from = 0;
        for (std::size_t at; (at = output->find('\n', from)) != std::string::npos; from = at + 1)
            lines->push_back(output->substr(from, at - from));
        std::sort(lines->begin(), lines->end());
    }
    EXPECT_EQ(got, wanted);
    EXPECT_EQ(r.status, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, KorvexFormLikeTool,
    ::testing::Values(Form{"no heading", {"-r", "--no-heading"}, {"-r"}, "grep"},
                      Form{"no heading numbered", {"-r", "--no-heading", "-n"}, {"-rn"}, "grep"},
                      Form{"no heading ignoring case", {"-ri", "--no-heading"}, {"-ri"}, "grep"},
                      Form{"vimgrep", {"-r", "--vimgrep"}, {"--vimgrep"}, "rg"},
                      Form{"vimgrep of a pattern", {"-r", "-E", "--vimgrep"}, {"--vimgrep"}, "rg"}),
    testnames::ByWhat{});

// What both programs' JSON says of the matches (json_matches.py), read back by Python's json module.
std::string jsonMatches(const SampleTree& tree, const std::string& json)
{
    const KorvexRun r = python(tree, {KORVEX_TEST_SOURCES "/json_matches.py"}, json);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

struct Json {
    const char* what;
    Lines options;  // for both programs
    const char* search;
    Lines korvexOnly = {};  // what korvex needs besides (rg takes every search as a pattern)
};

class KorvexJson : public ::testing::TestWithParam<Json> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tree.root().empty());
        tree.write("a.txt", "abc\nx abc abc\nnone\nlast abc\n");
        tree.write("sub/b.txt", "one\ntwo abc\nthree\n");
        // Neither its name nor its text is UTF-8: both go as base64.
        tree.write("sub/caf\xe9.txt", "caf\xe9 abc\n");
        tree.write("sub/none.txt", "nothing\n");
        // The last line has no line feed: its text has none either.
        tree.write("sub/end.txt", "one abc\nlast abc");
    }
    SampleTree tree;
};

TEST_P(KorvexJson, GivesTheMatchesRgGives)
{
    Lines korvex = {"-r", "--json"}, rg = {"--json"};
    for (Lines* args : {&korvex, &rg})
        args->insert(args->end(), GetParam().options.begin(), GetParam().options.end());
    korvex.insert(korvex.end(), GetParam().korvexOnly.begin(), GetParam().korvexOnly.end());
    korvex.insert(korvex.end(), {tree.root(), GetParam().search});
    rg.insert(rg.end(), {GetParam().search, tree.root()});
    const KorvexRun expected = tool(tree, "rg", rg);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const KorvexRun r = tree.run(korvex);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string wanted = jsonMatches(tree, expected.out);
    EXPECT_NE(wanted.find("match"), std::string::npos);
    EXPECT_EQ(jsonMatches(tree, r.out), wanted);
}

INSTANTIATE_TEST_SUITE_P(Searches, KorvexJson,
                         ::testing::Values(Json{"a string", {}, "abc"}, Json{"ignoring case", {"-i"}, "ABC"},
                                           Json{"with context", {"-C", "1"}, "abc"},
                                           Json{"after context", {"-A", "2"}, "two"},
                                           Json{"a pattern", {}, "a.c|t[wh]", {"-E"}}),
                         testnames::ByWhat{});

// A rewriting run tells each change as a match with the text that replaced it.
TEST(KorvexJsonChanges, EachChangeWithItsReplacement)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    tree.write("a.txt", "abc\nx abc abc\nnone\n");
    const KorvexRun r = tree.run({"--json", "-y", "--replace=Q", tree.host("a.txt"), "abc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tree.read("a.txt"), "Q\nx Q Q\nnone\n");
    const KorvexRun changes = python(tree,
                                     {"-c", "import json,sys\n"
                                            "for l in sys.stdin:\n"
                                            " m=json.loads(l)\n"
                                            " if m['type']=='match':\n"
                                            "  d=m['data']; s=d['submatches'][0]\n"
                                            "  print(d['line_number'], d['lines']['text'].rstrip(), "
                                            "s['start'], s['end'], d['replacement']['text'])\n"
                                            " else: print(m['type'])\n"},
                                     r.out);
    EXPECT_EQ(changes.status, 0) << changes.err;
    EXPECT_EQ(changes.out, "begin\n"
                           "1 abc 0 3 Q\n"
                           "2 x abc abc 2 5 Q\n"
                           "2 x Q abc 4 7 Q\n"
                           "end\n"
                           "summary\n");
}

// A rewriting run's messages come file by file, each file's changes between its begin and its end,
// also where the copies back of many files wait for one another.
TEST(KorvexJsonChanges, EachFilesChangesBetweenItsBeginAndEnd)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    for (int i = 0; i < 40; ++i) tree.write("f" + std::to_string(i) + ".txt", "abc\nx\nabc abc\n");
    const KorvexRun r = tree.run({"--json", "-y", "--replace=Q", tree.root(), "abc"});
    EXPECT_EQ(r.status, 0) << r.err;
    const KorvexRun files = python(tree,
                                   {"-c", "import json,sys\n"
                                          "open_file=None; changes=0; ended=0\n"
                                          "for l in sys.stdin:\n"
                                          " m=json.loads(l); t=m['type']\n"
                                          " p=m['data'].get('path',{}).get('text')\n"
                                          " if t=='begin': assert open_file is None; open_file=p\n"
                                          " elif t=='match': assert p==open_file; changes+=1\n"
                                          " elif t=='end': assert p==open_file; open_file=None; ended+=1\n"
                                          "print(ended, changes, t)\n"},
                                   r.out);
    EXPECT_EQ(files.status, 0) << files.err;
    EXPECT_EQ(files.out, "40 120 summary\n");
    EXPECT_EQ(tree.read("f39.txt"), "Q\nx\nQ Q\n");
}

struct Refused {
    const char* what;
    Lines args;  // PATH (a.txt) and SEARCH follow
    const char* message;
};

class KorvexRefusesForm : public ::testing::TestWithParam<Refused> {};

// Each combination that cannot mean anything is refused before any file is touched.
TEST_P(KorvexRefusesForm, SaysWhyAndChangesNothing)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    tree.write("a.txt", "abc\n");
    Lines args = GetParam().args;
    const bool fromInput = std::find(args.begin(), args.end(), "-") != args.end();
    if (!fromInput) args.push_back(tree.host("a.txt"));
    args.push_back("abc");
    const KorvexRun r = tree.run(args, "abc\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(tree.read("a.txt"), "abc\n");
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, KorvexRefusesForm,
    ::testing::Values(
        Refused{"context in a replacing run",
                {"-A", "1", "-y", "--replace=x"},
                "-A, -B and -C (context) only look"},
        Refused{"context in a deleting run", {"-C2", "-d", "-y"}, "-A, -B and -C (context) only look"},
        Refused{"vimgrep in a replacing run", {"--vimgrep", "-y", "--replace=x"}, "--vimgrep only looks"},
        Refused{"json of names", {"--json", "-l"}, "--json lists records"},
        Refused{"vimgrep of counts", {"--vimgrep", "-c"}, "--vimgrep lists records"},
        Refused{"a context that is no number", {"-A", "x"}, "invalid number 'x' for -A (--after-context)"},
        Refused{"asking on standard input", {"--replace=x", "-"}, "nothing can be"},
        Refused{"asking on standard input in test mode", {"-t", "-d", "-"}, "nothing can be"},
        Refused{"standard input by its DOS name", {"--dos-names", "-"}, "has no DOS name"},
        Refused{"standard input twice", {"-e", "abc", "-", "-"}, "standard input (PATH -) is given once"},
        Refused{"standard input changed beside a file",
                {"-y", "--replace=x", "-e", "abc", "-"},
                "with no other PATH"},
        Refused{"standard input changed as JSON",
                {"--json", "-y", "--replace=x", "-"},
                "goes to standard output"}),
    testnames::ByWhat{});

struct Input {
    const char* what;
    Lines korvex, grep;  // before PATH - and the search string abc (grep reads standard input)
};

class KorvexReadsStandardInput : public ::testing::TestWithParam<Input> {};

TEST_P(KorvexReadsStandardInput, ListsItAsGrepListsIt)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    const std::string input = "abc\nx\ny abc\nlast abc";
    Lines korvex = GetParam().korvex, grep = GetParam().grep;
    korvex.insert(korvex.end(), {"-", "abc"});
    grep.insert(grep.end(), {"--label=<stdin>", "abc"});
    const KorvexRun expected = tool(tree, "grep", grep, input);
    const KorvexRun r = tree.run(korvex, input);
    EXPECT_EQ(recordLines(r.out), expected.out);
    EXPECT_EQ(r.status, expected.status) << r.err;
    EXPECT_EQ(tree.list(), Lines{}) << "nothing kept in the tree";
}

INSTANTIATE_TEST_SUITE_P(Options, KorvexReadsStandardInput,
                         ::testing::Values(Input{"records", {}, {}}, Input{"numbered", {"-n"}, {"-n"}},
                                           Input{"without heading", {"--no-heading", "-n"}, {"-H", "-n"}},
                                           Input{"with context", {"-n", "-B1"}, {"-n", "-B1"}},
                                           Input{"names", {"-l"}, {"-l", "-H"}},
                                           Input{"counted", {"-c"}, {"-c", "-H"}}),
                         testnames::ByWhat{});

// Standard input as one of several PATHs: its lines as grep gives them, beside the file's.
TEST(KorvexStandardInput, IsOneOfSeveralPaths)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    tree.write("f.txt", "abc here\nnone\n");
    const std::string input = "x abc\ny\nabc\n";
    for (const Lines& order : {Lines{"-", tree.host("f.txt")}, Lines{tree.host("f.txt"), "-"}}) {
        SCOPED_TRACE(order.front());
        Lines korvex = {"--no-heading", "-n", "-e", "abc"},
              grep = {"-H", "-n", "--label=<stdin>", "-e", "abc"};
        korvex.insert(korvex.end(), order.begin(), order.end());
        grep.insert(grep.end(), order.begin(), order.end());
        const KorvexRun expected = tool(tree, "grep", grep, input);
        ASSERT_EQ(expected.status, 0) << expected.err;
        const KorvexRun r = tree.run(korvex, input);
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// The heading names standard input as <stdin>.
TEST(KorvexStandardInput, IsHeadedAsStdin)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    const KorvexRun r = tree.run({"-", "abc"}, "abc\n");
    EXPECT_EQ(r.out, "**** File <stdin> ****\nabc\n-- <stdin> contains 1 matching record.\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

struct Filter {
    const char* what;
    Lines korvex;     // before PATH - and the search string abc
    const char* sed;  // the sed script that edits the same way
    std::string input;
};

class KorvexFiltersStandardInput : public ::testing::TestWithParam<Filter> {};

// With -y a change goes from standard input to standard output, as sed makes it.
TEST_P(KorvexFiltersStandardInput, EditsItAsSedEditsIt)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    Lines korvex = GetParam().korvex;
    korvex.insert(korvex.end(), {"-y", "-", "abc"});
    const KorvexRun expected = tool(tree, "sed", {GetParam().sed}, GetParam().input);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const KorvexRun r = tree.run(korvex, GetParam().input);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.status, r.out == GetParam().input ? 1 : 0) << r.err;
    EXPECT_EQ(tree.list(), Lines{}) << "no work file, nothing kept";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KorvexFiltersStandardInput,
    ::testing::Values(Filter{"replaced", {"--replace=XY"}, "s/abc/XY/g", "abc\nx abc abc\nnone\n"},
                      Filter{"ignoring case", {"-i", "--replace=XY"}, "s/abc/XY/gI", "ABC\naBc d\n"},
                      Filter{"deleted", {"-d"}, "/abc/d", "abc\nkeep\nx abc\nkeep too\n"},
                      Filter{"dos line ends kept", {"--replace=XY"}, "s/abc/XY/g", "abc\r\nnone\r\n"},
                      Filter{"a last line without its end", {"--replace=XY"}, "s/abc/XY/g", "one\nlast abc"},
                      Filter{
                          "a nul byte passes", {"--replace=XY"}, "s/abc/XY/g", std::string("a\0b abc\n", 8)},
                      Filter{"nothing matches", {"--replace=XY"}, "s/abc/XY/g", "none\nat all\n"},
                      Filter{"a pattern's groups", {"-E", "--replace=<$0>"}, "s/abc/<&>/g", "abc abc\n"}),
    testnames::ByWhat{});

struct SameChange {
    const char* what;
    Lines options;       // before PATH and the search
    const char* search;  // "" when the options hold it
};

class KorvexFilterLikeAFile : public ::testing::TestWithParam<SameChange> {};

// Standard input is changed exactly as a host file of the same text is.
TEST_P(KorvexFilterLikeAFile, ChangesWhatARunChangesInAFile)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    const std::string text = "\xc3\x84"
                             "BC abc xabcx\nabc-def ABC\r\nnone\nlast abc abc";
    tree.write("f.txt", text);
    Lines file = GetParam().options, input = GetParam().options;
    file.insert(file.end(), {"-y", "--replace=X", tree.host("f.txt")});
    input.insert(input.end(), {"-y", "--replace=X", "-"});
    // With -e the options hold the search strings, and every argument is a PATH.
    if (GetParam().search[0])
        for (Lines* args : {&file, &input}) args->push_back(GetParam().search);
    const KorvexRun changed = tree.run(file);
    ASSERT_EQ(changed.status, 0) << changed.err;
    const KorvexRun filtered = tree.run(input, text);
    EXPECT_EQ(filtered.out, tree.read("f.txt"));
    EXPECT_EQ(filtered.status, 0) << filtered.err;
}

INSTANTIATE_TEST_SUITE_P(Options, KorvexFilterLikeAFile,
                         ::testing::Values(SameChange{"plain", {}, "abc"},
                                           SameChange{"unicode case",
                                                      {"-i"},
                                                      "\xc3\xa4"
                                                      "bc"},
                                           SameChange{"whole words", {"-w"}, "abc"},
                                           SameChange{"several strings", {"-e", "none", "-e", "def"}, ""},
                                           SameChange{"a pattern", {"-E"}, "a.c$"},
                                           SameChange{"one change a file", {"-m", "1"}, "abc"}),
                         testnames::ByWhat{});

// Where the text cannot be searched to its end, it still goes through whole.
TEST(KorvexFilterStandardInput, PassesWhatItCannotSearchUnchanged)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    const struct {
        const char* what;
        const char* replace;
        std::string input, output;
        int status;
    } cases[] = {
        {"a Ctrl-Z ends the text", "--replace=X",
         "abc\x1a"
         "abc\n",
         "X\x1a"
         "abc\n",
         0},
        {"a line too long", "--replace=X", "abc\n" + std::string(64 << 20, 'a') + "bc\nabc\n",
         "X\n" + std::string(64 << 20, 'a') + "bc\nabc\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KorvexRun r = tree.run({"-y", c.replace, "-", "abc"}, c.input);
        EXPECT_EQ(r.out, c.output);
        EXPECT_EQ(r.status, c.status) << r.err;
    }
}

// A terminal gets no control byte of the stream as it is, a pipe every byte.
TEST(KorvexFilterStandardInput, ShowsControlBytesOnATerminalOnly)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    const std::string input = "\x1b[31m abc\nnext\n";
    SampleTree::Setup setup;
    setup.input = input;
    const KorvexRun piped = tree.run({"-y", "--replace=X", "-", "abc"}, setup);
    EXPECT_EQ(piped.out, "\x1b[31m X\nnext\n");
    setup.terminal = true;
    const KorvexRun shown = tree.run({"-y", "--replace=X", "-", "abc"}, setup);
    EXPECT_EQ(shown.out, "^[[31m X\nnext\n");
    EXPECT_EQ(shown.status, 0);
}

// A file's name before its records reaches a terminal as its lines do: no control byte as it is.
TEST(KorvexFormOnATerminal, ShowsAFilesNameWithoutItsControlBytes)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    tree.write("a\x1b[2Jb.txt", "x abc\n");
    for (const char* form : {"--no-heading", "--vimgrep"}) {
        SCOPED_TRACE(form);
        SampleTree::Setup setup;
        setup.terminal = true;
        const KorvexRun r = tree.run({form, "--color=never", tree.root(), "abc"}, setup);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.find("\x1b[2J"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("a^[[2Jb.txt:"), std::string::npos) << r.out;
    }
}

// Colour, where asked for, highlights the occurrence in every form but JSON, which is never coloured.
TEST(KorvexFormColour, HighlightsTheOccurrenceWhereAskedFor)
{
    SampleTree tree;
    ASSERT_FALSE(tree.root().empty());
    tree.write("a.txt", "x abc\n");
    const struct {
        const char* what;
        Lines args;
        std::vector<std::string> env;
        bool coloured;
    } cases[] = {
        {"no heading", {"--no-heading", "--color=always"}, {}, true},
        {"vimgrep", {"--vimgrep", "--color=always"}, {}, true},
        {"json", {"--json", "--color=always"}, {}, false},
        {"no heading, no colour", {"--no-heading", "--color=never"}, {}, false},
        {"vimgrep, NO_COLOR", {"--vimgrep"}, {"NO_COLOR=1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lines args = c.args;
        args.insert(args.end(), {tree.host("a.txt"), "abc"});
        SampleTree::Setup setup;
        setup.env = c.env;
        const KorvexRun r = tree.run(args, setup);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("\x1b[") != std::string::npos, c.coloured) << r.out;
        if (c.coloured) {
            EXPECT_NE(r.out.find("abc\x1b["), std::string::npos) << "the occurrence is one run";
        }
    }
}

}  // namespace
