// Where korvex takes its start values from, and how the command line overrides them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "korvex_process.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Tells which settings file was read by its effect on the listing: names alone when NAMESONLY=Y
// was taken, a heading first when it was not.
class KorvexSettings : public KorvexTest {
protected:
    // A names-only run shows that a settings file was read: its one line is NAMESONLY=Y.
    std::string namesOnlyOut() const { return tree.host("a.txt") + "\n"; }
    // How a listing of a.txt starts.
    std::string headingOfA() const { return "**** File " + tree.host("a.txt") + " ****\n"; }
    // Writes a settings file at a host path, making its folders.
    static void writeSettings(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // An ASSERT returns from this helper alone, which is why it is void; the calling test
        // carries on, with the failure recorded.
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // Lies under the folder that run() passes as XDG_CONFIG_HOME, so the default environment leads
    // korvex here.
    std::string userSettings() const { return tree.configHome() + "/korvex/KORVEXW.INI"; }
    // A copy of korvex in a folder of its own, for the place beside the program.
    std::string programCopy() const
    {
        // Placed under configHome(), so the copy goes away with the tree and with any clearing of
        // that folder.
        const std::string folder = tree.configHome() + "/prog";
        fs::create_directories(folder);
        fs::copy_file(KORVEX_BINARY, folder + "/korvex", fs::copy_options::overwrite_existing);
        return folder + "/korvex";
    }
};

// Runs every case twice with the same settings file, the second time with the --no- form added, so
// a difference between the two results comes from that option.
TEST_F(KorvexSettings, EachNoFormSwitchesOffWhatTheSettingsFileSwitchedOn)
{
    const std::string original = tree.read("a.txt");
    struct Case {
        const char* line;  // the settings file
        Lines args;        // the run, before PATH and SEARCH
        const char* search;
        const char* noForm;
        std::function<void(const KorvexRun&)> whenOn, whenOff;
    };
    // Each search is chosen so that the setting decides the result. "ABC" is found in a.txt only
    // when case is ignored, so the exit status is 0 and then 1. "^a.c$" fits the line "abc" as a
    // regular expression, but as plain text it occurs nowhere.
    const Case cases[] = {
        {"IGNORECASEOPT=Y",
         {},
         "ABC",
         "--no-ignore-case",
         [](const KorvexRun& r) { EXPECT_EQ(r.status, 0); },
         [](const KorvexRun& r) { EXPECT_EQ(r.status, 1); }},
        {"DELETEMATCHINGRECORDSOPT=Y",
         {"-y"},
         "abc",
         "--no-delete",
         [&](const KorvexRun&) { EXPECT_EQ(tree.read("a.txt"), "none\n"); },
         [&](const KorvexRun& r) {
             EXPECT_EQ(tree.read("a.txt"), original);
             // The two records are "abc" and "xabcx"; deleting them in the first run leaves just
             // "none".
             EXPECT_NE(r.out.find("-- a.txt contains 2 matching records."), std::string::npos);
         }},
        {"TESTMODEOPT=Y",
         {"-y", "--replace=Q"},
         "abc",
         "--no-test",
         [&](const KorvexRun&) { EXPECT_EQ(tree.read("a.txt"), original); },
         [&](const KorvexRun&) { EXPECT_EQ(tree.read("a.txt"), "Q\nxQx\nnone\n"); }},
        {"RECURSESUBDIRECTORIESOPT=Y",
         {},
         "abc",
         "--no-recurse",
         [&](const KorvexRun& r) { EXPECT_NE(r.out.find(tree.host("sub/b.txt")), std::string::npos); },
         [&](const KorvexRun& r) { EXPECT_EQ(r.out.find(tree.host("sub/b.txt")), std::string::npos); }},
        {"REGEXOPT=Y",
         {},
         "^a.c$",
         "--no-regex",
         [&](const KorvexRun& r) { EXPECT_EQ(r.status, 0); },
         [&](const KorvexRun& r) { EXPECT_EQ(r.status, 1); }},
        {"NAMESONLY=Y",
         {},
         "abc",
         "--no-names-only",
         [&](const KorvexRun& r) { EXPECT_EQ(r.out, namesOnlyOut()); },
         [&](const KorvexRun& r) { EXPECT_EQ(r.out.rfind(headingOfA(), 0), 0u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeSettings(userSettings(), std::string(c.line) + "\n");
        Lines args = c.args;
        args.push_back(tree.host("*.txt"));
        args.push_back(c.search);
        // The deleting and replacing cases change a.txt, so it is put back before each of the two
        // runs; otherwise the second would search what the first had left.
        tree.write("a.txt", original);
        c.whenOn(tree.run(args));
        args.push_back(c.noForm);  // after the positional arguments, too
        tree.write("a.txt", original);
        c.whenOff(tree.run(args));
    }
}

// The settings file as an editor of today saves it, a byte order mark first:
// its first line counts, so test mode set there keeps every file as it was.
TEST_F(KorvexSettings, AByteOrderMarkFirstKeepsTheFirstLine)
{
    const std::string original = tree.read("a.txt");
    // A hex escape takes in every hex digit after it. The T that follows ends the last one here,
    // but a setting starting with a letter from A to F would need the string literal split. The
    // line also ends in CR LF.
    writeSettings(userSettings(), "\xEF\xBB\xBFTESTMODEOPT=Y\r\n");
    const KorvexRun r = tree.run({"-y", "--replace=Q", tree.host("a.txt"), "abc"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The count comes from "abc" and "xabcx", one match each, and shows that the search ran
    // although the file stays the same.
    EXPECT_NE(r.out.find("--    2 strings would have been replaced. TEST MODE --\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(tree.read("a.txt"), original);
}

TEST_F(KorvexSettings, TheLastOfAFlagAndItsNoFormWins)
{
    const std::string original = tree.read("a.txt");
    // -y then --no-yes: every change is asked, and the answer n keeps the file.
    const KorvexRun asked = tree.run({"-y", "--no-yes", "--replace=Q", tree.host("a.txt"), "abc"}, "n\nn\n");
    // An unchanged file alone could also mean that nothing was tried; the question on standard
    // error shows that --no-yes brought the asking back.
    EXPECT_NE(asked.err.find("Yes (y), No (n)"), std::string::npos);
    EXPECT_EQ(tree.read("a.txt"), original);
    // Combined short flags, and the --no- form first.
    const KorvexRun combined = tree.run({"--no-names-only", "-rl", tree.host("*.txt"), "abc"});
    // The l in -rl comes after --no-names-only and wins, while r brings in sub/b.txt. The whole
    // output is compared, so the order of the names counts too.
    EXPECT_EQ(combined.out, tree.host("a.txt") + "\n" + tree.host("sub/b.txt") + "\n");
}

// Each case puts settings files in some places and then tells from the form of the listing whether
// the NAMESONLY=Y file took effect. Where two files compete, the one that should lose says
// NAMESONLY=N, so reading it would show as a heading.
TEST_F(KorvexSettings, ThePlacesInTheirOrder)
{
    struct Case {
        const char* what;
        // Called before the run, it writes the case's files and may change the environment or the
        // program in the setup.
        std::function<void(SampleTree::Setup&)> arrange;
        Lines options;
        bool read;  // the NAMESONLY=Y file is read
    };
    const std::string other = tree.configHome() + "/home";
    const Case cases[] = {
        {"the user's folder",
         [&](SampleTree::Setup&) { writeSettings(userSettings(), "NAMESONLY=Y\n"); },
         {},
         true},
        {"~/.config without XDG_CONFIG_HOME",
         [&](SampleTree::Setup& s) {
             writeSettings(other + "/.config/korvex/KORVEXW.INI", "NAMESONLY=Y\n");
             // run() replaces its own XDG_CONFIG_HOME by this empty value. HOME has to be given
             // here because the default environment has none.
             s.env = {"XDG_CONFIG_HOME=", "HOME=" + other};
         },
         {},
         true},
        {"a relative XDG_CONFIG_HOME is no place",
         [&](SampleTree::Setup& s) {
             // korvex starts in the tree's root, so the relative "cfg" would lead to this very
             // file if it were followed.
             tree.write("cfg/korvex/KORVEXW.INI", "NAMESONLY=Y\n");
             s.env = {"XDG_CONFIG_HOME=cfg"};
         },
         {},
         false},
        {"beside the program",
         [&](SampleTree::Setup& s) {
             s.program = programCopy();
             writeSettings(fs::path(s.program).parent_path().string() + "/KORVEXW.INI", "NAMESONLY=Y\n");
         },
         {},
         true},
        {"the user's folder before the program's",
         [&](SampleTree::Setup& s) {
             // The copy has to run as the program itself, since the place beside the program goes
             // by where korvex lies.
             s.program = programCopy();
             writeSettings(fs::path(s.program).parent_path().string() + "/KORVEXW.INI", "NAMESONLY=N\n");
             writeSettings(userSettings(), "NAMESONLY=Y\n");
         },
         {},
         true},
        {"never the current folder",
         [&](SampleTree::Setup&) { tree.write("KORVEXW.INI", "NAMESONLY=Y\n"); },
         {},
         false},
        {"never PATH",
         [&](SampleTree::Setup& s) {
             tree.write("bin/KORVEXW.INI", "NAMESONLY=Y\n");
             // Takes the place of the default PATH, making the folder with the settings file the
             // one entry in it.
             s.env = {"PATH=" + tree.host("bin")};
         },
         {},
         false},
        {"--settings=FILE alone",
         [&](SampleTree::Setup&) {
             // The user's file says the opposite, so a names-only listing proves that the file
             // named on the command line prevailed.
             writeSettings(userSettings(), "NAMESONLY=N\n");
             writeSettings(other + "/mine.ini", "NAMESONLY=Y\n");
         },
         {"--settings=" + other + "/mine.ini"},
         true},
        {"--no-settings",
         [&](SampleTree::Setup&) { writeSettings(userSettings(), "NAMESONLY=Y\n"); },
         {"--no-settings"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing comes before arrange, which writes into these folders; a file left by an
        // earlier case would otherwise decide this one. The second loop removes what cases put
        // inside the tree itself.
        fs::remove_all(tree.configHome());
        for (const char* stray : {"KORVEXW.INI", "cfg", "bin"}) fs::remove_all(tree.host(stray));
        SampleTree::Setup setup;
        c.arrange(setup);
        Lines args = c.options;
        args.push_back(tree.host("a.txt"));
        args.push_back("abc");
        const KorvexRun r = tree.run(args, setup);
        EXPECT_EQ(r.status, 0) << r.err;
        // The names-only output is compared whole, while rfind with position 0 only tests that the
        // listing starts with the heading.
        if (c.read)
            EXPECT_EQ(r.out, namesOnlyOut());
        else
            EXPECT_EQ(r.out.rfind(headingOfA(), 0), 0u) << r.out;
    }
}

TEST_F(KorvexSettings, TheSystemFolderComesAfterTheUsersFolder)
{
    // /etc/korvex as this test makes it: a private mount of a folder over /etc.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user namespaces here";
    const std::string etc = tree.configHome() + "/etc";
    writeSettings(etc + "/korvex/KORVEXW.INI", "NAMESONLY=Y\n");
    SampleTree::Setup setup;
    // sh -c takes the first argument after its script as $0, here the folder to mount, and the
    // rest as "$@", which is the korvex path and arguments that run() appends. The mount is made
    // in a namespace of its own, so the machine's /etc stays as it is. With exec, korvex takes
    // over the shell's process and its exit status reaches run() directly.
    setup.wrapper = {"unshare", "-rm", "sh", "-c", "mount --bind \"$0\" /etc && exec \"$@\"", etc};
    const KorvexRun system = tree.run({tree.host("a.txt"), "abc"}, setup);
    EXPECT_EQ(system.status, 0) << system.err;
    EXPECT_EQ(system.out, namesOnlyOut());

    // This file does not mention NAMESONLY. "ABC" is found because case is now ignored, and the
    // heading shows that NAMESONLY=Y from /etc no longer counts: the first file found is used
    // alone, not merged with later ones.
    writeSettings(userSettings(), "IGNORECASEOPT=Y\n");
    const KorvexRun user = tree.run({tree.host("a.txt"), "ABC"}, setup);
    EXPECT_EQ(user.out.rfind(headingOfA(), 0), 0u) << user.out;
}

TEST_F(KorvexSettings, HelpNamesTheFileThatWouldBeRead)
{
    const KorvexRun none = tree.run({"--help"});
    // The expected text stops after the indent of a third place, whose path depends on where the
    // program lies.
    EXPECT_NE(none.out.find("Settings file: none found; looked for:\n  " + userSettings() +
                            "\n  /etc/korvex/KORVEXW.INI\n  "),
              std::string::npos)
        << none.out;
    writeSettings(userSettings(), "NAMESONLY=Y\n");
    EXPECT_NE(tree.run({"--help"}).out.find("Settings file: " + userSettings() + "\n"), std::string::npos);
    // The user's file still exists at this point, so these two checks also show that --settings
    // and --no-settings override it in the help text.
    EXPECT_NE(tree.run({"--help", "--settings=/x/y.ini"}).out.find("Settings file: /x/y.ini\n"),
              std::string::npos);
    EXPECT_NE(tree.run({"--no-settings", "-h"}).out.find("Settings file: none (--no-settings).\n"),
              std::string::npos);
}

}  // namespace
