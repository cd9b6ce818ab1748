// PATH "-": standard input as a run takes it. A listing run searches a copy
// of it, kept in a file of a private folder of its own for the length of the
// run and shown as "<stdin>"; a run that changes it is a stream filter
// (engine/stream_filter.h).
#pragma once

#include <cstdio>
#include <string>

class StandardInputCopy {
public:
    StandardInputCopy() = default;
    StandardInputCopy(const StandardInputCopy&) = delete;
    StandardInputCopy& operator=(const StandardInputCopy&) = delete;
    // The copy and its folder go.
    ~StandardInputCopy();

    // Copies all of in into a new file; false, with the reason in error, when
    // it could not be kept whole (a full disk, a read error).
    bool keep(std::FILE* in, std::string& error);

    // The copy's host path, its real path.
    const std::string& path() const { return file_; }

private:
    std::string folder_;
    std::string file_;
};

// The name standard input is shown by.
inline constexpr const char* standardInputName = "<stdin>";
