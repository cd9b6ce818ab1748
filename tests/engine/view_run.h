// The two ways a path is typed: a DOS path ("*.*" on drive C:) keeps the old
// program's records and text rules; a host path (the same folder as
// "/tmp/.../*.*") follows the host's.
#pragma once

#include <ostream>
#include <string>

#include "engine_fixture.h"

enum class View { dos, host };

inline void PrintTo(View view, std::ostream* os)
{
    *os << (view == View::dos ? "DOS path" : "host path");
}

class ViewTest : public EngineTest {
protected:
    // One run over the files of the drive's root that pattern names, typed as view types it.
    void runIn(View view, const std::string& pattern, const std::string& search,
               const std::string& replacement = "")
    {
        engine::runRequest().params.longpath = view == View::host ? root.string() + "/" + pattern : "";
        run(pattern, search, replacement);
    }
};
