// Runs the built korvex program on a temporary tree and captures what it does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct KorvexRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// A temporary folder that korvex sees as drive C:, removed with the object.
class SampleTree {
public:
    SampleTree();
    ~SampleTree();
    SampleTree(const SampleTree&) = delete;
    SampleTree& operator=(const SampleTree&) = delete;

    const std::string& root() const { return root_; }
    // The user's configuration folder korvex is shown, beside the tree.
    std::string configHome() const { return root_ + ".config"; }
    // The user's state folder korvex is shown (where the records of runs are
    // kept), beside the tree.
    std::string stateHome() const { return root_ + ".state"; }
    // Host path of a name relative to the root.
    std::string host(const std::string& relative) const { return root_ + "/" + relative; }
    // Writes bytes to a file below the root, creating its folders.
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Names of the entries of a folder below the root, sorted.
    std::vector<std::string> list(const std::string& relative = "") const;
    // For runs as a user without privileges (Setup::unprivileged): when this
    // process is root, the tree and the folders beside it are given to that user
    // (nobody, 65534). False when they could not be (the test is to skip).
    bool handOverToUnprivileged() const;

    struct Setup {
        std::string input;                 // standard input
        std::string output;                // a file for standard output instead of capturing it
        std::vector<std::string> env;      // more NAME=VALUE entries
        bool terminal = false;             // standard output and error on one terminal (out gets both)
        std::string program;               // another copy of korvex to run instead of the built one
        std::vector<std::string> wrapper;  // a command that runs korvex (its path and args follow)
        // When standard error comes to hold this text, korvex gets SIGINT (its
        // standard input stays open until then).
        std::string interruptWhen;
        // korvex runs as nobody when this process is root, so that a file or a
        // folder it may not touch binds it (see handOverToUnprivileged).
        bool unprivileged = false;
    };

    // Runs korvex with args in the root folder, with standard output and error
    // captured (neither is a terminal). The drive table maps C: to the root; PATH
    // holds nothing korvex could find a settings file in, HOME is unset,
    // XDG_CONFIG_HOME names configHome(), empty unless a test writes there, and
    // XDG_STATE_HOME stateHome().
    KorvexRun run(const std::vector<std::string>& args, const Setup& setup) const;
    KorvexRun run(const std::vector<std::string>& args, const std::string& input = "") const
    {
        Setup setup;
        setup.input = input;
        return run(args, setup);
    }

private:
    std::string root_;
};

// Two files with matches in a fresh tree: a.txt holds "abc\nxabcx\nnone\n",
// sub/b.txt "abc def\n".
class KorvexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tree.root().empty());
        tree.write("a.txt", "abc\nxabcx\nnone\n");
        tree.write("sub/b.txt", "abc def\n");
    }
    SampleTree tree;
};
