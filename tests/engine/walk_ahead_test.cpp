// Reading ahead across folders: the threads list and read the folders the walk
// reaches next. A run over a tree at rest, whose folders the walk finds as they
// were listed ahead, shows what a run shows whose folders are each listed and
// read as the walk reaches them; a folder changed after it was listed ahead is
// shown as it is when the walk gets there.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/read_ahead.h"
#include "read_ahead_fixture.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;

const std::string hit = "a needle here\n";
const std::string miss = "nothing to see\n";

struct Shape {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // relative path, text
    std::vector<std::string> folders;                        // empty ones
    std::function<void(const fs::path& root)> extra;         // links and the like
};

std::vector<std::pair<std::string, std::string>> manyFiles(const std::string& folder, int count,
                                                           const std::vector<int>& hits)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/F%04d.TXT", i);
        const bool isHit = std::find(hits.begin(), hits.end(), i) != hits.end();
        files.emplace_back(folder + name, isHit ? hit : miss);
    }
    return files;
}

std::string deepPath(int depth)
{
    std::string path;
    for (int i = 0; i < depth; ++i) path += std::string(path.empty() ? "" : "/") + static_cast<char>('A' + i);
    return path;
}

std::vector<Shape> shapes()
{
    std::vector<Shape> all = {
        {"nested folders, a match in the first file of each",
         {{"A/A1.TXT", hit},
          {"A/A2.TXT", miss},
          {"A/B/B1.TXT", hit},
          {"A/B/C/C1.TXT", hit},
          {"A/B/C/C2.TXT", miss},
          {"A/B/C/D/D1.TXT", hit},
          {"A/E/E1.TXT", hit},
          {"Z1.TXT", hit}},
         {},
         nullptr},
        {"empty folders before, between and after",
         {{"F/F1.TXT", hit}, {"H/H1.TXT", miss}, {"H/H2.TXT", hit}},
         {"E1", "E2/E3", "G", "H/I/J", "Z"},
         nullptr},
        {"hidden folders: none before the first one that is not hidden, all after it",
         {{".aa/X.TXT", hit}, {"b/Y.TXT", hit}, {".hid/Z.TXT", hit}, {"b/.c/W.TXT", hit}, {"b/d/V.TXT", hit}},
         {},
         nullptr},
        {"long host names that need aliases, folders and files",
         {{"a folder with a long name/file with a long name.txt", hit},
          {"a folder with a long name/another long file name.text", miss},
          {"a folder with a longer name/x.txt", hit},
          {"Short/a sub folder of many words/y y y.txt", hit}},
         {},
         nullptr},
        {"more files in a folder than the window, a folder after it",
         [] {
             auto files = manyFiles("MANY", 300, {0, 150, 299});
             files.emplace_back("MANY/SUB/S.TXT", hit);
             files.emplace_back("NEXT/N.TXT", hit);
             return files;
         }(),
         {},
         nullptr},
        {"many small folders", {}, {}, nullptr},
        {"deeper than the walk goes",
         {{deepPath(18) + "/DEEP.TXT", hit}, {deepPath(16) + "/AT.TXT", hit}},
         {},
         nullptr},
        {"a link back up to a folder the walk is in, and a link to a folder beside",
         {{"P/Q/Q.TXT", hit}, {"R/R.TXT", hit}},
         {},
         [](const fs::path& root) {
             fs::create_directory_symlink("..", root / "P" / "Q" / "UP");
             fs::create_directory_symlink("../R", root / "P" / "SIDE");
         }},
    };
    for (int i = 0; i < 40; ++i) {
        const std::string folder = "S" + std::to_string(i % 5) + "/T" + std::to_string(i);
        all[5].files.emplace_back(folder + "/ONE.TXT", i % 3 == 0 ? hit : miss);
        all[5].files.emplace_back(folder + "/TWO.TXT", miss);
    }
    return all;
}

