// A folder the walk cannot search is listed, counted and left out; the rest
// of the tree is still searched and the run ends with its usual lines.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine_fixture.h"
#include "unprivileged.h"

namespace {

struct SkipCase {
    const char* what;
    bool unprivileged;   // a refusal root never meets
    std::string folder;  // the folder left out, relative to the root
    std::string reason;  // as the list gives it
    std::function<void(const std::string& hostFolder)> spoil;
};

void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.what;
}

std::string tooDeep()
{
    std::string dir = "M";
    for (char c = 'A'; c <= 'G'; ++c) dir.append("/").append(8, c);  // C:\M\AAAAAAAA\...\GGGGGGGG: 67
    return dir;
}

class SkippedFolders : public EngineTest, public ::testing::WithParamInterface<SkipCase> {
protected:
    // 0 when the run listed both files around the folder, the line for it and
    // the closing lines, and came back to where it started; a code otherwise.
    int runAndCheck(const SkipCase& c)
    {
        engine::runRequest().options.recurse = 1;
        engine::runRequest().options.names = 1;
        run("C:\\*.TXT", "x");
        const std::string line = " Cannot search " + shown(c.folder) + ": " + c.reason;
        if (!listed(shown("A/F.TXT")) || !listed(shown("Z/F.TXT"))) return 1;
        if (!listed(line)) return 2;
        if (!ui.errors.empty() || engine::runStopped()) return 3;
        const std::vector<std::string> lines = outputLines();
        if (lines.size() < 2 || lines[lines.size() - 2] != "No more files.") return 4;
        if (engine::counters().skippeddirs != 1) return 5;
        char dir[80];
        if (!dos::getcwd(dir, sizeof dir) || std::string(dir) != "C:\\") return 6;
        return 0;
    }
};

TEST_P(SkippedFolders, AreListedAndTheWalkGoesOn)
{
    const SkipCase& c = GetParam();
    writeFile("A/F.TXT", "x\n");
    writeFile(c.folder + "/F.TXT", "x\n");
    writeFile(c.folder + "/DEEPER/F.TXT", "x\n");
    writeFile("Z/F.TXT", "x\n");
    c.spoil(host(c.folder).string());
    if (!c.unprivileged) {
        EXPECT_EQ(runAndCheck(c), 0) << ::testing::PrintToString(outputLines());
        dos::onChdir(nullptr);
        return;
    }
    drive.chmod(".", 0755);  // the unprivileged user must reach the tree
    const int result = dos_testing::runUnprivileged([&] { return runAndCheck(c); });
    if (result == dos_testing::unreachable) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkippedFolders,
    ::testing::Values(SkipCase{"no permission at all", true, "Locked", "permission denied",
                               [](const std::string& folder) {
                                   std::filesystem::permissions(folder, std::filesystem::perms::none);
                               }},
                      SkipCase{"may be entered but not read", true, "Unread", "permission denied",
                               [](const std::string& folder) {
                                   std::filesystem::permissions(folder,
                                                                std::filesystem::perms::owner_exec |
                                                                    std::filesystem::perms::group_exec |
                                                                    std::filesystem::perms::others_exec);
                               }},
                      SkipCase{"a DOS name past the current-directory limit", false, tooDeep(),
                               "path too long", [](const std::string&) {}},
                      SkipCase{"removed after the listing showed it", false, "GONE", "no such folder",
                               [](const std::string& folder) {
                                   dos::onChdir([folder](const char* path) {
                                       if (std::string(path).find("\\GONE") != std::string::npos)
                                           std::filesystem::remove_all(folder);
                                   });
                               }}),
    [](const ::testing::TestParamInfo<SkipCase>& row) { return "case" + std::to_string(row.index); });

}  // namespace
