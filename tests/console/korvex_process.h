// Runs the built korvex program on a temporary tree and captures what it does.
#pragma once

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
    // Host path of a name relative to the root.
    std::string host(const std::string& relative) const { return root_ + "/" + relative; }
    // Writes bytes to a file below the root, creating its folders.
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Names of the entries of a folder below the root, sorted.
    std::vector<std::string> list(const std::string& relative = "") const;

    struct Setup {
        std::string input;             // standard input
        std::string output;            // a file for standard output instead of capturing it
        std::vector<std::string> env;  // more NAME=VALUE entries
        bool terminal = false;         // standard output and error on one terminal (out gets both)
    };

    // Runs korvex with args in the root folder, with standard output and error
    // captured (neither is a terminal). The drive table maps C: to the root; PATH
    // holds nothing korvex could find a settings file in.
    KorvexRun run(const std::vector<std::string>& args, const Setup& setup) const;
    KorvexRun run(const std::vector<std::string>& args, const std::string& input = "") const
    {
        return run(args, Setup{input, "", {}});
    }

private:
    std::string root_;
};
