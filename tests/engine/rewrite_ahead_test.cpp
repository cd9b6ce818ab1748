// Reading ahead in a rewriting run: a file a thread found to hold nothing is
// finished at once, and nothing else is taken from what was read ahead. The
// run's own work files are never read ahead, a file reached under a second
// name is dealt with once, and a file another program changes after it was
// read ahead is taken as the walk would have taken it, had it read it then.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/read_ahead.h"
#include "read_ahead_fixture.h"
#include "workers/pool.h"

namespace {

namespace fs = std::filesystem;

const std::string hit = "a needle here\nand a second needle\n";
const std::string miss = "nothing to see\n";

// The files read ahead while it is kept, as the threads tell them; then is
// called with each as it is told (on the thread that read it).
class JudgedFiles {
public:
    explicit JudgedFiles(std::function<void(const std::string& hostPath)> then = nullptr)
        : then_(std::move(then))
    {
        judgedForTests([this](const std::string& hostDir, const std::string& hostName) {
            const std::string path = hostDir + "/" + hostName;
            const std::lock_guard<std::mutex> hold(lock_);
            paths_.push_back(path);
            if (then_) then_(path);
        });
    }
    ~JudgedFiles() { judgedForTests(nullptr); }
    JudgedFiles(const JudgedFiles&) = delete;
    JudgedFiles& operator=(const JudgedFiles&) = delete;

    std::vector<std::string> paths()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return paths_;
    }
    bool has(const std::string& hostPath)
    {
        const std::vector<std::string> all = paths();
        return std::find(all.begin(), all.end(), hostPath) != all.end();
    }

private:
    std::mutex lock_;
    std::vector<std::string> paths_;
    std::function<void(const std::string&)> then_;
};

// How a rewriting run goes: replacing or deleting, without asking or told yes to each change.
struct Kind {
    const char* what;
    bool deletes;
    bool asks;
};
const std::vector<Kind> kinds = {
    {"replace, -y", false, false},
    {"delete, -y", true, false},
    {"replace, asked", false, true},
    {"delete, asked", true, true},
};

class RewriteAhead : public ReadAheadTest {
protected:
    struct Seen {
        std::vector<std::string> lines;
        std::vector<std::string> statuses;
        std::map<std::string, std::string> files;  // every plain file under the folder, by relative path
        ReadAheadCounts counts;
    };

    // A rewrite of every file from folder down, as kind says.
    Seen rewrite(const std::string& folder, const Kind& kind, const std::string& needle = "needle")
    {
        ui.statusTexts.clear();
        ui.answers.assign(1000, 'Y');
        engine::runRequest().options.recurse = 1;
        engine::runRequest().options.deleting = kind.deletes;
        engine::runRequest().options.y = !kind.asks;
        run("C:\\" + folder + "\\*.*", needle, kind.deletes ? "" : "pin");
        Seen seen{outputLines(), ui.statusTexts, {}, readAheadCounts()};
        for (const auto& e : fs::recursive_directory_iterator(host(folder)))
            if (e.is_regular_file() && !e.is_symlink())
                seen.files[fs::relative(e.path(), host(folder)).string()] =
                    readFile(fs::relative(e.path(), root).string());
        return seen;
    }

    // The same rewrite of the tree layOut makes in folder, once at rest (read
    // ahead) and once changed a moment ago (every file read by the walk in
    // its turn): what the second shows the first must show too.
    void expectSameAsWalked(const std::string& folder, const std::function<void()>& layOut, const Kind& kind)
    {
        fs::remove_all(host(folder));
        layOut();
        setFolderTimes(host(folder), true);
        const Seen ahead = rewrite(folder, kind);
        fs::remove_all(host(folder));
        layOut();
        setFolderTimes(host(folder), false);
        const Seen walked = rewrite(folder, kind);
        EXPECT_EQ(ahead.lines, walked.lines) << kind.what;
        EXPECT_EQ(ahead.statuses, walked.statuses) << kind.what;
        EXPECT_EQ(ahead.files, walked.files) << kind.what;
        // A run that asks reads each file in its turn: its user may change
        // files while it waits for an answer.
        if (kind.asks)
            EXPECT_EQ(ahead.counts.foldersTaken, 0u) << kind.what;
        else
            EXPECT_GT(ahead.counts.foldersTaken, 0u) << kind.what;
    }
};

