// KORVEXW.INI: one line at a time, the file as a whole, where it is found.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine_fixture.h"

namespace {

// Options and settings live outside the test object, behind engine::runRequest() and
// engine::settings(), so values set by one test would still be there for the next. Resetting on
// both sides means a test starts from the defaults and leaves none of its own values behind.
class SettingsLine : public ::testing::Test {
protected:
    void SetUp() override { resetEngineState(); }
    void TearDown() override { resetEngineState(); }
};

// Hands one settings line to the parser in a writable array of its own, so the strings of the
// table stay as they are whatever the parser does to its argument. The array holds 199 characters
// and a terminator; a longer text would be cut silently, so a new row must stay below that. The
// longest rows now have 115 characters.
void apply(const std::string& text)
{
    char line[200];
    std::snprintf(line, sizeof line, "%s", text.c_str());
    parseIniLine(line);
}

// One row of the table: start values, then lines, then expectations, all working on the global
// engine state.
struct LineCase {
    const char* what;
    // Applied in order to the same state, without a reset between them, so a row can show what a
    // later line does to the result of an earlier one.
    std::vector<std::string> lines;
    // Runs after the reset and before the first line. An empty function means the defaults will
    // do.
    std::function<void()> before;  // start values other than the defaults
    std::function<void()> check;
};

TEST_F(SettingsLine, Table)
{
    // Several rows start from a value that differs from the expected one, since a default that
    // happens to match would pass without the line having any effect. For the directory cut to 52
    // characters, "C:\" and 49 D's make the 52, and the closing backslash comes on top, so the
    // stored text has 53.
    const LineCase cases[] = {
        {"key and value are upper-cased, blanks around = removed",
         {"ignorecaseopt = yes"},
         {},
         [] { EXPECT_EQ(engine::runRequest().options.ignorecase, 1); }},
        {"comment after blanks",
         {"   ;IGNORECASEOPT=Y"},
         {},
         [] { EXPECT_EQ(engine::runRequest().options.ignorecase, 0); }},
        {"comment", {";IGNORECASEOPT=Y"}, {}, [] { EXPECT_EQ(engine::runRequest().options.ignorecase, 0); }},
        {"a flag value that is no flag",
         {"IGNORECASEOPT=maybe", "IGNORECASEOPT=", "REGEXOPT=X"},
         [] { engine::runRequest().options.ignorecase = engine::runRequest().options.regex = 1; },
         [] {
             // Both flags were set to 1 beforehand, so a refused value that cleared the flag would
             // show here. An unknown word, an empty value and a lone X all leave the flag as it
             // was.
             EXPECT_EQ(engine::runRequest().options.ignorecase, 1);
             EXPECT_EQ(engine::runRequest().options.regex, 1);
         }},
        {"a tab makes the key unknown",
         {"IGNORECASEOPT\t=Y"},
         {},
         [] { EXPECT_EQ(engine::runRequest().options.ignorecase, 0); }},
        {"flags by their first character",
         {"TESTMODEOPT=true", "DELETEMATCHINGRECORDSOPT=1", "RECURSESUBDIRECTORIESOPT=t", "NAMESONLY=Yes",
          "OPENMAXIMIZED=no", "regexopt=y"},
         {},
         [] {
             // The first character decides, in either case: T, Y and 1 switch on, while F, N and 0
             // switch off. The rest of the word is not looked at, so "true" and "t" do the same.
             EXPECT_EQ(engine::runRequest().options.testmode, 1);
             EXPECT_EQ(engine::runRequest().options.deleting, 1);
             EXPECT_EQ(engine::runRequest().options.recurse, 1);
             EXPECT_EQ(engine::runRequest().options.names, 1);
             // This setting starts as 1, so the 0 proves that "no" was read as a flag value and
             // not just ignored.
             EXPECT_EQ(engine::settings().openMaximized, 0);
             EXPECT_EQ(engine::runRequest().options.regex, 1);
         }},
        {"flags cleared",
         {"TESTMODEOPT=F", "NAMESONLY=0", "RECURSESUBDIRECTORIESOPT=n", "REGEXOPT=false"},
         [] {
             // These flags are 0 after a reset, so they have to be raised first for the clearing
             // lines to have something to clear.
             engine::runRequest().options.testmode = engine::runRequest().options.names =
                 engine::runRequest().options.recurse = engine::runRequest().options.regex = 1;
         },
         [] {
             EXPECT_EQ(engine::runRequest().options.regex, 0);
             EXPECT_EQ(engine::runRequest().options.testmode, 0);
             EXPECT_EQ(engine::runRequest().options.names, 0);
             EXPECT_EQ(engine::runRequest().options.recurse, 0);
         }},
        {"colours out of range are refused",
         {"MATCHLINECOLOR=16", "MATCHLINECOLOR=-1"},
         [] { applySetting("MATCHLINECOLOR=3"); },
         [] { EXPECT_EQ(engine::settings().dataLineColor, 3); }},
        {"a colour that is no number is black",
         {"MATCHLINECOLOR=red"},
         [] { applySetting("MATCHLINECOLOR=3"); },
         [] { EXPECT_EQ(engine::settings().dataLineColor, 0); }},
        {"a colour takes its leading digits",
         {"MATCHLINECOLOR=12abc"},
         {},
         [] { EXPECT_EQ(engine::settings().dataLineColor, 12); }},
        {"a colour after white space and a sign",
         {"INFOCOLOR=\t 9", "FILENAMECOLOR=+3"},
         {},
         [] {
             // White space and a plus sign before the digits are skipped in a value. A tab in the
             // key is different: there it makes the key unknown, as an earlier row shows.
             EXPECT_EQ(engine::settings().infoColor, 9);
             EXPECT_EQ(engine::settings().fileNameColor, 3);
         }},
        {"the four colour keys",
         {"MATCHPHRASECOLOR=2", "INFOCOLOR=15", "FILENAMECOLOR=0", "MATCHLINECOLOR=99999999999999999999"},
         {},
         [] {
             EXPECT_EQ(engine::settings().matchPhraseColor, 2);
             // 15 and the 0 below are the two ends of the accepted range; 16 and -1 are refused in
             // an earlier row and leave the old colour standing.
             EXPECT_EQ(engine::settings().infoColor, 15);
             EXPECT_EQ(engine::settings().fileNameColor, 0);
             // The value has twenty digits, too many for a 64-bit integer. It must end as 0, not
             // as some remainder of the overflow that happens to fall between 0 and 15.
             EXPECT_EQ(engine::settings().dataLineColor, 0);
         }},
        {"DOS names follow the flag rule",
         {"dosnames = yes", "DOSNAMES=maybe"},
         {},
         [] { EXPECT_EQ(engine::runRequest().options.dosnames, 1); }},
        {"DOS names off again",
         {"DOSNAMES=Y", "DOSNAMES=0"},
         {},
         [] { EXPECT_EQ(engine::runRequest().options.dosnames, 0); }},
        {"binary files as text follow the flag rule",
         {"binary = yes", "BINARY=maybe"},
         {},
         [] { EXPECT_EQ(engine::runRequest().options.binary, 1); }},
        {"binary files as text off again",
         {"BINARY=Y", "BINARY=0"},
         {},
         [] { EXPECT_EQ(engine::runRequest().options.binary, 0); }},
        {"directory with trailing backslashes",
         {"KORVEXFILESPATH=c:\\tools\\\\\\"},
         {},
         [] { EXPECT_STREQ(engine::settings().kpath, "C:\\TOOLS\\"); }},
        {"directory without one",
         {"KORVEXFILESPATH=c:\\tools"},
         {},
         [] { EXPECT_STREQ(engine::settings().kpath, "C:\\TOOLS\\"); }},
        {"directory of backslashes only",
         {"KORVEXFILESPATH=\\\\\\"},
         {},
         [] { EXPECT_STREQ(engine::settings().kpath, "\\"); }},
        {"directory cut to 52 characters",
         {"KORVEXFILESPATH=C:\\" + std::string(60, 'D')},
         {},
         [] { EXPECT_STREQ(engine::settings().kpath, ("C:\\" + std::string(49, 'D') + "\\").c_str()); }},
        {"an empty directory changes nothing",
         {"KORVEXFILESPATH="},
         [] { engine::setFilesPath("C:\\OLD"); },
         [] { EXPECT_STREQ(engine::settings().kpath, "C:\\OLD\\"); }},
        {"an empty path empties it",
         {"DEFAULTPATH="},
         {},
         [] { EXPECT_STREQ(engine::runRequest().params.kvwpath, ""); }},
        {"a path",
         {"DEFAULTPATH=c:\\data\\report.txt"},
         {},
         [] { EXPECT_STREQ(engine::runRequest().params.kvwpath, "C:\\DATA\\REPORT.TXT"); }},
        {"a value holding =",
         {"DEFAULTPATH=A=B"},
         {},
         [] { EXPECT_STREQ(engine::runRequest().params.kvwpath, "A=B"); }},
        {"a longer DOS path is cut to 80",
         {"DEFAULTPATH=c:\\" + std::string(100, 'p')},
         {},
         [] {
             // "C:\" takes 3 of the 80 characters, which leaves 77 of the 100 P's.
             EXPECT_STREQ(engine::runRequest().params.kvwpath, ("C:\\" + std::string(77, 'P')).c_str());
             // A DOS path that is too long is cut and does not go to longpath; the overlong host
             // path in a later row is kept there whole.
             EXPECT_EQ(engine::runRequest().params.longpath, "");
         }},
        {"a host path keeps its case",
         {"DEFAULTPATH=~/Notes/*.txt"},
         {},
         [] { EXPECT_STREQ(engine::runRequest().params.kvwpath, "~/Notes/*.txt"); }},
        {"an absolute host path keeps its case",
         {"defaultpath = /srv/Data/report.TXT"},
         {},
         [] { EXPECT_STREQ(engine::runRequest().params.kvwpath, "/srv/Data/report.TXT"); }},
        {"a plain relative name keeps its case",
         {"DEFAULTPATH=src/*.c"},
         {},
         [] { EXPECT_STREQ(engine::runRequest().params.kvwpath, "src/*.c"); }},
        {"a longer host path is kept whole",
         {"DEFAULTPATH=/" + std::string(100, 'p')},
         {},
         [] { EXPECT_EQ(engine::runRequest().params.longpath, "/" + std::string(100, 'p')); }},
        {"a DOS path after a long host path leaves none behind",
         {"DEFAULTPATH=/" + std::string(100, 'p'), "DEFAULTPATH=\\src\\*.c"},
         {},
         [] {
             EXPECT_STREQ(engine::runRequest().params.kvwpath, "\\SRC\\*.C");
             // The first line put a path of 101 characters into longpath. If the second line set
             // kvwpath alone, the old host path would still be there beside the new one.
             EXPECT_EQ(engine::runRequest().params.longpath, "");
         }},
        {"a colour scheme",
         {"COLORSCHEME=dark"},
         {},
         [] { EXPECT_EQ(engine::settings().colourScheme, engine::Settings::ColourScheme::dark); }},
        {"an unknown colour scheme changes nothing",
         {"COLORSCHEME=light", "COLORSCHEME=purple"},
         {},
         [] { EXPECT_EQ(engine::settings().colourScheme, engine::Settings::ColourScheme::light); }},
        {"the later line wins",
         {"INFOCOLOR=3", "INFOCOLOR=4"},
         {},
         [] { EXPECT_EQ(engine::settings().infoColor, 4); }},
        {"lines without = and unknown keys",
         {"[Options]", "NAMESONLY", "UNKNOWN=Y", "  "},
         {},
         [] {
             // NAMESONLY without an equals sign is not taken as switching the flag on, and the
             // path still has its default, so none of the four lines had an effect on these two.
             EXPECT_EQ(engine::runRequest().options.names, 0);
             EXPECT_STREQ(engine::runRequest().params.kvwpath, "*.*");
         }},
        {"line numbers on, and off again",
         {"LINENUMBERS=Y"},
         {},
         [] { EXPECT_EQ(engine::runRequest().options.lineNumbers, 1); }},
        {"line numbers off",
         {"linenumbers=N"},
         [] { engine::runRequest().options.lineNumbers = 1; },
         [] { EXPECT_EQ(engine::runRequest().options.lineNumbers, 0); }},
        {"the editor's command keeps its case and its blanks inside",
         {"editor =  /Opt/Ed/bin/Ed --Line %l  %f "},
         {},
         [] { EXPECT_EQ(engine::settings().editor, "/Opt/Ed/bin/Ed --Line %l  %f"); }},
        {"only a-z change case",
         {"DEFAULTPATH=a:\\\xe9t\xe9"},
         {},
         [] { EXPECT_STREQ(engine::runRequest().params.kvwpath, "A:\\\xe9T\xe9"); }},
    };
    // The whole table runs inside one test, so the fixture's reset happens just once before it.
    // The loop has to reset for itself, or a row would start with the values of the row before.
    for (const LineCase& c : cases) {
        // Puts the row's description into any failure message; the line number alone would be the
        // same for many rows.
        SCOPED_TRACE(c.what);
        resetEngineState();
        // Calling an empty std::function throws std::bad_function_call, so rows without start
        // values must be passed over here. There is no such test for check, which means a row must
        // supply one.
        if (c.before) c.before();
        for (const std::string& line : c.lines) apply(line);
        c.check();
    }
}

// Compares the sixteen entries of colorx with their red, green and blue parts, taken out by the
// engine's own accessors. The position matters as much as the colour, because a colour setting is
// a number from 0 to 15.
TEST(ColourTable, StandardPaletteAsColourReferences)
{
    // Each row is red, green, blue, and the row's position is the colour number. The two greys are
    // easily swapped: 7 is the lighter one with 192, 8 the darker one with 128.
    const int rgb[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                            {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                            {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                            {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colorRed(colorx[i]), rgb[i][0]);
        EXPECT_EQ(colorGreen(colorx[i]), rgb[i][1]);
        EXPECT_EQ(colorBlue(colorx[i]), rgb[i][2]);
    }
    // Checks the raw value without the accessors. If the table and the accessors both had red and
    // blue exchanged, the loop above would still pass, but entry 12 would then be 0xFF0000.
    EXPECT_EQ(colorx[12], 0x0000FFu);  // red sits in the low byte
}

// These tests need real files, so they build on the engine fixture and its test drive. A name
// given to writeFile is relative to that drive: A.INI there is C:\A.INI to the engine, and host()
// gives the same file's name on the host.
class SettingsFile : public EngineTest {};

TEST_F(SettingsFile, LongLinesAreReadInPiecesOf130AndTheLastLineCountsWithoutLineEnd)
{
    // Exactly 130 characters: 12 for "DEFAULTPATH=", 3 for "c:\" and 115 a's. The first piece
    // therefore ends where this string ends, and the next one begins at the following key.
    const std::string first = "DEFAULTPATH=c:\\" + std::string(115, 'a');
    // 15 characters and 55 blanks make 70, so the physical line has 200 and is read as a piece of
    // 130 and one of 70. The trailing blanks must not spoil the flag.
    const std::string second = "IGNORECASEOPT=Y" + std::string(55, ' ');
    writeFile("A.INI", first + second + "\r\n[Options]\r\nNAMESONLY=Y");
    getConfig("C:\\A.INI");
    // The path is cut to 80 characters as for any DOS path, "C:\" and 77 A's.
    EXPECT_STREQ(engine::runRequest().params.kvwpath, ("C:\\" + std::string(77, 'A')).c_str());
    // Set only if the rest of the long line is parsed as a line of its own; joined to the path or
    // dropped, it would leave the flag at 0.
    EXPECT_EQ(engine::runRequest().options.ignorecase, 1);
    EXPECT_EQ(engine::runRequest().options.names, 1);
}

// Editors of today may begin a file with a UTF-8 byte order mark: the first
// line is read as if it were not there, and only there is it no part of a line.
TEST_F(SettingsFile, AByteOrderMarkFirstIsNoPartOfTheFirstLine)
{
    const std::string mark = "\xEF\xBB\xBF";
    // The two numbers are the flags expected after the whole file is read. Where a mark spoils the
    // line it stands in, the other key shows that reading went on past or up to that line.
    struct Case {
        const char* what;
        std::string text;
        std::int16_t testMode, namesOnly;
    };
    const Case cases[] = {
        {"before a key", mark + "TESTMODEOPT=Y\r\nNAMESONLY=Y\r\n", 1, 1},
        {"before the only line, with no line end", mark + "TESTMODEOPT=Y", 1, 0},
        {"before blanks and a key", mark + "  testmodeopt = y\n", 1, 0},
        {"before a comment", mark + ";TESTMODEOPT=Y\nNAMESONLY=Y\n", 0, 1},
        {"alone", mark, 0, 0},
        {"cut short: the line's own bytes", "\xEF\xBBTESTMODEOPT=Y\nNAMESONLY=Y\n", 0, 1},
        {"on a later line: part of that line", "NAMESONLY=Y\n" + mark + "TESTMODEOPT=Y\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture resets once for the test, not once for each file, so flags from the previous
        // text would otherwise count for this one.
        resetEngineState();
        writeFile("BOM.INI", c.text);
        // This reader is given a host path, while getConfig in the test above is given a DOS name.
        readSettingsFile(host("BOM.INI"));
        EXPECT_EQ(engine::runRequest().options.testmode, c.testMode);
        EXPECT_EQ(engine::runRequest().options.names, c.namesOnly);
    }
}

// A missing file is no error: the values checked are the ones a reset leaves.
TEST_F(SettingsFile, MissingFileChangesNothing)
{
    getConfig("C:\\NONE.INI");
    EXPECT_STREQ(engine::runRequest().params.kvwpath, "*.*");
    EXPECT_EQ(engine::settings().openMaximized, 1);
}

TEST_F(SettingsFile, NoFilesAnywhereGivesTheDefaultsAndTheBareHelpName)
{
    EXPECT_EQ(pgmInitSettings("C:\\PROG"), 0);
    EXPECT_STREQ(engine::runRequest().params.kvwpath, "*.*");
    EXPECT_EQ(engine::settings().openMaximized, 1);
    EXPECT_EQ(engine::runRequest().options.ignorecase, 0);
    // When no help file is found the name stays without a directory; it does not become empty.
    EXPECT_STREQ(engine::settings().helpFileName, "KORVEXW.HLP");
}

TEST_F(SettingsFile, ProgramDirectoryComesFirstAndMayBeAHostPath)
{
    writeFile("PROG/KORVEXW.INI", "NAMESONLY=Y\n");
    writeFile("KORVEXW.INI", "IGNORECASEOPT=Y\n");  // in the current directory: found only without the other
    writeFile("PROG/KORVEXW.HLP", "help");
    // The folder is passed by its host name here, yet the help file below is reported by its DOS
    // name, because the folder lies on the test drive.
    pgmInitSettings(host("PROG").c_str());
    EXPECT_EQ(engine::runRequest().options.names, 1);
    EXPECT_EQ(engine::runRequest().options.ignorecase, 0);
    EXPECT_STREQ(engine::settings().helpFileName, "C:\\PROG\\KORVEXW.HLP");
}

// The program directory holds no settings file, so the search goes on to the current directory.
// The test before this one has a file in both places and shows the order.
TEST_F(SettingsFile, CurrentDirectoryIsTheLastPlace)
{
    writeFile("KORVEXW.INI", "IGNORECASEOPT=Y\n");
    pgmInitSettings("C:\\PROG");
    EXPECT_EQ(engine::runRequest().options.ignorecase, 1);
}

// The settings file is found and read first, and the path it names then steers the search for the
// help file. Both directories hold a help file, so the result shows that KP goes before PROG. The
// settings file in KP is not read, as its flag stays 0.
TEST_F(SettingsFile, FilesPathDecidesTheHelpFileButNeverTheSettingsFile)
{
    writeFile("PROG/KORVEXW.INI", "KORVEXFILESPATH=C:\\KP\n");
    writeFile("PROG/KORVEXW.HLP", "help");
    writeFile("KP/KORVEXW.HLP", "help");
    writeFile("KP/KORVEXW.INI", "IGNORECASEOPT=Y\n");
    pgmInitSettings("C:\\PROG\\");
    EXPECT_STREQ(engine::settings().kpath, "C:\\KP\\");
    EXPECT_STREQ(engine::settings().helpFileName, "C:\\KP\\KORVEXW.HLP");
    EXPECT_EQ(engine::runRequest().options.ignorecase, 0);
}

TEST_F(SettingsFile, FindfileSkipsDirectoriesAndAnswersInWork1)
{
    // A directory that bears the help file's name. A search that asked merely whether the name
    // exists would stop here and report it.
    makeDir("PROG/KORVEXW.HLP");
    writeFile("KP/KORVEXW.HLP", "help");
    engine::setFilesPath("C:\\KP");
    pgmInitSettings("C:\\PROG");  // empties kpath first
    EXPECT_STREQ(engine::settings().helpFileName, "KORVEXW.HLP");
    // Set once more because pgmInitSettings emptied it; without this, findfile would not look in
    // KP.
    engine::setFilesPath("C:\\KP");
    const char* found = findfile("KORVEXW.HLP");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "C:\\KP\\KORVEXW.HLP");
    // EXPECT_EQ on two char pointers compares addresses, not text. Since the same buffer is filled
    // again by a later call, a caller that wants to keep a result has to copy it first.
    EXPECT_EQ(findfile("KORVEXW.HLP"), found);  // the one buffer, used again
    EXPECT_EQ(findfile("NOSUCH.TXT"), nullptr);
}

// The one place search both programs use: the desktop program goes on to the
// current folder and PATH, the console program stops after its own folder.
TEST_F(SettingsFile, FindSettingsFileTakesTheFirstPlaceThatHoldsOne)
{
    struct Case {
        const char* what;
        // A name that ends in a slash stands for a directory of that name, not a file.
        std::vector<std::string> files;  // settings files present, relative to the drive
        std::string programFolder;
        bool currentFolderAndPath;
        std::string found;  // relative to the drive, "" for none
    };
    const Case cases[] = {
        {"the user's folder first",
         {"U/KORVEXW.INI", "S/KORVEXW.INI", "PROG/KORVEXW.INI"},
         "C:\\PROG",
         true,
         "U/KORVEXW.INI"},
        {"then the system's",
         {"S/KORVEXW.INI", "PROG/KORVEXW.INI", "KORVEXW.INI"},
         "C:\\PROG",
         true,
         "S/KORVEXW.INI"},
        {"then beside the program, a DOS folder",
         {"PROG/KORVEXW.INI", "KORVEXW.INI"},
         "C:\\PROG",
         true,
         "PROG/KORVEXW.INI"},
        {"any case of the name in a DOS folder", {"PROG/korvexw.ini"}, "C:\\PROG", false, "PROG/korvexw.ini"},
        {"the current folder last", {"KORVEXW.INI"}, "C:\\PROG", true, "KORVEXW.INI"},
        {"the current folder only when asked", {"KORVEXW.INI"}, "C:\\PROG", false, ""},
        {"a folder in the user's place is no file",
         {"U/KORVEXW.INI/", "S/KORVEXW.INI"},
         "",
         false,
         "S/KORVEXW.INI"},
        {"nothing anywhere", {}, "C:\\PROG", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one drive, so files from the row before must go first. These four entries
        // cover the places the rows write to, and remove_all does not mind if one is absent.
        for (const char* place : {"U", "S", "PROG", "KORVEXW.INI"}) std::filesystem::remove_all(host(place));
        for (const auto& f : c.files) {
            // "U/KORVEXW.INI/" loses its slash and becomes a directory in the place where the
            // user's file would be, which the search has to pass over.
            if (f.back() == '/')
                makeDir(f.substr(0, f.size() - 1));
            else
                writeFile(f, "NAMESONLY=Y\n");
        }
        // A new object for each row, so nothing carries over. The user and system folders are host
        // paths, whereas the program folder is a DOS name or empty.
        SettingsPlaces places;
        places.userFolder = host("U").string();
        places.systemFolder = host("S").string();
        places.programFolder = c.programFolder;
        places.currentFolderAndPath = c.currentFolderAndPath;
        // The answer is a host path even when the program folder was given as a DOS name, and an
        // empty string when there is no file.
        EXPECT_EQ(findSettingsFile(places), c.found.empty() ? "" : host(c.found).string());
    }
}

TEST_F(SettingsFile, HostProgramFolderOutsideEveryDriveIsSearchedByItsHostName)
{
    // Beside this test drive, so no drive holds it.
    const std::filesystem::path outside = root.string() + ".prog";
    std::filesystem::create_directories(outside);
    SettingsPlaces places;
    places.programFolder = outside.string();
    // The same places are searched before and after the file is made. The empty answer first shows
    // that the later one comes from this file.
    EXPECT_EQ(findSettingsFile(places), "");
    // Written with stdio because writeFile puts its files on the test drive, and this folder is
    // outside it.
    std::FILE* f = std::fopen((outside / "KORVEXW.INI").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("NAMESONLY=Y\n", f);
    // Closing also flushes the text, which must be on disk before readSettingsFile opens the file
    // below.
    std::fclose(f);
    EXPECT_EQ(findSettingsFile(places), (outside / "KORVEXW.INI").string());
    readSettingsFile(findSettingsFile(places));
    EXPECT_EQ(engine::runRequest().options.names, 1);
    // The folder stands beside the drive's root and not in it, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

// A command the program will start is taken only from a file no other user
// could have written or put in place; the rest of such a file still counts.
TEST_F(SettingsFile, TheEditorComesOnlyFromAFileNoOtherUserCanWrite)
{
    // The modes vary one thing at a time. 0664 and 0646 carry a write bit for the group or for
    // others on the file, 0777 on the folder. With the sticky bit, as in 01777, users cannot
    // rename or remove files that belong to someone else, so that folder is accepted although
    // anyone may write to it.
    struct Case {
        const char* what;
        mode_t fileMode, folderMode;
        bool othersOwnIt;
        bool taken;
    };
    const Case cases[] = {
        {"private file and folder", 0600, 0700, false, true},
        {"readable by all, written by us", 0644, 0755, false, true},
        {"a file the group may write", 0664, 0755, false, false},
        {"a file anyone may write", 0646, 0755, false, false},
        {"a folder anyone may write", 0644, 0777, false, false},
        {"a folder anyone may write, but sticky", 0644, 01777, false, true},
        {"another user's file", 0644, 0755, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetEngineState();
        writeFile("ED/KORVEXW.INI", "EDITOR=myedit %f\nNAMESONLY=Y\n");
        const std::string file = host("ED/KORVEXW.INI"), folder = host("ED");
        // The modes are set by chmod after writing, since the mode of a newly created file is
        // narrowed by the umask and would depend on who runs the test.
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        if (c.othersOwnIt) {
            // Giving a file away takes privileges an ordinary user lacks. The row that needs it is
            // the last one, so the others have been checked by the time the test is skipped. Rows
            // added later belong before it.
            if (geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
            ASSERT_EQ(::chown(file.c_str(), 4242, 4242), 0);
        }
        readSettingsFile(file);
        EXPECT_EQ(engine::settings().editor, c.taken ? "myedit %f" : "");
        // Expected in all rows, including those where the editor is refused: the refusal concerns
        // that one key, not the file.
        EXPECT_EQ(engine::runRequest().options.names, 1);
        ::chmod(folder.c_str(), 0755);
    }
}

// Three starts over the same drive: with no file named, with a file named, and with a null pointer
// for the name.
TEST_F(SettingsFile, StartUpReadsTheUsersFileBeforeTheProgramsAndTheGivenFileAlone)
{
    writeFile("XDG/korvex/KORVEXW.INI", "IGNORECASEOPT=Y\n");  // XDG_CONFIG_HOME of the fixture
    writeFile("PROG/KORVEXW.INI", "NAMESONLY=Y\n");
    pgmInitSettings("C:\\PROG");
    EXPECT_EQ(engine::runRequest().options.ignorecase, 1);
    // The program's file would have set this flag. Once the user's file is found the search ends,
    // so the two files are not merged.
    EXPECT_EQ(engine::runRequest().options.names, 0);

    resetEngineState();
    // NAMESONLY=Y has no line end, just the Ctrl-Z, and must still count as a complete last line.
    writeFile("MINE.INI", "TESTMODEOPT=Y\r\nNAMESONLY=Y\x1aIGNORECASEOPT=Y\n");  // Ctrl-Z ends the text
    pgmInitSettings("C:\\PROG", host("MINE.INI").c_str());
    EXPECT_EQ(engine::runRequest().options.testmode, 1);
    EXPECT_EQ(engine::runRequest().options.names, 1);
    // Two things would set this flag: the text after the Ctrl-Z and the user's file, which is
    // still on the drive. The 0 rules out both.
    EXPECT_EQ(engine::runRequest().options.ignorecase, 0);

    resetEngineState();
    // Passing a null pointer is not the same as leaving the argument out. Both settings files are
    // still in place, yet neither is read, and the three flags add up to 0.
    pgmInitSettings("C:\\PROG", nullptr);
    EXPECT_EQ(engine::runRequest().options.ignorecase + engine::runRequest().options.names +
                  engine::runRequest().options.testmode,
              0);
}

}  // namespace
