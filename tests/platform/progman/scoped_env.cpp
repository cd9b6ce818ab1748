/*
 * Each set() records the variable's earlier state before changing it, and the destructor walks
 * that list backwards, so a variable set twice ends with the value it had first.
 */
#include "scoped_env.h"

#include <cstdlib>

namespace platformtest {

void ScopedEnv::set(const char* name, const char* value)
{
    const char* old = std::getenv(name);
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->wasSet)
            setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            unsetenv(it->name.c_str());
    }
}

}  // namespace platformtest
