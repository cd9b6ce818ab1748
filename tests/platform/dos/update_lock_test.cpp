// The update lock: it belongs to the open file, so that two opens of one file
// exclude each other in one process as in two, and it goes with the open
// file, also when its process is killed.
#include "dos/error.h"
#include "dos/host_file.h"
#include "dos/stream.h"

#include "temp_drive.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

using dos_testing::TempDrive;

TEST(UpdateLock, TwoOpenFilesOfOneProcessExcludeEachOther)
{
    TempDrive t;
    t.write("a.txt", "text\n");
    dos::File* first = dos::fopen("A.TXT", "r+b");
    dos::File* second = dos::fopen("A.TXT", "r+b");
    dos::File* reader = dos::fopen("A.TXT", "rb");
    ASSERT_TRUE(first && second && reader);

    ASSERT_EQ(dos::lockForUpdate(first), 0);
    EXPECT_EQ(dos::lockForUpdate(first), 0);  // taken again by its holder
    EXPECT_FALSE(dos::lockedElsewhere(first));
    EXPECT_TRUE(dos::lockedElsewhere(second));
    EXPECT_TRUE(dos::lockedElsewhere(reader));
    EXPECT_EQ(dos::lockForUpdate(second), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::lockViolation);
    dos::HostFile other(t.host("a.txt"), dos::HostFile::Mode::readWrite);
    ASSERT_TRUE(other.isOpen());
    EXPECT_EQ(other.lockForUpdate(), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::lockViolation);

    // Closing another open file of it leaves the holder's lock alone.
    dos::fclose(reader);
    EXPECT_EQ(dos::lockForUpdate(second), -1);

    dos::unlockForUpdate(first);
    EXPECT_FALSE(dos::lockedElsewhere(second));
    ASSERT_EQ(dos::lockForUpdate(second), 0);
    EXPECT_EQ(dos::lockForUpdate(first), -1);
    dos::fclose(second);  // the lock goes with it
    EXPECT_EQ(dos::lockForUpdate(first), 0);
    dos::fclose(first);
    EXPECT_EQ(other.lockForUpdate(), 0);
}

TEST(UpdateLock, OnlyAStreamOpenForWritingTakesIt)
{
    TempDrive t;
    t.write("a.txt", "text\n");
    dos::File* reader = dos::fopen("A.TXT", "rb");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(dos::lockForUpdate(reader), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::invalidHandle);
    dos::fclose(reader);
}

// Another process holds it: taken from this one it is refused; once that
// process is killed, it is free.
TEST(UpdateLock, AKilledProcessLetsItGo)
{
    TempDrive t;
    t.write("a.txt", "text\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dos::File* f = dos::fopen("A.TXT", "r+b");
        const char taken = f && dos::lockForUpdate(f) == 0 ? 1 : 0;
        if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(taken, 1);
    dos::File* f = dos::fopen("A.TXT", "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(dos::lockedElsewhere(f));
    EXPECT_EQ(dos::lockForUpdate(f), -1);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(dos::lockedElsewhere(f));
    EXPECT_EQ(dos::lockForUpdate(f), 0);
    dos::fclose(f);
}

}  // namespace