class WalkAhead : public ReadAheadTest {
protected:
    // The tree of s in folder under the root.
    void layOut(const Shape& s, const std::string& folder)
    {
        for (const auto& [path, text] : s.files) writeFile(folder + "/" + path, text);
        for (const std::string& f : s.folders) fs::create_directories(host(folder + "/" + f));
        if (s.extra) s.extra(host(folder));
    }

    struct Seen {
        std::vector<std::string> lines;
        std::vector<std::string> statuses;
        ReadAheadCounts counts;
    };

    // A listing of every file from folder down.
    Seen listing(const std::string& folder, const std::string& needle = "needle")
    {
        ui.statusTexts.clear();
        engine::runRequest().options.recurse = 1;
        run("C:\\" + folder + "\\*.*", needle);
        return Seen{outputLines(), ui.statusTexts, readAheadCounts()};
    }
};

TEST_F(WalkAhead, ATreeAtRestShowsWhatWalkingEachFolderInTurnShows)
{
    const std::vector<Shape> all = shapes();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Shape& s = all[i];
        const std::string folder = "TREE" + std::to_string(i);
        layOut(s, folder);
        // The string, the string in any case, and a pattern.
        const std::vector<std::tuple<bool, bool, std::string>> searches = {
            {false, false, "needle"}, {true, false, "NEEDLE"}, {false, true, "n[e]+d(le|xx)"}};
        for (const auto& [caseIgnored, byPattern, needle] : searches) {
            engine::runRequest().options.ignorecase = caseIgnored;
            engine::runRequest().options.regex = byPattern;
            setFolderTimes(host(folder), true);
            const Seen ahead = listing(folder, needle);
            setFolderTimes(host(folder), false);
            const Seen walked = listing(folder, needle);
            EXPECT_EQ(ahead.lines, walked.lines) << s.what;
            EXPECT_EQ(ahead.statuses, walked.statuses) << s.what;
            EXPECT_EQ(walked.counts.foldersTaken, 0u) << s.what;
            EXPECT_GT(ahead.counts.foldersTaken, 0u) << s.what;
            EXPECT_GE(ahead.counts.foldersListed, ahead.counts.foldersTaken) << s.what;
        }
    }
    engine::runRequest().options.ignorecase = 0;
    engine::runRequest().options.regex = 0;
}

TEST_F(WalkAhead, ListsWhatTheTreeHoldsAndNothingElse)
{
    // The runs above agree with each other; this one says what they show:
    // after its first subfolder that is not hidden, a folder's hidden ones
    // are walked too, but none before it.
    layOut(shapes()[2], "T");
    setFolderTimes(host("T"), true);
    const Seen seen = listing("T");
    std::vector<std::string> files;
    for (const std::string& line : seen.lines)
        if (line.rfind("**** File ", 0) == 0) files.push_back(line);
    EXPECT_EQ(files, (std::vector<std::string>{"**** File " + shown("T/b/Y.TXT") + " ****",
                                               "**** File " + shown("T/b/d/V.TXT") + " ****",
                                               "**** File " + shown("T/.hid/Z.TXT") + " ****"}));
    EXPECT_EQ(seen.lines.back(), "3 file(s) examined.");
    EXPECT_EQ(seen.counts.foldersTaken, 3u);  // each folder with files (T, where the walk began, has none)
}

// A change made to folder Z after the threads listed it, before the walk gets there.
struct Change {
    const char* what;
    std::function<void(const fs::path& z)> make;
};

