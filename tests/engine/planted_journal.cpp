/*
 * Describes a copy back by reading both files as they stand and hashing their bytes, and lays
 * given lines down unchanged as a journal with exact permission bits.
 */
#include "planted_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "dos/host_file.h"

namespace planted {

namespace {

FingerprintBuilder printOf(const std::string& path, long long cut, HashKind kind)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    FingerprintBuilder print(true, cut, kind);
    print.add(bytes.data(), bytes.size());
    print.finish();
    return print;
}

}  // namespace

dos::FileId idOf(const std::string& path)
{
    dos::FileId id;
    EXPECT_EQ(dos::hostFileId(path, &id), 0) << path;
    return id;
}

CopyBackEntry copyBack(const std::string& target, const std::string& work, HashKind kind)
{
    CopyBackEntry e;
    e.target = target;
    e.targetId = idOf(target);
    e.work = work;
    e.workId = idOf(work);
    e.rewrite = printOf(work, -1, kind).result();
    // The work file is hashed first because its size is the cut passed for the target's print,
    // which then yields the page hashes and the cut hash as well.
    const FingerprintBuilder original = printOf(target, e.rewrite.size, kind);
    e.original = original.result();
    e.originalPages = original.pageHashes();
    e.originalCut = original.cutHash();
    return e;
}

void writeJournal(const std::string& path, const std::vector<std::string>& lines, unsigned mode)
{
    {
        // The inner block closes the stream before the mode is set; chmod then gives exactly these
        // bits, whatever the umask.
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) out << line;
        ASSERT_TRUE(out.good()) << path;
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

}  // namespace planted
