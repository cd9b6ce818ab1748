/*
 * Checks where the three menu directories are looked for and whether they can be made ready.
 * menuDirsFromEnvironment derives all three paths from XDG_DATA_HOME, XDG_CONFIG_HOME and HOME, or
 * gives nothing. prepareMenuDirs then creates them and reports whether all can be used; its tests
 * work below a temporary directory and not in the user's menus.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "progman/menu_dirs.h"
#include "scoped_env.h"
#include "temp_dir.h"

using kvw::progman::menuDirsFromEnvironment;
using kvw::progman::prepareMenuDirs;

namespace {

// googletest builds a new fixture for each test, so each one starts with an env_ of its own. A
// null value stands for a variable that is not set.
class MenuDirsFromEnvironment : public ::testing::Test {
protected:
    void set(const char* name, const char* value) { env_.set(name, value); }

private:
    platformtest::ScopedEnv env_;
};

// Two directories hang on the data variable and one on the configuration variable, each with its
// fixed subdirectory added.
TEST_F(MenuDirsFromEnvironment, TakesAbsoluteXdgDirectories)
{
    set("XDG_DATA_HOME", "/d/data");
    set("XDG_CONFIG_HOME", "/d/config");
    auto dirs = menuDirsFromEnvironment();
    ASSERT_TRUE(dirs);
    EXPECT_EQ(dirs->applications, "/d/data/applications");
    EXPECT_EQ(dirs->desktopDirectories, "/d/data/desktop-directories");
    EXPECT_EQ(dirs->mergedMenus, "/d/config/menus/applications-merged");
}

// A relative value counts as unset, as the XDG base directory rules demand: "relative/config" is
// ignored and .config below HOME is used.
TEST_F(MenuDirsFromEnvironment, FallsBackToHomeForUnsetOrRelativeValues)
{
    set("HOME", "/h/me");
    set("XDG_DATA_HOME", nullptr);
    set("XDG_CONFIG_HOME", "relative/config");
    auto dirs = menuDirsFromEnvironment();
    ASSERT_TRUE(dirs);
    EXPECT_EQ(dirs->applications, "/h/me/.local/share/applications");
    EXPECT_EQ(dirs->mergedMenus, "/h/me/.config/menus/applications-merged");
}

// The configuration directory alone is not enough, since the other two paths would have no base.
// The result is all three or none.
TEST_F(MenuDirsFromEnvironment, NothingWithoutHomeOrXdgDirectories)
{
    set("HOME", nullptr);
    set("XDG_DATA_HOME", nullptr);
    set("XDG_CONFIG_HOME", "/d/config");
    EXPECT_FALSE(menuDirsFromEnvironment());
}

TEST(PrepareMenuDirs, CreatesTheDirectories)
{
    platformtest::TempDir tmp;
    kvw::progman::MenuDirs dirs{(tmp.path() / "a/applications").string(),
                                (tmp.path() / "a/desktop-directories").string(),
                                (tmp.path() / "b/menus/applications-merged").string()};
    // The parents a and b do not exist yet either, so missing levels must be created as well.
    EXPECT_TRUE(prepareMenuDirs(dirs));
    EXPECT_TRUE(std::filesystem::is_directory(dirs.mergedMenus));
    EXPECT_TRUE(std::filesystem::is_empty(dirs.applications));  // the probe file is gone
}

TEST(PrepareMenuDirs, FailsWhenADirectoryCannotBeMade)
{
    platformtest::TempDir tmp;
    // A regular file stands where a parent directory is needed. This blocks creation even for a
    // user whom permission bits do not bind, and one such directory out of three must make the
    // whole call fail.
    std::ofstream(tmp.path() / "file") << "x";
    kvw::progman::MenuDirs dirs{(tmp.path() / "ok/applications").string(),
                                (tmp.path() / "file/desktop-directories").string(),
                                (tmp.path() / "ok/menus").string()};
    EXPECT_FALSE(prepareMenuDirs(dirs));
}

}  // namespace