std::vector<Change> changes()
{
    const auto write = [](const fs::path& p, const std::string& text) {
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    return {
        {"a file added", [=](const fs::path& z) { write(z / "NEW.TXT", hit); }},
        {"a file removed", [](const fs::path& z) { fs::remove(z / "OLD.TXT"); }},
        {"a file replaced under its name",
         [=](const fs::path& z) {
             write(z / "TMP.TMP", hit);
             fs::rename(z / "TMP.TMP", z / "SAME.TXT");
         }},
        {"a subfolder added",
         [=](const fs::path& z) {
             fs::create_directory(z / "NEWSUB");
             write(z / "NEWSUB" / "N.TXT", hit);
         }},
        {"a subfolder removed", [](const fs::path& z) { fs::remove_all(z / "SUB"); }},
        {"a subfolder replaced by a file",
         [=](const fs::path& z) {
             fs::remove_all(z / "SUB");
             write(z / "SUB", hit);
         }},
    };
}

class ChangedAhead : public WalkAhead {
protected:
    // In a folder of its own, T.
    void layOutForChanges()
    {
        fs::remove_all(host("T"));
        for (const auto& [path, text] : manyFiles("T/A", 20, {0})) writeFile(path, text);
        writeFile("T/Z/OLD.TXT", hit);
        writeFile("T/Z/SAME.TXT", miss);
        writeFile("T/Z/SUB/S.TXT", hit);
        writeFile("T/Z/SUB/DEEPER/D.TXT", hit);
        writeFile("T/ZZ/LAST.TXT", hit);
        setFolderTimes(host("T"), true);
    }

    // Runs the listing with change made to Z once the threads have listed Z
    // ahead, while the walk is at A's first file. False when Z was never
    // listed ahead (the change was then not made).
    bool listingChanged(const std::function<void(const fs::path& z)>& change, Seen& seen)
    {
        const std::string z = host("T/Z").string();
        bool made = false, listedFirst = false;
        ui.onStatus = [&] {
            if (made || ui.statusTexts.back().find("F0000.TXT") == std::string::npos) return;
            made = true;
            for (int i = 0; i < 5000 && !listedFirst; ++i) {
                listedFirst = listedAhead(z);
                if (!listedFirst) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            change(host("T/Z"));
        };
        seen = listing("T");
        ui.onStatus = nullptr;
        return listedFirst;
    }
};

TEST_F(ChangedAhead, AFolderChangedAfterItWasListedAheadIsShownAsTheWalkFindsIt)
{
    for (const Change& c : changes()) {
        layOutForChanges();
        Seen changed;
        ASSERT_TRUE(listingChanged(c.make, changed)) << c.what;
        // What a walk of the tree as it is now shows, nothing taken from before.
        setFolderTimes(host("T"), false);
        const Seen now = listing("T");
        EXPECT_EQ(now.counts.foldersTaken, 0u);
        EXPECT_EQ(changed.lines, now.lines) << c.what;
        EXPECT_EQ(changed.statuses, now.statuses) << c.what;
    }
}

TEST_F(ChangedAhead, AChangeIsSeenThatTheListingAheadDidNotHave)
{
    // The agreement above, told for two of the changes.
    layOutForChanges();
    Seen seen;
    ASSERT_TRUE(listingChanged(changes()[0].make, seen));
    EXPECT_TRUE(listed("**** File " + shown("T/Z/NEW.TXT") + " ****"));
    layOutForChanges();
    ASSERT_TRUE(listingChanged(changes()[1].make, seen));
    EXPECT_FALSE(listed("**** File " + shown("T/Z/OLD.TXT") + " ****"));
    EXPECT_TRUE(listed("**** File " + shown("T/Z/SUB/S.TXT") + " ****"));
}

TEST_F(ChangedAhead, ASubfolderMadeUnreadableAfterItWasListedAheadIsLeftOutAndSaidSo)
{
    layOutForChanges();
    // The unprivileged user owns the tree, so that it may take its own rights away.
    for (const auto& e : fs::recursive_directory_iterator(host("T")))
        ::lchown(e.path().c_str(), 65534, 65534);
    ::lchown(host("T").c_str(), 65534, 65534);
    drive.chmod(".", 0755);
    setFolderTimes(host("T"), true);
    const std::string line = " Cannot search " + shown("T/Z/SUB") + ": permission denied";
    const int result = dos_testing::runUnprivileged([&] {
        if (::access(host("T").c_str(), X_OK) != 0) return dos_testing::unreachable;
        Seen seen;
        const bool ahead =
            listingChanged([](const fs::path& z) { fs::permissions(z / "SUB", fs::perms::none); }, seen);
        if (!ahead) return 1;
        if (!listed(line)) return 2;
        if (listed("**** File " + shown("T/Z/SUB/S.TXT") + " ****")) return 3;
        if (!listed("**** File " + shown("T/ZZ/LAST.TXT") + " ****")) return 4;
        if (engine::counters().skippeddirs != 1) return 5;
        return 0;
    });
    if (result == dos_testing::unreachable) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(result, 0);
}

// A big folder of long names, which the walk takes long to name: the threads
// read its files meanwhile, in the order the host lists them.
class ReadWhileNamed : public WalkAhead {
protected:
    void layOutBigFolder()
    {
        fs::remove_all(host("BIG"));
        for (int i = 0; i < 2000; ++i) {
            std::string text = miss;
            if (i % 397 == 5) text = hit;
            if (i == 700) text = "nothing\x1a" + hit;             // after a Ctrl-Z: no text
            if (i == 900) text = "nee\rdle joined by reading\n";  // a CR is dropped
            if (i == 1100) text = std::string(700, 'x') + "\n";   // a line longer than a record
            writeFile("BIG/a file with a long name " + std::to_string(i) + ".text", text);
        }
        writeFile("BIG/SHORT.TXT", hit);
    }
};

TEST_F(ReadWhileNamed, AFolderReadBeforeItsNamesAreFinalShowsWhatReadingItAfterShows)
{
    layOutBigFolder();
    setFolderTimes(host("BIG"), true);
    const Seen whileNamed = listing("BIG");
    EXPECT_EQ(whileNamed.counts.foldersTakenWhileNamed, 1u);
    // Changed a moment ago as far as its times tell: nothing is read before
    // the walk's listing.
    setFolderTimes(host("BIG"), false);
    const Seen after = listing("BIG");
    EXPECT_EQ(after.counts.foldersTakenWhileNamed, 0u);
    EXPECT_EQ(whileNamed.lines, after.lines);
    EXPECT_EQ(whileNamed.statuses, after.statuses);
    EXPECT_TRUE(listed("**** File " + shown("BIG/a file with a long name 5.text") + " ****"));
    EXPECT_TRUE(listed("**** File " + shown("BIG/a file with a long name 900.text") + " ****"));
    EXPECT_FALSE(listed("**** File " + shown("BIG/a file with a long name 700.text") + " ****"));
    EXPECT_EQ(after.lines.back(), "2001 file(s) examined.");
}

TEST_F(ReadWhileNamed, AFolderChangedWhileItWasNamedIsShownAsTheWalkFindsIt)
{
    layOutBigFolder();
    setFolderTimes(host("BIG"), true);
    // Once the threads have read every file, one of them is replaced under
    // its name by one that holds the string.
    const std::string replaced = "a file with a long name 1500.text";
    bool changed = false;
    whileNamingForTests([&](const std::string& hostDir) {
        if (changed || hostDir != host("BIG").string()) return;
        changed = true;
        writeFile("BIG/NEW.TMP", hit);
        fs::rename(host("BIG/NEW.TMP"), host("BIG/" + replaced));
    });
    const Seen seen = listing("BIG");
    whileNamingForTests(nullptr);
    ASSERT_TRUE(changed);
    EXPECT_EQ(seen.counts.foldersTakenWhileNamed, 0u);
    EXPECT_TRUE(listed("**** File " + shown("BIG/" + replaced) + " ****"));
    // What a walk of the folder as it is now shows.
    setFolderTimes(host("BIG"), false);
    const Seen now = listing("BIG");
    EXPECT_EQ(seen.lines, now.lines);
    EXPECT_EQ(seen.statuses, now.statuses);
}

}  // namespace
