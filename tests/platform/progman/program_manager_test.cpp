// Program Manager's commands carried out into a temporary menu tree, and the
// files read back as a desktop would read them.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop_file_reader.h"
#include "progman/program_manager.h"
#include "temp_dir.h"
#include "test_names.h"

using kvw::progman::MenuDirs;
using kvw::progman::ProgramManager;
using Result = ProgramManager::Result;

namespace {

// Each test gets its own temporary tree. It makes a ProgramManager with manager(), runs a command
// text through execute(), and then reads the tree back with launchers() for the program entries or
// allFiles() for every regular file.
class ProgramManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty path the directories below would be relative and land in the working
        // directory. A failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_FALSE(tmp_.path().empty());
        dirs_ = MenuDirs{(tmp_.path() / "data/applications").string(),
                         (tmp_.path() / "data/desktop-directories").string(),
                         (tmp_.path() / "config/menus/applications-merged").string()};
        for (const std::string& dir : {dirs_.applications, dirs_.desktopDirectories, dirs_.mergedMenus})
            std::filesystem::create_directories(dir);
    }

    // DOS paths of drive C: map below hostRoot ("C:\DEMO\X.EXE" -> hostRoot/DEMO/X.EXE);
    // anything else does not resolve.
    ProgramManager manager(std::string hostRoot = "/opt/inst")
    {
        // hostRoot is captured by value, because the returned ProgramManager keeps using the
        // function after this call has ended. The mapping only rewrites text, so the programs
        // named in the tests need not exist.
        return ProgramManager(dirs_, [hostRoot](std::string_view dos) -> std::optional<std::string> {
            if (dos.substr(0, 3) != "C:\\") return std::nullopt;
            std::string host = hostRoot + "/" + std::string(dos.substr(3));
            for (char& c : host)
                if (c == '\\') c = '/';
            return host;
        });
    }

    // Lists the whole tree and not just the three menu directories, so a file left in an
    // unexpected place is noticed too.
    std::vector<std::string> allFiles() const { return progmantest::filesBelow(tmp_.path()); }

    // The desktop entries of the applications directory, by Name.
    std::map<std::string, progmantest::Keys> launchers() const
    {
        // The key is the name with its escapes undone, the values stay raw. Two entries of the
        // same name would fall together, so the tests' checks of the size also show that names are
        // distinct.
        std::map<std::string, progmantest::Keys> byName;
        for (const std::string& file : progmantest::filesBelow(dirs_.applications)) {
            auto keys = progmantest::readDesktopEntry(std::filesystem::path(dirs_.applications) / file);
            EXPECT_TRUE(keys) << file;
            if (keys) byName[progmantest::unescapeString((*keys)["Name"])] = *keys;
        }
        return byName;
    }

    platformtest::TempDir tmp_;
    // Set by SetUp. A test that wants a damaged tree changes what lies at these paths before it
    // runs a command.
    MenuDirs dirs_;
};

