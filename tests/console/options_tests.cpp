// The command line as korvex reads it: the forms an option may be typed in,
// and the message for each form it refuses, which names the option typed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "options.h"

namespace {

using Args = std::vector<std::string>;

// The outcome of one parse. The tests look at error after a refusal and at options only when ok is
// true.
struct Parsed {
    bool ok = false;
    std::string error;
    ConsoleOptions options;
};

// Takes its arguments by value because it puts the program name in front and hands out writable
// pointers into its own copies.
Parsed parse(Args args)
{
    // This has to come before the pointers are collected: inserting moves the strings and may
    // reallocate, which would leave earlier pointers dangling.
    args.insert(args.begin(), "korvex");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // Closes the array with a null pointer as main's argv is closed. The count passed below comes
    // from args, so it leaves this entry out.
    argv.push_back(nullptr);
    Parsed p;
    // The argument strings die when this function returns, and the tests read the options after
    // that; an option kept as a pointer into argv would dangle.
    p.ok = parseOptions(static_cast<int>(args.size()), argv.data(), p.options, p.error);
    return p;
}

// An abbreviation that fits one option is reported by the full name: --nu=1 gives '--null'. One
// that fits several is quoted as typed, without its value: --no-d=1 gives '--no-d' and the
// candidates. Of bundled letters only the unknown one is named, so -ik and -ki both give '-k'. A
// bad number is reported with both the letter and the long name, whichever was typed.
TEST(OptionErrors, NameTheOptionTyped)
{
    // Positions vary on purpose: options stand before, between and after the two plain arguments,
    // and a missing value can only be seen when the option comes last.
    const struct {
        Args args;
        std::string error;
    } cases[] = {
        // A value given to an option that takes none.
        {{"--null=1", "p", "s"}, "option '--null' takes no value"},
        {{"p", "s", "--null=1"}, "option '--null' takes no value"},
        {{"--nu=1", "p", "s"}, "option '--null' takes no value"},  // an abbreviation
        {{"--no-null=1", "p", "s"}, "option '--no-null' takes no value"},
        {{"--recurse=yes", "p", "s"}, "option '--recurse' takes no value"},
        {{"--no-ignore-case=", "p", "s"}, "option '--no-ignore-case' takes no value"},
        {{"--help=1"}, "option '--help' takes no value"},
        {{"--version=2"}, "option '--version' takes no value"},
        {{"--attrs=x", "p", "s"}, "option '--attrs' takes no value"},
        {{"--no-settings=1", "p", "s"}, "option '--no-settings' takes no value"},
        {{"--runs=1"}, "option '--runs' takes no value"},
        // A value missing.
        {{"p", "s", "--replace"}, "option '--replace' needs a value"},
        {{"p", "s", "--rep"}, "option '--replace' needs a value"},
        {{"p", "s", "--settings"}, "option '--settings' needs a value"},
        // Unknown, and --no- forms that do not exist.
        {{"--bogus", "p", "s"}, "unknown option '--bogus'"},
        {{"--no-such=3", "p", "s"}, "unknown option '--no-such'"},
        {{"--no-replace", "p", "s"}, "unknown option '--no-replace': --replace has no --no- form"},
        {{"--no-color", "p", "s"}, "unknown option '--no-color': --color has no --no- form"},
        {{"--no-runs"}, "unknown option '--no-runs': --runs has no --no- form"},
        // Abbreviations of more than one option.
        {{"--re", "p", "s"}, "option '--re' is ambiguous: it may be --recurse, --regex, --regexp, --replace"},
        {{"--no-d=1", "p", "s"}, "option '--no-d' is ambiguous: it may be --no-delete, --no-dos-names"},
        // Short letters, alone and bundled, also after a long option.
        {{"-k", "p", "s"}, "unknown option '-k'"},
        {{"-ik", "p", "s"}, "unknown option '-k'"},
        {{"-ki", "p", "s"}, "unknown option '-k'"},
        {{"--recurse", "-yk", "p", "s"}, "unknown option '-k'"},
        {{"p", "-x", "s"}, "unknown option '-x'"},
        {{"p", "s", "-m"}, "option '-m' needs a value"},
        {{"p", "s", "-g"}, "option '-g' needs a value"},
        {{"p", "s", "--glob"}, "option '--glob' needs a value"},
        {{"-g", "", "p", "s"}, "-g (--glob) needs a glob"},
        {{"--no-ignore=1", "p", "s"}, "option '--no-ignore' takes no value"},
        {{"-m", "0", "p", "s"}, "invalid number '0' for -m (--max-count): 1 or more"},
        {{"--max-count=2x", "p", "s"}, "invalid number '2x' for -m (--max-count): 1 or more"},
        {{"-\xe9", "p", "s"}, "unknown option '-\xe9'"},
        {{"p", "s", "-C"}, "option '-C' needs a value"},
        {{"-A", "-1", "p", "s"}, "invalid number '-1' for -A (--after-context): 0 or more"},
        {{"--before-context=1x", "p", "s"}, "invalid number '1x' for -B (--before-context): 0 or more"},
        {{"--context=", "p", "s"}, "invalid number '' for -C (--context): 0 or more"},
        {{"--json=1", "p", "s"}, "option '--json' takes no value"},
    };
    for (const auto& c : cases) {
        // The trace takes the first argument, so a row needs at least one.
        SCOPED_TRACE(c.args.front());
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok);
        // The whole message is compared, so a change of wording or of the order in which
        // candidates are listed fails here.
        EXPECT_EQ(p.error, c.error);
    }
}