TEST_F(RewriteAhead, ATreeAtRestIsRewrittenAsWalkingEachFolderInTurnRewritesIt)
{
    // Each kind of file the reading may judge wrongly, between plain ones.
    const auto layOut = [this] {
        for (int f = 0; f < 12; ++f) {
            const std::string folder = "T/D" + std::to_string(f % 3) + "/E" + std::to_string(f);
            for (int i = 0; i < 6; ++i)
                writeFile(folder + "/F" + std::to_string(i) + ".TXT", (f + i) % 5 ? miss : hit);
        }
        writeFile("T/D0/CR.TXT", "nee\rdle joined by reading\r\n");
        writeFile("T/D0/CTRLZ.TXT", "nothing\x1a needle after the end of the text\n");
        writeFile("T/D1/LONG.TXT", "short\n" + std::string(700, 'x') + "\nneedle\n");
        writeFile("T/D1/EMPTY.TXT", "");
        writeFile("T/D2/CAPS.TXT", "NEEDLE in capitals\n");
    };
    for (const Kind& kind : kinds) expectSameAsWalked("T", layOut, kind);
}

TEST_F(RewriteAhead, AFileReachedAgainAfterItsRewriteIsDealtWithOnce)
{
    // T/A.TXT is rewritten first; its second name, in the last folder, is read
    // ahead only once the walk is far past it (the folders between hold more
    // files than the threads read ahead), after its rewrite. S is reached a
    // second time through the link W.
    const auto layOut = [this] {
        writeFile("T/A.TXT", hit);
        for (int i = 0; i < 300; ++i) writeFile("T/M/F" + std::to_string(i) + ".TXT", miss);
        writeFile("T/S/C.TXT", hit);
        writeFile("T/S/D.TXT", miss);
        drive.symlink("S", "T/W");
        makeDir("T/Z");
        ASSERT_EQ(::link(host("T/A.TXT").c_str(), host("T/Z/LINK.TXT").c_str()), 0);
    };
    for (const Kind& kind : kinds) {
        expectSameAsWalked("T", layOut, kind);
        const std::string once = kind.deletes ? "" : "a pin here\nand a second pin\n";
        EXPECT_EQ(readFile("T/A.TXT"), once) << kind.what;
        EXPECT_EQ(readFile("T/S/C.TXT"), once) << kind.what;
        EXPECT_EQ(outputLines().back(), "306 file(s) examined.") << kind.what;
    }
}

// The walk lists a folder as it is when it gets there: a folder reached again
// through a link holds the work files of the rewrites the walk made in it the
// first time. The walk never searches them, and no thread reads one ahead.
TEST_F(RewriteAhead, TheRunsOwnWorkFilesAreNeverReadAhead)
{
    for (const char* name : {"T/S/A.TXT", "T/S/B.TXT", "T/S/C.TXT"}) writeFile(name, hit);
    writeFile("T/S/ZZ.TXT", miss);  // after the work files' names
    drive.symlink("S", "T/OTHER");  // a second way into S, walked first
    setFolderTimes(host("T"), true);
    JudgedFiles judged;
    const Seen seen = rewrite("T", kinds[0]);
    // The threads read S the second time as far as its last file: every work
    // file listed before it was theirs to read.
    ASSERT_TRUE(judged.has(host("T/S/ZZ.TXT").string()));
    for (const std::string& path : judged.paths())
        EXPECT_EQ(fs::path(path).filename().string().rfind("KORVEXW.", 0), std::string::npos) << path;
    for (const std::string& line : seen.lines) EXPECT_EQ(line.find("KORVEXW"), std::string::npos) << line;
    EXPECT_EQ(seen.lines.back(), "8 file(s) examined.");
    for (const char* name : {"S/A.TXT", "S/B.TXT", "S/C.TXT"})
        EXPECT_EQ(seen.files.at(name), "a pin here\nand a second pin\n");
}

