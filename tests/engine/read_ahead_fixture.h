// Engine tests of reading ahead: a tree laid at rest, so that the walk takes
// what the threads listed and read ahead of it, or changed a moment ago as far
// as its folders' times tell, so that it takes nothing and reads every folder
// and file in its turn.
#pragma once

#include <filesystem>

#include "engine_fixture.h"

// Every folder under root (and root) with its last change a while back, or
// with its change time ahead of the clock: the DOS layer then trusts no
// listing of it, nor does the walk take one made ahead of it.
void setFolderTimes(const std::filesystem::path& root, bool atRest);

// Skipped on a machine of one core, where nothing is read ahead.
class ReadAheadTest : public EngineTest {
protected:
    void SetUp() override;
};
