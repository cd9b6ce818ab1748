// Environment variables changed for one test and put back afterwards.
#pragma once

#include <string>
#include <vector>

namespace platformtest {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // value nullptr unsets the variable.
    void set(const char* name, const char* value);

private:
    struct Saved {
        std::string name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved_;
};

}  // namespace platformtest