// A change made by another program after a thread read the file, before the walk's turn.
struct LateChange {
    const char* what;
    std::string before;  // as it is read ahead
    std::string after;   // as the other program leaves it
    std::string result;  // once the run is over
    bool listed;         // whether the run lists it
};

TEST_F(RewriteAhead, AFileChangedAfterItWasReadAheadIsTakenAsItWasThen)
{
    const std::vector<LateChange> changes = {
        // Found to hold nothing: finished, as if the walk had read it then.
        {"nothing in it, then a needle", miss, "now a needle\n", "now a needle\n", false},
        // Anything else the walk reads in its turn: what it rewrites is what is there then.
        {"a needle, then another text with one", hit, "another needle\n", "another pin\n", true},
        {"a needle, then none", hit, "no more\n", "no more\n", false},
    };
    for (const LateChange& c : changes) {
        fs::remove_all(host("T"));
        for (int i = 0; i < 20; ++i) writeFile("T/A/F" + std::to_string(i) + ".TXT", miss);
        writeFile("T/B/TARGET.TXT", c.before);
        setFolderTimes(host("T"), true);
        const std::string target = host("T/B/TARGET.TXT").string();
        bool changed = false;  // under JudgedFiles' lock
        {
            JudgedFiles judged([&](const std::string& path) {
                if (changed || path != target) return;
                changed = true;
                FILE* f = std::fopen(target.c_str(), "wb");
                std::fwrite(c.after.data(), 1, c.after.size(), f);
                std::fclose(f);
            });
            // The walk waits at its first file until the threads have read
            // the target, however busy the machine is.
            bool waited = false;
            ui.onStatus = [&] {
                if (std::exchange(waited, true)) return;
                for (int i = 0; i < 5000 && !judged.has(target); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            const Seen seen = rewrite("T", kinds[0]);
            ui.onStatus = nullptr;
            ASSERT_TRUE(judged.has(target)) << c.what;
            EXPECT_EQ(seen.files.at("B/TARGET.TXT"), c.result) << c.what;
            EXPECT_EQ(listed("**** File " + shown("T/B/TARGET.TXT") + " ****"), c.listed) << c.what;
            EXPECT_TRUE(std::any_of(seen.statuses.begin(), seen.statuses.end(), [&](const std::string& s) {
                return s.rfind("Searching " + target, 0) == 0;
            })) << c.what;
        }
    }
}

// A run's worker threads (its readers, its sync barriers, its spares being
// emptied) end with it: a process forked after the run has none missing.
// They are there while it runs: from its first batch of rewritten files on,
// the batches' barriers run on them.
TEST_F(RewriteAhead, TheRunsWorkerThreadsEndWithIt)
{
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 20; ++i)
            writeFile("T/D" + std::to_string(f) + "/F" + std::to_string(i) + ".TXT", i % 3 ? miss : hit);
    std::size_t mostThreads = 0;  // while the run goes on, as each file it opens is shown
    ui.onStatus = [&mostThreads] { mostThreads = std::max(mostThreads, workers::threads()); };
    for (const Kind& kind : {kinds[0], kinds[1]}) {
        setFolderTimes(host("T"), true);  // as the run before left it, at rest
        mostThreads = 0;
        const Seen seen = rewrite("T", kind);
        EXPECT_GT(seen.counts.foldersTaken, 0u) << kind.what;
        EXPECT_GT(mostThreads, 0u) << kind.what;
        EXPECT_EQ(workers::threads(), 0u) << kind.what;
    }
    ui.onStatus = nullptr;
}

}  // namespace