// Each row pairs a command line with a check of the fields it should set. Later options override
// earlier ones, and options may follow the plain arguments, as in "-i p s --no-ignore-case".
TEST(OptionForms, EachFormTheProgramTakes)
{
    const struct {
        const char* what;
        Args args;
        // The output forms share the one field form, which a --no- form resets only if its own
        // form is set. For --json --no-json --no-heading --no-vimgrep it goes from json to
        // headings to flat, and --no-vimgrep then leaves flat as it is.
        std::function<void(const ConsoleOptions&)> check;
    } cases[] = {
        {"bundled letters",
         {"-rl0", "p", "s"},
         [](const ConsoleOptions& o) {
             EXPECT_EQ(o.recurse, true);
             EXPECT_EQ(o.namesOnly, true);
             // The 0 in -rl0 is an option letter of its own, not a value for -l.
             EXPECT_TRUE(o.null);
         }},
        // -n numbers the lines, as grep's -n does; names only is -l.
        {"line numbers and names only by their letters",
         {"-n", "p", "s"},
         [](const ConsoleOptions& o) {
             EXPECT_TRUE(o.lineNumbers);
             // namesOnly has three states: not given, true and false. With -n it must stay not
             // given, which a comparison with false would not tell apart so plainly.
             EXPECT_FALSE(o.namesOnly.has_value());
         }},
        {"globs in their order, and no ignore",
         {"-g", "*.c", "--glob=!x/**", "-g!y", "--no-ignore", "p", "s"},
         [](const ConsoleOptions& o) {
             // The three ways to give a value are mixed here: in the next argument, after an
             // equals sign and joined to the letter. The list keeps them in the order typed, with
             // the ! still in front.
             EXPECT_EQ(o.globs, (std::vector<std::string>{"*.c", "!x/**", "!y"}));
             EXPECT_TRUE(o.noIgnore);
         }},
        {"the last of -l and -L wins",
         {"-L", "-l", "p", "s"},
         [](const ConsoleOptions& o) {
             EXPECT_EQ(o.namesOnly, true);
             // -l does not only set its own field, it also clears what -L set before it; otherwise
             // both would hold at once.
             EXPECT_EQ(o.withoutMatch, false);
         }},
        {"--no-files-without-match takes back -L",
         {"--files-without-match", "--no-files-without-match", "p", "s"},
         [](const ConsoleOptions& o) {
             // Taking back -L clears namesOnly as well and leaves it false, not merely unset.
             EXPECT_EQ(o.namesOnly, false);
             EXPECT_EQ(o.withoutMatch, false);
         }},
        {"the long names of -l",
         {"--files-with-matches", "--no-names-only", "--names-only", "p", "s"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.namesOnly, true); }},
        {"--binary, and its --no- form after it",
         {"--binary", "p", "s"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.binary, true); }},
        {"--no-binary takes back --binary",
         {"--binary", "p", "s", "--no-binary"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.binary, false); }},
        {"a --no- form after its flag",
         {"-i", "p", "s", "--no-ignore-case"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.ignoreCase, false); }},
        {"abbreviations",
         {"--no-rec", "--colo=never", "--repl=x", "p", "s"},
         [](const ConsoleOptions& o) {
             // Each abbreviation is just long enough to fit one option. --repl leaves only
             // --replace, while --re would be refused as ambiguous.
             EXPECT_EQ(o.recurse, false);
             EXPECT_EQ(o.color, ColorWhen::never);
             EXPECT_EQ(o.replacement, "x");
         }},
        {"a value in the next argument",
         {"--replace", "=", "p", "s"},
         [](const ConsoleOptions& o) {
             // A lone equals sign in the next argument is an ordinary value; the path check below
             // shows that the arguments after it did not shift.
             EXPECT_EQ(o.replacement, "=");
             EXPECT_EQ(o.path, "p");
         }},
        {"the context letters, 0 included",
         {"-A", "0", "-B2", "--context=3", "p", "s"},
         [](const ConsoleOptions& o) {
             // Zero lines of context is a valid request, unlike -m, which needs 1 or more.
             EXPECT_EQ(o.afterContext, 0);
             EXPECT_EQ(o.beforeContext, 2);
             // --context has a field of its own and does not overwrite the -A and -B values given
             // before it.
             EXPECT_EQ(o.context, 3);
         }},
        {"the last form given wins",
         {"--json", "--vimgrep", "--no-heading", "p", "s"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.form, OutputForm::flat); }},
        {"a --no- form takes back its own form only",
         {"--json", "--no-json", "--no-heading", "--no-vimgrep", "p", "s"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.form, OutputForm::flat); }},
        {"--no-json after --json",
         {"--json", "--no-json", "p", "s"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.form, OutputForm::headings); }},
        {"--heading takes the headings back",
         {"--vimgrep", "--heading", "p", "s"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.form, OutputForm::headings); }},
        {"standard input as PATH", {"-", "s"}, [](const ConsoleOptions& o) { EXPECT_EQ(o.path, "-"); }},
        {"a value with an equals sign",
         {"--replace==b", "p", "s"},
         [](const ConsoleOptions& o) { EXPECT_EQ(o.replacement, "=b"); }},
        {"arguments after -- are no options",
         {"--", "-q", "--null=1"},
         [](const ConsoleOptions& o) {
             // After -- the arguments are taken by position alone, so even --null=1, which would
             // be refused as an option, becomes the search string.
             EXPECT_EQ(o.path, "-q");
             EXPECT_EQ(o.search, "--null=1");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = parse(c.args);
        // ASSERT rather than EXPECT, since the check would otherwise read options of a refused
        // command line. It ends the test, so the rows after a refused one do not run.
        ASSERT_TRUE(p.ok) << p.error;
        c.check(p.options);
    }
}

}  // namespace
