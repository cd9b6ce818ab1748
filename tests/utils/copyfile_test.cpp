/*
 * Runs copyFile on files in a temporary drive and reads the results back, covering exact copies,
 * refused opens, faults partway and a loss at the flush. A result of 0 means copied, 1 a source
 * that would not open, 2 a target that would not, -1 a failed read and -2 a failed write. Injected
 * faults and the host size limit are set outside the TempDrive object, so the tests write their
 * files first and arm them afterwards.
 */
#include "utils/fileops.h"

#include "dos/faults.h"

#include "temp_drive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <string>

namespace {

using dos_testing::TempDrive;
using namespace std::string_literals;

TEST(CopyFile, CopiesEveryByteExactly)
{
    TempDrive t;
    // The s suffix keeps the text after the embedded nul. The literal is split after \x1a because
    // the a and f of "after" would otherwise be read as further hex digits.
    std::string bytes = "line\r\nlone\rcr\nlf\0nul\x1a"
                        "after ctrl-z\xff"s;
    t.write("work.000", bytes);
    t.write("target.txt", std::string(1000, 'o'));  // longer than the copy: cut to it
    EXPECT_EQ(copyFile("WORK.000", "TARGET.TXT"), 0);
    EXPECT_EQ(t.read("target.txt"), bytes);
    EXPECT_EQ(copyFile("WORK.000", "NEW.TXT"), 0);
    EXPECT_EQ(t.read("NEW.TXT"), bytes);
    // Larger than any block the copy moves at once, every byte value in it.
    std::string big;
    // 7 is odd, so each aligned run of 256 bytes holds every value once, and i / 256 shifts the
    // next run by one: i = 0 gives 0, i = 256 gives 1. Two neighbouring runs swapped would show.
    for (int i = 0; i < 100000; ++i) big += static_cast<char>((i * 7 + i / 256) % 256);
    t.write("work.000", big);
    EXPECT_EQ(copyFile("WORK.000", "TARGET.TXT"), 0);
    EXPECT_EQ(t.read("target.txt"), big);
}

TEST(CopyFile, OpenFailuresLeaveTheTargetAlone)
{
    TempDrive t;
    t.write("src.txt", "data");
    t.write("ro.txt", "keep");
    t.chmod("ro.txt", 0444);
    // A plain open of a pipe with no writer waits, so this case would hang if copyFile did not
    // refuse it.
    t.fifo("pipe");
    struct Case {
        const char* source;
        const char* target;
        int result;
    } cases[] = {
        {"MISSING.TXT", "OUT.TXT", 1},    {"PIPE", "OUT.TXT", 1},    {"SRC.TXT", "RO.TXT", 2},
        {"SRC.TXT", "NODIR\\OUT.TXT", 2}, {"SRC.TXT", "src.txt", 2},  // itself: opening it for writing would empty it
    };
    for (const Case& c : cases)
        EXPECT_EQ(copyFile(c.source, c.target), c.result) << c.source << " -> " << c.target;
    EXPECT_FALSE(t.exists("OUT.TXT"));
    EXPECT_EQ(t.read("ro.txt"), "keep");
    EXPECT_EQ(t.read("src.txt"), "data");
}

TEST(CopyFile, AFaultMidwayKeepsTheSourceAndTheBytesCopiedSoFar)
{
    const struct {
        const char* what;
        void (*arm)();
        int result;
    } cases[] = {
        {"full disk", [] { dos::failWritesAfter(100); }, -2},
        {"read error", [] { dos::failReadsAfter(100); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDrive t;
        t.write("work.000", std::string(5000, 'w'));
        t.write("file.txt", "original");
        c.arm();
        EXPECT_EQ(copyFile("WORK.000", "FILE.TXT"), c.result);
        dos::clearFaults();
        EXPECT_EQ(t.read("file.txt"), std::string(100, 'w'));
        EXPECT_EQ(t.read("work.000"), std::string(5000, 'w'));
    }
}

TEST(CopyFile, TheFirstByteThatDoesNotFitFails)
{
    TempDrive t;
    t.write("work.000", "abc");
    dos::failWritesAfter(3);
    EXPECT_EQ(copyFile("WORK.000", "A.TXT"), 0);  // exactly fits
    dos::failWritesAfter(2);
    EXPECT_EQ(copyFile("WORK.000", "B.TXT"), -2);
    EXPECT_EQ(t.read("B.TXT"), "ab");
}

// Lets the host take only limit bytes per file, so writes fail inside the host
// itself, after the stream has already accepted the data.
class HostFileSizeLimit {
public:
    explicit HostFileSizeLimit(rlim_t limit)
    {
        // Going over the limit raises SIGXFSZ, which ends the process by default; with it ignored,
        // the write returns an error.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        // Only the soft limit drops, so the destructor can raise it again without privileges.
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~HostFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST(CopyFile, ALossAtTheFinalFlushIsAWriteError)
{
    TempDrive t;
    t.write("work.000", std::string(5000, 'w'));
    t.write("file.txt", "original");
    {
        HostFileSizeLimit limit(100);
        EXPECT_EQ(copyFile("WORK.000", "FILE.TXT"), -2);
    }
    EXPECT_EQ(t.read("work.000"), std::string(5000, 'w'));
}

}  // namespace
