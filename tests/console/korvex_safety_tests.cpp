// korvex and what it keeps in its state folder: no file is rewritten without
// its journal, a journal whose recovery could not be completed fails the run
// that found it, and a record of the run that could not be written is told
// where a pipe does not swallow it.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/journal_lines.h"
#include "korvex_process.h"

namespace {

namespace fs = std::filesystem;

class KorvexSafety : public KorvexTest {
protected:
    // korvex's own state folder within the test's state home.
    std::string state() const { return tree.stateHome() + "/korvex"; }
    // Every name below the tree a work file has.
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(tree.root()))
            if (entry.path().filename().string().rfind("KORVEXW.", 0) == 0) found.push_back(entry.path());
        return found;
    }
    SampleTree::Setup setup() const
    {
        SampleTree::Setup s;
        // Any folder used in place of the usual one is the test's own too.
        s.env = {"TMPDIR=" + tree.root() + ".tmp"};
        return s;
    }
    void TearDown() override
    {
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(tree.root() + ".tmp", ignored);
    }
    std::string mounted;
};

// The state folder's disk is full: the journal cannot take a line, and no file
// is written over without one.
TEST_F(KorvexSafety, AFullStateDiskLeavesEveryFileAsItWas)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can mount a small disk for the state folder";
    fs::create_directories(tree.stateHome());
    if (::mount("tmpfs", tree.stateHome().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small disk can be mounted here: " << std::strerror(errno);
    mounted = tree.stateHome();
    fs::create_directory(state());
    fs::permissions(state(), fs::perms::owner_all);
    {
        std::ofstream fill(tree.stateHome() + "/fill", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) fill.flush();
    }
    const KorvexRun r = tree.run({"-r", "-y", "--replace=xyz", tree.host("*.txt"), "abc"}, setup());
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(" Unable to update " + tree.host("a.txt") +
                         ": its recovery record could not be written (Disk full)\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(tree.read("a.txt"), "abc\nxabcx\nnone\n");
    EXPECT_EQ(tree.read("sub/b.txt"), "abc def\n");
    EXPECT_TRUE(workFiles().empty());
}

// A journal of ours that names what no run of ours leaves is refused: the run
// that found it fails, names it and where its journal is kept now.
TEST_F(KorvexSafety, ARecoveryThatCouldNotBeCompletedFailsTheRun)
{
    fs::create_directories(state());
    fs::permissions(state(), fs::perms::owner_all);
    struct stat st {};
    ASSERT_EQ(::stat(tree.host("a.txt").c_str(), &st), 0);
    const std::string journal = state() + "/rewrite-4242-1.journal";
    std::ofstream(journal, std::ios::binary)
        << journal_lines::workFileLine(tree.host("a.txt"), dos::FileId{st.st_dev, st.st_ino});
    fs::permissions(journal, fs::perms::owner_read | fs::perms::owner_write);

    const KorvexRun r = tree.run({tree.host("*.txt"), "abc"}, setup());
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(tree.read("a.txt"), "abc\nxabcx\nnone\n");
    EXPECT_NE(r.err.find(" Not removed " + tree.host("a.txt") + ": it is not a work file\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(" The journal of the interrupted run is kept in " + state() +
                         "/failed/rewrite-4242-1.journal\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find(tree.host("a.txt")), std::string::npos);  // the search itself was made

    const KorvexRun next = tree.run({tree.host("*.txt"), "abc"}, setup());
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err.find("journal"), std::string::npos) << next.err;
}

// Without its record the run cannot be undone, but its files are as safe: it
// goes on, and says so where a reader of its listing does not get it.
TEST_F(KorvexSafety, ARecordOfTheRunThatCannotBeWrittenIsToldOnStandardError)
{
    fs::create_directories(state());
    fs::permissions(state(), fs::perms::owner_all);
    fs::create_directories(state() + "/undo.db");  // a folder where the store of runs would be
    const KorvexRun r = tree.run({"-r", "-y", "--replace=xyz", tree.host("*.txt"), "abc"}, setup());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tree.read("a.txt"), "xyz\nxxyzx\nnone\n");
    const std::string told =
        " The record of this run could not be written (Access denied): the run cannot be undone\n";
    EXPECT_NE(r.err.find(told), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("The record of this run"), std::string::npos) << r.out;
}

}  // namespace
