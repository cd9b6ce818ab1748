// Reading a run's record back from its file: an entry that does not read
// whole ends the record there, and changes nothing of what the entries
// before it said. A record is read up to its last whole entry, no further.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/host_file.h"
#include "engine/undo_format.h"
#include "engine/undo_runs.h"
#include "temp_drive.h"
#include "test_names.h"

namespace {

using undo_format::Fields;
using undo_format::Tag;

struct Entry {
    Tag tag;
    std::string payload;
};

Entry runEntry()
{
    return {Tag::run, Fields().u64(1'800'000'000).text("C:\\*.TXT").text("cat").text("dog").u32(0).bytes()};
}

Entry fileEntry(std::uint32_t number)
{
    return {Tag::file, Fields().u32(number).text("/t/A.TXT").text("A.TXT").u64(2049).u64(12).bytes()};
}

// The file's two fingerprints, then its count of changes.
Fields readyFields(std::uint32_t number)
{
    return Fields().u32(number).u64(4).u64(0x1111).u64(4).u64(0x2222);
}

Entry readyEntry(std::uint32_t number, std::uint64_t changes)
{
    return {Tag::ready, readyFields(number).u64(changes).bytes()};
}

std::string recordOf(const std::vector<Entry>& entries)
{
    std::string bytes(undo_format::opening);
    for (const Entry& e : entries) bytes += undo_format::entry(e.tag, e.payload);
    return bytes;
}

struct DamagedCase {
    const char* what;
    std::vector<Entry> whole;  // entries that read
    Entry damaged;             // one whose fields stop short, after them
};

class DamagedEntry : public ::testing::TestWithParam<DamagedCase> {
protected:
    dos_testing::TempDrive drive;

    bool read(const std::string& name, const std::string& bytes, UndoRunRecord& run) const
    {
        drive.write(name, bytes);
        const dos::HostFile file(drive.host(name), dos::HostFile::Mode::read);
        EXPECT_TRUE(file.isOpen());
        return readUndoRun(file, run);
    }
};

TEST_P(DamagedEntry, EndsTheRecordAndChangesNothingBeforeIt)
{
    const DamagedCase& c = GetParam();
    const std::string whole = recordOf(c.whole);
    UndoRunRecord expected, run;
    const bool wholeIsRecord = read("whole.kvu", whole, expected);
    EXPECT_EQ(read("damaged.kvu", whole + recordOf({c.damaged}).substr(undo_format::opening.size()), run),
              wholeIsRecord);
    if (!wholeIsRecord) return;
    EXPECT_EQ(run.end, static_cast<long long>(whole.size()));
    EXPECT_EQ(run.info.path, expected.info.path);
    ASSERT_EQ(run.files.size(), expected.files.size());
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        const UndoFileRecord &got = run.files[i], &want = expected.files[i];
        EXPECT_EQ(got.changes, want.changes) << i;
        EXPECT_EQ(got.ready, want.ready) << i;
        EXPECT_EQ(got.dropped, want.dropped) << i;
        EXPECT_EQ(got.restored, want.restored) << i;
        EXPECT_EQ(got.before, want.before) << i;
        EXPECT_EQ(got.after, want.after) << i;
        EXPECT_EQ(got.toRestore(), want.toRestore()) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedEntry,
    ::testing::Values(
        // A record whose run does not read is no record.
        DamagedCase{"run without its texts", {}, {Tag::run, Fields().u64(1'800'000'000).bytes()}},
        DamagedCase{"ready without its count of changes",
                    {runEntry(), fileEntry(1)},
                    {Tag::ready, readyFields(1).bytes()}},
        DamagedCase{"ready without its fingerprints",
                    {runEntry(), fileEntry(1)},
                    {Tag::ready, Fields().u32(1).bytes()}},
        // No field at all reads as file number 0, which a record may hold.
        DamagedCase{"change without its file", {runEntry(), fileEntry(0)}, {Tag::change, ""}},
        DamagedCase{
            "dropped without its file", {runEntry(), fileEntry(0), readyEntry(0, 0)}, {Tag::dropped, ""}},
        DamagedCase{
            "restored without its file", {runEntry(), fileEntry(0), readyEntry(0, 0)}, {Tag::restored, ""}}),
    testnames::ByWhat());

}  // namespace