TEST_F(ProgramManagerTest, GroupBecomesASubmenuWithItsLaunchers)
{
    ProgramManager pm = manager();
    ASSERT_EQ(pm.execute("[CreateGroup(Demo Tools)][AddItem(C:\\DEMO\\DEMO.EXE,Demo)]"
                         "[AddItem(C:\\DEMO\\DEMOCFG.EXE,Demo Settings)]"),
              Result::Done);

    auto items = launchers();
    ASSERT_EQ(items.size(), 2u);
    for (const auto& [name, keys] : items) {
        EXPECT_EQ(keys.at("Type"), "Application");
        // The working directory is the program's own: C:\DEMO\DEMO.EXE gives /opt/inst/DEMO.
        EXPECT_EQ(keys.at("Path"), "/opt/inst/DEMO");
    }
    EXPECT_EQ(progmantest::splitExec(items["Demo"].at("Exec")),
              std::vector<std::string>{"/opt/inst/DEMO/DEMO.EXE"});
    EXPECT_EQ(progmantest::splitExec(items["Demo Settings"].at("Exec")),
              std::vector<std::string>{"/opt/inst/DEMO/DEMOCFG.EXE"});

    // The group: one directory entry with its name, one merged menu that
    // names it and gathers the launchers' category.
    auto dirFiles = progmantest::filesBelow(dirs_.desktopDirectories);
    auto menuFiles = progmantest::filesBelow(dirs_.mergedMenus);
    ASSERT_EQ(dirFiles.size(), 1u);
    ASSERT_EQ(menuFiles.size(), 1u);
    auto group = progmantest::readDesktopEntry(std::filesystem::path(dirs_.desktopDirectories) / dirFiles[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ((*group)["Type"], "Directory");
    EXPECT_EQ((*group)["Name"], "Demo Tools");
    std::string menu = progmantest::readText(std::filesystem::path(dirs_.mergedMenus) / menuFiles[0]);
    EXPECT_NE(menu.find("<Directory>" + dirFiles[0] + "</Directory>"), std::string::npos);
    // Categories is a list whose entries end in a semicolon, while the menu names a single
    // category without one. The mark is cut off before the two are compared, and only the part
    // before it is compared for the second item.
    std::string category = items["Demo"].at("Categories");
    ASSERT_EQ(category.back(), ';');
    category.pop_back();
    EXPECT_NE(menu.find("<Category>" + category + "</Category>"), std::string::npos);
    EXPECT_EQ(category, items["Demo Settings"].at("Categories").substr(0, category.size()));
}

// The host path holds a blank, a quote, a percent sign and shell syntax, yet must come back as a
// single argument. The group's leading blank must survive as well, which works only if it is
// written as an escape, because readDesktopEntry drops plain leading blanks.
TEST_F(ProgramManagerTest, TitlesAndPathsAreTakenLiterally)
{
    ProgramManager pm = manager("/tmp/my $(id) 100%/it's");
    ASSERT_EQ(pm.execute("[CreateGroup( Tools, (new))][AddItem(C:\\A.EXE,Run \"A\", `now` \\ 50%)]"),
              Result::Done);
    auto items = launchers();
    ASSERT_EQ(items.size(), 1u);
    const auto& keys = items.begin()->second;
    EXPECT_EQ(items.begin()->first, "Run \"A\", `now` \\ 50%");
    EXPECT_EQ(progmantest::splitExec(keys.at("Exec")),
              std::vector<std::string>{"/tmp/my $(id) 100%/it's/A.EXE"});
    auto dirFiles = progmantest::filesBelow(dirs_.desktopDirectories);
    ASSERT_EQ(dirFiles.size(), 1u);
    auto group = progmantest::readDesktopEntry(std::filesystem::path(dirs_.desktopDirectories) / dirFiles[0]);
    EXPECT_EQ(progmantest::unescapeString((*group)["Name"]), " Tools, (new)");
}

// Desktop entries are UTF-8, so each 0xE9 of the command text must appear in the name as the two
// bytes 0xC3 0xA9.
TEST_F(ProgramManagerTest, AnsiTitleIsWrittenAsUtf8)
{
    ProgramManager pm = manager();
    ASSERT_EQ(pm.execute("[CreateGroup(Caf\xE9)][AddItem(C:\\A.EXE,R\xE9sum\xE9)]"), Result::Done);
    EXPECT_EQ(launchers().count("R\xC3\xA9sum\xC3\xA9"), 1u);
}

TEST_F(ProgramManagerTest, RunningTheSameTextAgainReplacesItsFiles)
{
    ProgramManager pm = manager();
    std::string text = "[CreateGroup(G)][AddItem(C:\\A.EXE,A)][AddItem(C:\\B.EXE,B)]";
    ASSERT_EQ(pm.execute(text), Result::Done);
    auto before = allFiles();
    // A new manager runs the text the second time. File names must therefore follow from the text
    // alone and not from a counter or other state in the object, or the second run would add files
    // beside the first.
    ASSERT_EQ(manager().execute(text), Result::Done);
    EXPECT_EQ(allFiles(), before);
    // Two launchers, one directory entry and one merged menu.
    EXPECT_EQ(before.size(), 4u);
}

// The current group is state of the ProgramManager and outlives a call to execute(). Both calls
// must go to the same object, as a new one starts without a group.
TEST_F(ProgramManagerTest, ItemsGoToTheGroupMadeLastEvenInALaterExecute)
{
    ProgramManager pm = manager();
    ASSERT_EQ(pm.execute("[CreateGroup(One)][CreateGroup(Two)]"), Result::Done);
    ASSERT_EQ(pm.execute("[AddItem(C:\\A.EXE,A)]"), Result::Done);
    auto items = launchers();
    ASSERT_EQ(items.size(), 1u);
    // The category names the group it belongs to.
    EXPECT_EQ(items["A"].at("Categories").rfind("X-korvex-two-", 0), 0u) << items["A"].at("Categories");
}

// The last part of the DOS path serves as the name, with its extension and case kept:
// C:\APP\TOOL.EXE gives TOOL.EXE.
TEST_F(ProgramManagerTest, ItemWithoutTitleIsNamedAfterItsFile)
{
    ProgramManager pm = manager();
    ASSERT_EQ(pm.execute("[CreateGroup(G)][AddItem(C:\\APP\\TOOL.EXE)]"), Result::Done);
    EXPECT_EQ(launchers().count("TOOL.EXE"), 1u);
}

struct RefusedCase {
    const char* what;
    const char* text;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.what;
}

// ProgramManagerTest already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedText : public ProgramManagerTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedText, WritesNothing)
{
    // The desktop entry format does not allow an equals sign in the program's path, and only the
    // resolver can bring one in, since the command text itself is in order. The manager is picked
    // by the case's label, so whoever renames "path with =" must change the comparison below too.
    ProgramManager pm = manager("/opt/a=b");
    ProgramManager plain = manager();
    ProgramManager& used = std::string(GetParam().what) == "path with =" ? pm : plain;
    EXPECT_EQ(used.execute(GetParam().text), Result::BadCommand) << GetParam().what;
    // Most texts start with a valid CreateGroup, and still no file may appear: the whole text has
    // to be checked and its paths resolved before the first write. The directories made by SetUp
    // do not count, as only regular files are listed.
    EXPECT_TRUE(allFiles().empty()) << GetParam().what;
}

// In the first case the group exists in the text but comes after the item, so order decides and
// not mere presence.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedText,
    ::testing::Values(RefusedCase{"item before any group", "[AddItem(C:\\A.EXE,A)][CreateGroup(G)]"},
                      RefusedCase{"path that does not resolve", "[CreateGroup(G)][AddItem(D:\\A.EXE,A)]"},
                      RefusedCase{"path with =", "[CreateGroup(G)][AddItem(C:\\A.EXE,A)]"},
                      RefusedCase{"unknown command", "[CreateGroup(G)][DeleteGroup(G)]"},
                      RefusedCase{"malformed text", "[CreateGroup(G)][AddItem(C:\\A.EXE,A"}),
    testnames::ByWhat());

TEST_F(ProgramManagerTest, UnwritableDirectoryFailsAndLeavesNoPartFile)
{
    // A regular file takes the place of the directory, so that creating a launcher below it fails
    // whatever rights the user has. The text itself is valid, hence WriteFailed and not
    // BadCommand.
    std::filesystem::remove_all(dirs_.applications);
    std::ofstream(dirs_.applications) << "in the way";
    ProgramManager pm = manager();
    EXPECT_EQ(pm.execute("[CreateGroup(G)][AddItem(C:\\A.EXE,A)]"), Result::WriteFailed);
    // Files written under a temporary name carry this suffix, and none may remain after a failure.
    for (const std::string& file : allFiles()) EXPECT_EQ(file.find(".kvw-new"), std::string::npos) << file;
    // The obstacle must be left untouched, neither replaced nor emptied.
    EXPECT_EQ(progmantest::readText(dirs_.applications), "in the way");
}

}  // namespace
