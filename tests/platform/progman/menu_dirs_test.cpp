#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "progman/menu_dirs.h"
#include "temp_dir.h"

using kvw::progman::menuDirsFromEnvironment;
using kvw::progman::prepareMenuDirs;

namespace {

// Sets environment variables for one test and puts the old values back.
class Environment : public ::testing::Test {
protected:
    void set(const char *name, const char *value) {
        const char *old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved_;
};

using MenuDirsFromEnvironment = Environment;

TEST_F(MenuDirsFromEnvironment, TakesAbsoluteXdgDirectories) {
    set("XDG_DATA_HOME", "/d/data");
    set("XDG_CONFIG_HOME", "/d/config");
    auto dirs = menuDirsFromEnvironment();
    ASSERT_TRUE(dirs);
    EXPECT_EQ(dirs->applications, "/d/data/applications");
    EXPECT_EQ(dirs->desktopDirectories, "/d/data/desktop-directories");
    EXPECT_EQ(dirs->mergedMenus, "/d/config/menus/applications-merged");
}

TEST_F(MenuDirsFromEnvironment, FallsBackToHomeForUnsetOrRelativeValues) {
    set("HOME", "/h/me");
    set("XDG_DATA_HOME", nullptr);
    set("XDG_CONFIG_HOME", "relative/config");
    auto dirs = menuDirsFromEnvironment();
    ASSERT_TRUE(dirs);
    EXPECT_EQ(dirs->applications, "/h/me/.local/share/applications");
    EXPECT_EQ(dirs->mergedMenus, "/h/me/.config/menus/applications-merged");
}

TEST_F(MenuDirsFromEnvironment, NothingWithoutHomeOrXdgDirectories) {
    set("HOME", nullptr);
    set("XDG_DATA_HOME", nullptr);
    set("XDG_CONFIG_HOME", "/d/config");
    EXPECT_FALSE(menuDirsFromEnvironment());
}

TEST(PrepareMenuDirs, CreatesTheDirectories) {
    platformtest::TempDir tmp;
    kvw::progman::MenuDirs dirs{(tmp.path() / "a/applications").string(),
                                (tmp.path() / "a/desktop-directories").string(),
                                (tmp.path() / "b/menus/applications-merged").string()};
    EXPECT_TRUE(prepareMenuDirs(dirs));
    EXPECT_TRUE(std::filesystem::is_directory(dirs.mergedMenus));
    EXPECT_TRUE(std::filesystem::is_empty(dirs.applications)); // the probe file is gone
}

TEST(PrepareMenuDirs, FailsWhenADirectoryCannotBeMade) {
    platformtest::TempDir tmp;
    std::ofstream(tmp.path() / "file") << "x";
    kvw::progman::MenuDirs dirs{(tmp.path() / "ok/applications").string(),
                                (tmp.path() / "file/desktop-directories").string(),
                                (tmp.path() / "ok/menus").string()};
    EXPECT_FALSE(prepareMenuDirs(dirs));
}

} // namespace
