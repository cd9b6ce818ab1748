// The reader of the records kept for undo, over any bytes in a record file:
// one cut short by a crash, damaged on the disk, or made up.
#include <cstddef>
#include <cstdint>

#include "dos/host_file.h"
#include "engine/undo_runs.h"
#include "support/private_place.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::privatePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzing::writePrivateFile("run-00000001.kvu", data, size);
    const dos::HostFile file(path, dos::HostFile::Mode::read);
    FUZZ_CHECK(file.isOpen());
    UndoRunRecord run;
    if (!readUndoRun(file, run)) return 0;
    // What was read lies within the file, and no file is both left alone and restored.
    FUZZ_CHECK(run.end >= 0 && run.end <= static_cast<long long>(size));
    for (const UndoFileRecord& f : run.files) {
        FUZZ_CHECK(f.changes >= 0);
        FUZZ_CHECK(f.changes == 0 || (f.changesAt > 0 && f.changesAt < run.end));
        if (f.toRestore()) FUZZ_CHECK(f.ready && !f.dropped);
    }
    FUZZ_CHECK(run.filesToRestore() <= static_cast<long>(run.files.size()));
    return 0;
}
