// A temporary host directory mapped as drive C: (and any further drives) for a
// test, with helpers to lay out small trees. Everything is removed afterwards and
// the default drive table comes back.
#pragma once

#include <string>
#include <vector>

namespace dos_testing {

class TempDrive {
public:
    // Creates the directory and maps C: to it; extra letters map to subfolders of it
    // (created as needed), e.g. {{'D', "d-root"}}.
    explicit TempDrive(std::vector<std::pair<char, std::string>> more = {});
    ~TempDrive();
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    // The host root of C:.
    const std::string& root() const { return root_; }
    // root() + "/" + relative.
    std::string host(const std::string& relative) const;

    // Helpers taking paths relative to root(), with host spelling; they fail the test on error.
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    void mkdir(const std::string& relative) const;
    void fifo(const std::string& relative) const;
    void symlink(const std::string& target, const std::string& relative) const;
    void chmod(const std::string& relative, unsigned mode) const;
    bool exists(const std::string& relative) const;

private:
    std::string root_;
};

}  // namespace dos_testing
