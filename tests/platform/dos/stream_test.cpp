/*
 * Tests of the dos stream layer against real files on the host. A test typically lays out a small
 * tree through a TempDrive, opens files by DOS name, drives the stream calls, then reads the raw
 * bytes back from the host, so that translation, buffering and error state are judged by what
 * reached the disk. The injected read, write and sync faults are counted across streams rather
 * than per stream, so a budget is set just before the calls it should hit. Expected positions and
 * budgets are in host bytes, where a text line end takes two.
 */
#include "dos/error.h"
#include "dos/faults.h"
#include "dos/files.h"
#include "dos/stream.h"

#include "temp_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using dos_testing::TempDrive;
using namespace std::string_literals;

// Reads a whole file in text mode and returns one string per fgets call, so a record longer than
// size - 1 characters shows up as several entries. It opens a stream of its own, and a failed open
// is reported and gives an empty list.
std::vector<std::string> records(const char* path, int size = 600)
{
    std::vector<std::string> out;
    dos::File* f = dos::fopen(path, "rt");
    EXPECT_NE(f, nullptr);
    if (!f) return out;
    std::vector<char> buf(static_cast<std::size_t>(size));
    int length = 0;
    // The length comes from fgets rather than strlen, because a record may hold NUL bytes:
    // "nul\0inside\n" would otherwise be cut to "nul".
    while (dos::fgets(buf.data(), size, f, &length))
        out.emplace_back(buf.data(), static_cast<std::size_t>(length));
    // A null from fgets means either the end or a failure; these two checks make sure the loop
    // stopped at the end, so a read error cannot pass as a short file.
    EXPECT_TRUE(dos::feof(f));
    EXPECT_FALSE(dos::ferror(f));
    dos::fclose(f);
    return out;
}

TEST(TextStreams, ReadingDropsCrsAndStopsAtCtrlZ)
{
    using Records = std::vector<std::string>;
    // Raw file bytes and the records that reading them should give. For "a\rb\r\r\nc" both CRs
    // before the LF go as well as the one inside, which leaves "ab\n", and the unterminated "c" is
    // still returned. A file of CRs alone yields no record at all.
    struct Case {
        std::string bytes;
        Records expected;
    } cases[] = {
        {"one\r\ntwo\r\n", {"one\n", "two\n"}},
        {"one\ntwo", {"one\n", "two"}},
        {"a\rb\r\r\nc", {"ab\n", "c"}},  // every CR goes, LF alone ends a record
        {"\r\r\r", {}},
        {"text\x1a"
         "after\r\n",
         {"text"}},
        {"one\r\n\x1a\r\nafter", {"one\n"}},
        {"nul\0inside\r\n"s, {"nul\0inside\n"s}},
        {"\0\0\n"s, {"\0\0\n"s}},
        {"", {}},
    };
    TempDrive t;
    for (const Case& c : cases) {
        t.write("in.txt", c.bytes);
        // The file is written in lower case and opened in upper case, so each case also passes
        // through the matching of DOS names to host names.
        EXPECT_EQ(records("IN.TXT"), c.expected) << c.bytes;
    }
}

TEST(TextStreams, LongRecordsComeInPieces)
{
    TempDrive t;
    t.write("long.txt", std::string(10, 'x') + "\r\n");
    // Size 5 leaves room for 4 characters and the terminator: ten x's come as 4, 4 and 2, and the
    // last piece also takes the LF. The CR is dropped and uses no room.
    EXPECT_EQ(records("LONG.TXT", 5), (std::vector<std::string>{"xxxx", "xxxx", "xx\n"}));
}

TEST(TextStreams, WritingTurnsLfIntoCrLfAndKeepsEverythingElse)
{
    TempDrive t;
    dos::File* f = dos::fopen("OUT.TXT", "wt");
    ASSERT_NE(f, nullptr);
    // The literal is split because \x1a followed directly by d would be read as one longer hex
    // escape, and the s suffix keeps the bytes after the embedded NUL.
    std::string record = "a\0b\rc\x1a"
                         "d\n"s;
    // The count returned is of the caller's 8 bytes, although 9 are stored once the LF has gained
    // its CR.
    EXPECT_EQ(dos::fwrite(record.data(), 1, record.size(), f), record.size());
    EXPECT_EQ(dos::fputs("e\n\n", f), 0);
    EXPECT_EQ(dos::fputc('\n', f), '\n');
    // "42-x\n" counts as 5 characters, before the LF grows into two bytes on disk.
    EXPECT_EQ(dos::fprintf(f, "%d-%s\n", 42, "x"), 5);
    EXPECT_EQ(dos::fclose(f), 0);
    EXPECT_EQ(t.read("OUT.TXT"), "a\0b\rc\x1a"
                                 "d\r\ne\r\n\r\n\r\n42-x\r\n"s);
}

TEST(BinaryStreams, AreByteForByte)
{
    TempDrive t;
    std::string bytes;
    // Covers each byte value, among them NUL, CR, LF and Ctrl-Z, which text mode would treat
    // specially, and 0xFF, which must not be mistaken for EOF.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += "\r\n\n\r\x1a";
    dos::File* out = dos::fopen("DATA.BIN", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(dos::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    EXPECT_EQ(dos::fclose(out), 0);
    EXPECT_EQ(t.read("DATA.BIN"), bytes);
    dos::File* in = dos::fopen("data.bin", "rb");
    ASSERT_NE(in, nullptr);
    std::string back;
    // c has to be an int: the byte 0xFF arrives as 255 and stays distinct from EOF, whereas a char
    // could make the two equal and end the loop early.
    for (int c; (c = dos::fgetc(in)) != EOF;) back += static_cast<char>(c);
    EXPECT_TRUE(dos::feof(in));
    EXPECT_EQ(back, bytes);
    dos::fclose(in);
}

TEST(Streams, ReadAndUpdateModeReadsAndWritesOneFile)
{
    TempDrive t;
    t.write("f.txt", "one\r\ntwo\r\n");
    dos::File* f = dos::fopen("F.TXT", "r+t");
    ASSERT_NE(f, nullptr);
    char buf[20];
    ASSERT_NE(dos::fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "one\n");
    // Four characters were delivered, but the position counts the dropped CR too, and it ignores
    // how far the stream has read ahead.
    EXPECT_EQ(dos::ftell(f), 5);
    // The write follows a read with no seek between them, so it must land at byte 5, where the
    // caller stands, and not where the read-ahead ended. "TWO" is as long as "two", so the old CR
    // LF after it survives.
    EXPECT_EQ(dos::fputs("TWO", f), 0);
    dos::rewind(f);
    ASSERT_NE(dos::fgets(buf, sizeof buf, f), nullptr);
    ASSERT_NE(dos::fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "TWO\n");
    EXPECT_EQ(dos::fclose(f), 0);
    EXPECT_EQ(t.read("f.txt"), "one\r\nTWO\r\n");
}

TEST(Streams, WriteCreatesOrEmptiesTheFile)
{
    TempDrive t;
    t.write("old.txt", "old contents");
    dos::File* f = dos::fopen("OLD.TXT", "wb");
    ASSERT_NE(f, nullptr);
    // Nothing was written, so the file is empty because of the open itself.
    EXPECT_EQ(dos::fclose(f), 0);
    EXPECT_EQ(t.read("old.txt"), "");
    f = dos::fopen("new.txt", "wt");
    ASSERT_NE(f, nullptr);
    dos::fclose(f);
    EXPECT_TRUE(t.exists("new.txt"));
}

TEST(Streams, ExclusiveCreateMakesANewFile)
{
    TempDrive t;
    dos::File* f = dos::fopen("NEW.TXT", "wxt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dos::fputs("line\n", f), 0);
    EXPECT_EQ(dos::fclose(f), 0);
    EXPECT_EQ(t.read("NEW.TXT"), "line\r\n");
    EXPECT_EQ(dos::fopen("NEW.TXT", "wxt"), nullptr);  // a second time it is there already
    EXPECT_EQ(t.read("NEW.TXT"), "line\r\n");
    struct stat st {};
    // The mode is asked of the host directly, since it is the host's permission bits that matter
    // here.
    ASSERT_EQ(::stat(t.host("NEW.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // a private file, whatever the umask
}

TEST(Streams, OpenRefusesWhatIsNotAWritablePlainFile)
{
    TempDrive t;
    t.mkdir("dir");
    t.fifo("pipe");  // no writer: opening it the usual way would block for ever
    t.symlink("gone", "broken");
    t.symlink("pipe", "pipelink");  // the link is followed: still a FIFO
    t.write("ro.txt", "keep");
    t.chmod("ro.txt", 0444);  // read-only even for root, as DOS sees it
    t.write("old.txt", "precious");
    // A DOS path, an open mode and the error the refusal must leave. The broken link gives
    // accessDenied, not fileNotFound, since the name itself exists. Modes that are not understood,
    // such as "a", "rwb" or "x" combined with "r", give invalidHandle.
    struct Case {
        const char* path;
        const char* mode;
        dos::Error error;
    } cases[] = {
        {"DIR", "rt", dos::Error::accessDenied},
        {"PIPE", "rt", dos::Error::accessDenied},
        {"PIPE", "wb", dos::Error::accessDenied},
        {"BROKEN", "rb", dos::Error::accessDenied},
        {"PIPELINK", "rt", dos::Error::accessDenied},
        {"PIPELINK", "wt", dos::Error::accessDenied},
        {"RO.TXT", "wt", dos::Error::accessDenied},
        {"RO.TXT", "r+t", dos::Error::accessDenied},
        {"MISSING.TXT", "rt", dos::Error::fileNotFound},
        {"NODIR\\NEW.TXT", "wt", dos::Error::pathNotFound},
        {"LONGFILENAME.TXT", "wt", dos::Error::accessDenied},
        {"NEW.TXT", "a", dos::Error::invalidHandle},
        {"NEW.TXT", "rwb", dos::Error::invalidHandle},
        // an exclusive create never opens what is there, nor creates through a link
        {"OLD.TXT", "wx", dos::Error::accessDenied},
        {"old.txt", "w+xb", dos::Error::accessDenied},
        {"DIR", "wxt", dos::Error::accessDenied},
        {"BROKEN", "wxt", dos::Error::accessDenied},
        {"NODIR\\NEW.TXT", "wxt", dos::Error::pathNotFound},
        {"NEW.TXT", "rx", dos::Error::invalidHandle},
        {"NEW.TXT", "r+x", dos::Error::invalidHandle},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos::fopen(c.path, c.mode), nullptr) << c.path << " " << c.mode;
        // doserrno is read straight after the failed open, before another call can replace it.
        EXPECT_EQ(dos::doserrno(), c.error) << c.path << " " << c.mode;
    }
    // A refusal must come before anything is emptied or created: the old contents are intact, and
    // "gone", the target of the broken link, has not come into being through it.
    EXPECT_EQ(t.read("ro.txt"), "keep");
    EXPECT_EQ(t.read("old.txt"), "precious");
    EXPECT_FALSE(t.exists("gone"));
    EXPECT_FALSE(t.exists("NEW.TXT"));
    EXPECT_FALSE(t.exists("LONGFILENAME.TXT"));
    // Being read-only blocks only the modes that write; plain reading still works.
    dos::File* f = dos::fopen("RO.TXT", "rt");
    ASSERT_NE(f, nullptr);
    dos::fclose(f);
}

TEST(Streams, WrongDirectionFails)
{
    TempDrive t;
    t.write("f.txt", "x");
    dos::File* f = dos::fopen("F.TXT", "rt");
    ASSERT_NE(f, nullptr);
    // Writing to a reading stream fails at the call itself and also marks the stream, so a caller
    // who checks only ferror later still notices.
    EXPECT_EQ(dos::fputc('y', f), EOF);
    EXPECT_TRUE(dos::ferror(f));
    dos::fclose(f);
    f = dos::fopen("F.TXT", "wt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dos::fgetc(f), EOF);
    dos::fclose(f);
}

TEST(Streams, AFullDiskFailsTheWriteThatOverflowsAndTheClose)
{
    TempDrive t;
    dos::File* f = dos::fopen("OUT.TXT", "wt");
    ASSERT_NE(f, nullptr);
    // The budget is 10 host bytes from here on. The first line takes 7 with its CR, which leaves 3
    // for the 8 bytes of the second, so "abc" is stored and the rest is lost.
    dos::failWritesAfter(10);
    EXPECT_EQ(dos::fputs("12345\n", f), 0);     // 7 bytes on disk
    EXPECT_EQ(dos::fputs("abcdef\n", f), EOF);  // only 3 more fit
    EXPECT_EQ(dos::doserrno(), dos::Error::diskFull);
    EXPECT_TRUE(dos::ferror(f));
    // The error sticks: later writes, the flush and the close all report it, so a caller who
    // checks only fclose still learns that the file is incomplete.
    EXPECT_EQ(dos::fputs("later", f), EOF);  // nothing after a loss
    EXPECT_EQ(dos::fflush(f), EOF);
    EXPECT_EQ(dos::fclose(f), EOF);
    EXPECT_EQ(t.read("OUT.TXT"), "12345\r\nabc");
}

TEST(Streams, WriteFaultCountsAllStreamsTogether)
{
    TempDrive t;
    // The budget of 4 is shared: three bytes go to the first stream and one is left for the
    // second.
    dos::failWritesAfter(4);
    dos::File* a = dos::fopen("A.BIN", "wb");
    dos::File* b = dos::fopen("B.BIN", "wb");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dos::fwrite("abc", 1, 3, a), 3u);
    EXPECT_EQ(dos::fwrite("xyz", 1, 3, b), 1u);  // one byte fits
    // The count is shared but the failure is not: this stream lost nothing, so its close succeeds
    // while the other one's fails.
    EXPECT_EQ(dos::fclose(a), 0);
    EXPECT_EQ(dos::fclose(b), EOF);
    EXPECT_EQ(t.read("A.BIN"), "abc");
    EXPECT_EQ(t.read("B.BIN"), "x");
    // Without this the used-up budget would fail the writes below as well.
    dos::clearFaults();
    b = dos::fopen("B.BIN", "wb");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dos::fputs("whole", b), 0);
    EXPECT_EQ(dos::fsync(b), 0);
    EXPECT_EQ(dos::fclose(b), 0);
    EXPECT_EQ(t.read("B.BIN"), "whole");
}

TEST(Streams, ReadFaultCountsAllStreamsTogetherAndFailsEveryLaterRead)
{
    TempDrive t;
    t.write("a.txt", "one\r\ntwo\r\n");
    t.write("b.bin", "xyz");
    // Seven bytes cover "one\r\n" and the "tw" of the next line, so the failure falls in the
    // middle of a record.
    dos::failReadsAfter(7);
    dos::File* a = dos::fopen("A.TXT", "rt");
    ASSERT_NE(a, nullptr);
    char buf[20];
    ASSERT_NE(dos::fgets(buf, sizeof buf, a), nullptr);
    EXPECT_STREQ(buf, "one\n");
    // The partial record is not handed out as if it were a short last line.
    EXPECT_EQ(dos::fgets(buf, sizeof buf, a), nullptr);  // "tw" arrived, then the read failed
    EXPECT_TRUE(dos::ferror(a));
    // An error and the end must stay apart: a caller who took this for the end would accept a
    // truncated file.
    EXPECT_FALSE(dos::feof(a));
    EXPECT_EQ(dos::doserrno(), dos::Error::readFault);

    dos::File* b = dos::fopen("B.BIN", "rb");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dos::fgetc(b), EOF);  // nothing is left for any stream
    EXPECT_TRUE(dos::ferror(b));
    dos::fclose(b);

    // The fault is lifted before the rewind, which then clears the stream's error; the file itself
    // is read again through a second stream.
    dos::clearFaults();
    dos::rewind(a);
    EXPECT_FALSE(dos::ferror(a));
    EXPECT_EQ(records("A.TXT"), (std::vector<std::string>{"one\n", "two\n"}));
    dos::fclose(a);
    EXPECT_EQ(t.read("a.txt"), "one\r\ntwo\r\n");
}

TEST(Streams, AReadFaultAlsoFailsTheReadThatWouldFindTheEnd)
{
    TempDrive t;
    t.write("a.txt", "abc");
    // The budget equals the file's length, so the three data bytes arrive and it is the following
    // read, the one that would have returned nothing, that fails.
    dos::failReadsAfter(3);
    dos::File* a = dos::fopen("A.TXT", "rb");
    ASSERT_NE(a, nullptr);
    char buf[8];
    // The short count alone looks like a normal end of file; only ferror tells the difference.
    EXPECT_EQ(dos::fread(buf, 1, sizeof buf, a), 3u);
    EXPECT_TRUE(dos::ferror(a));
    EXPECT_FALSE(dos::feof(a));
    dos::fclose(a);
    dos::clearFaults();
}

TEST(Streams, AReadingStreamReadsTheWholeFileAsItIsWhenRead)
{
    TempDrive t;
    t.write("a.bin", "first");
    dos::File* f = dos::fopen("A.BIN", "rb");
    ASSERT_NE(f, nullptr);
    // Longer than the stream's read-ahead, and longer than when it was opened.
    std::string text(200000, 'x');
    // Scatters changing letters through the x's, at 0 an a, at 997 a j, at 1994 an s, so that a
    // block lost, repeated or out of order shows in the comparison.
    for (std::size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>('a' + i % 26);
    t.write("a.bin", text);
    std::string got;
    // 200000 bytes come as 70000, 70000 and 60000, so the reads do not line up with the file's
    // length and the last one is short.
    std::vector<char> buf(70000);
    std::size_t n;
    while ((n = dos::fread(buf.data(), 1, buf.size(), f)) > 0) got.append(buf.data(), n);
    EXPECT_EQ(got, text);
    EXPECT_TRUE(dos::feof(f));
    // Read once more from the start, after the file was cut to its first bytes.
    t.write("a.bin", "short");
    // Has to drop the buffered old bytes as well as the end mark; otherwise the next read could
    // return x's that are no longer in the file.
    dos::rewind(f);
    EXPECT_EQ(dos::fread(buf.data(), 1, buf.size(), f), 5u);
    EXPECT_EQ(std::string(buf.data(), 5), "short");
    EXPECT_EQ(dos::fgetc(f), EOF);
    EXPECT_TRUE(dos::feof(f));
    dos::fclose(f);
}

TEST(Streams, AFailedSyncLosesTheStreamsData)
{
    TempDrive t;
    dos::File* f = dos::fopen("A.TXT", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(dos::fputs("data", f), 0);
    // Lets one sync through and fails the next, so the same stream is seen before and after the
    // loss.
    dos::failSyncsAfter(1);
    EXPECT_EQ(dos::fsync(f), 0);  // flushed and on the disk
    EXPECT_EQ(t.read("A.TXT"), "data");
    EXPECT_FALSE(dos::ferror(f));
    // Nothing new was written since the good sync, yet the failure still counts against the
    // stream.
    EXPECT_EQ(dos::fsync(f), EOF);
    EXPECT_EQ(dos::doserrno(), dos::Error::writeFault);
    EXPECT_TRUE(dos::ferror(f));
    dos::clearFaults();
    // Lifting the fault does not repair the stream: its error was recorded when the sync failed,
    // and the close reports it too.
    EXPECT_EQ(dos::fsync(f), EOF);   // what was lost stays lost
    EXPECT_EQ(dos::fclose(f), EOF);  // the stream lost data on its way to the disk
}

TEST(Streams, SeekAndTellUseHostBytes)
{
    TempDrive t;
    t.write("f.bin", "0123456789");
    dos::File* f = dos::fopen("F.BIN", "rb");
    ASSERT_NE(f, nullptr);
    // Three back from the end of ten bytes is offset 7; reading one byte moves to 8, and the
    // relative seek below skips the 8 to reach the 9. That seek must count from the caller's
    // position, not from the end of the read-ahead.
    EXPECT_EQ(dos::fseek(f, -3, SEEK_END), 0);
    EXPECT_EQ(dos::fgetc(f), '7');
    EXPECT_EQ(dos::ftell(f), 8);
    EXPECT_EQ(dos::fseek(f, 1, SEEK_CUR), 0);
    EXPECT_EQ(dos::fgetc(f), '9');
    EXPECT_EQ(dos::fgetc(f), EOF);
    EXPECT_TRUE(dos::feof(f));
    dos::rewind(f);
    EXPECT_FALSE(dos::feof(f));
    EXPECT_EQ(dos::fgetc(f), '0');
    dos::fclose(f);
}

TEST(Streams, FileTimeSetOnAStreamHoldsAfterItsLastWrite)
{
    TempDrive t;
    dos::File* f = dos::fopen("T.TXT", "wt");
    ASSERT_NE(f, nullptr);
    // DOS packs the date as years since 1980, month and day, and the time as hours, minutes and
    // two-second units: this is 1 June 1990, 12:30:00.
    std::uint16_t date = (10 << 9) | (6 << 5) | 1, time = (12 << 11) | (30 << 5);
    // The time is set before the data is written. The host stamps a file anew on each write, so
    // the requested time has to be put back after the last of them, at the latest in the close.
    EXPECT_EQ(dos::setftime(f, date, time), 0);
    EXPECT_EQ(dos::fputs("data\n", f), 0);
    EXPECT_EQ(dos::fclose(f), 0);
    std::uint16_t d = 0, tm = 0;
    EXPECT_EQ(dos::getftime("T.TXT", &d, &tm), 0);
    EXPECT_EQ(d, date);
    EXPECT_EQ(tm, time);
    f = dos::fopen("T.TXT", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dos::getftime(f, &d, &tm), 0);
    EXPECT_EQ(d, date);
    dos::fclose(f);
}

}  // namespace

namespace {

// What fpeekLines shows of a file's first read-ahead, and the records read after
// fskipLines passed over all of it.
struct Peeked {
    std::string shown;
    std::vector<std::string> rest;
    // EXPECT_EQ compares whole Peeked values through this, the shown text and the remaining
    // records together.
    bool operator==(const Peeked&) const = default;
};

// The test framework finds this through the argument's namespace and prints readable text for a
// mismatch. The quotes make the borders between records visible.
std::ostream& operator<<(std::ostream& os, const Peeked& p)
{
    os << '"' << p.shown << "\" then";
    for (const std::string& r : p.rest) os << " \"" << r << '"';
    return os;
}

// Writes the bytes, reads one record to fill the read-ahead, then peeks, skips and reads on. rest
// therefore starts with the record read before the peek, followed by whatever the skip left.
Peeked peekLines(TempDrive& t, const std::string& bytes, const char* mode)
{
    t.write("peek.txt", bytes);
    Peeked p;
    dos::File* f = dos::fopen("PEEK.TXT", mode);
    EXPECT_NE(f, nullptr);
    if (!f) return p;
    char first[8];
    int length = 0;
    // The read-ahead fills on the first read: take one record, then peek.
    if (dos::fgets(first, sizeof first, f, &length))
        p.rest.emplace_back(first, static_cast<std::size_t>(length));
    const char* data = nullptr;
    const std::size_t n = dos::fpeekLines(f, &data);
    // The shown bytes are copied before the skip and the reads below, as data points to memory
    // this function does not own and the stream may reuse.
    p.shown.assign(data, n);
    dos::fskipLines(f, n + 5);  // never past what was shown
    std::vector<char> buf(600);
    while (dos::fgets(buf.data(), 600, f, &length))
        p.rest.emplace_back(buf.data(), static_cast<std::size_t>(length));
    dos::fclose(f);
    return p;
}

TEST(TextStreams, PeekingOverLinesShowsCrLfPairsAndStopsAtALoneCrOrCtrlZ)
{
    TempDrive t;
    // In each case "a\n" is consumed first, so shown starts at "bc". With "bc\r\r\nd" the peek
    // stops before the first CR, because another CR follows it; ordinary reading then drops both
    // and returns the bare "\n" and "d".
    struct Case {
        std::string bytes;
        const char* mode;
        Peeked expected;
    } cases[] = {
        {"a\nbc\r\nde\r\n", "rt", {"bc\r\nde\r\n", {"a\n"}}},
        {"a\nbc\r\nd\re\r\n", "rt", {"bc\r\nd", {"a\n", "e\n"}}},  // a lone CR is dropped by reading
        {"a\nbc\r\nd\x1a"
         "e\r\n",
         "rt",
         {"bc\r\nd", {"a\n"}}},                        // Ctrl-Z ends the text
        {"a\nbc\r\nd\r", "rt", {"bc\r\nd", {"a\n"}}},  // a CR as the last byte
        {"a\nbc\r\r\nd", "rt", {"bc", {"a\n", "\n", "d"}}},
        {"a\nb\0c\r\n"s, "rt", {"b\0c\r\n"s, {"a\n"}}},
        {"a\nbc\r\nd\re", "rb", {"bc\r\nd\re", {"a\n"}}},  // binary: every byte as it is
    };
    for (const Case& c : cases) EXPECT_EQ(peekLines(t, c.bytes, c.mode), c.expected) << c.mode;
}

// A file's host name is asked for again and again in a rewrite: each answer
// is the name that leads to the file then, whatever happened to the name the
// last answer gave.
TEST(Streams, HostPathFollowsTheFileWhateverBecomesOfItsLastName)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing and get the drive
        // as an argument.
        void (*change)(const TempDrive&);
        const char* expected;  // relative to the root; nullptr: the name is gone
    };
    const Case cases[] = {
        {"left as it is", [](const TempDrive&) {}, "dir/f.txt"},
        {"renamed on the host",
         [](const TempDrive& t) {
             ASSERT_EQ(::rename(t.host("dir/f.txt").c_str(), t.host("g.txt").c_str()), 0);
         },
         "g.txt"},
        {"moved, another file put under its name",
         [](const TempDrive& t) {
             // The old name exists again but leads to a different file, so finding something under
             // the remembered name is not enough: it has to be the file the stream holds.
             ASSERT_EQ(::rename(t.host("dir/f.txt").c_str(), t.host("g.txt").c_str()), 0);
             t.write("dir/f.txt", "another");
         },
         "g.txt"},
        {"replaced by another file",
         [](const TempDrive& t) {
             t.write("other.txt", "another");
             // Renaming over the name removes the stream's file from the tree; the open stream
             // keeps its contents alive, but no path leads there any more.
             ASSERT_EQ(::rename(t.host("other.txt").c_str(), t.host("dir/f.txt").c_str()), 0);
         },
         nullptr},
        {"removed", [](const TempDrive& t) { ASSERT_EQ(::unlink(t.host("dir/f.txt").c_str()), 0); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh drive for each case, because each change leaves the tree altered.
        TempDrive t;
        t.mkdir("dir");
        t.write("dir/f.txt", "text");
        t.symlink("dir", "link");
        dos::File* f = dos::fopen("LINK\\F.TXT", "rb");
        ASSERT_NE(f, nullptr);
        std::string path;
        // This first answer, asked for before the change, is what could go stale; the second call
        // below must not simply repeat it.
        ASSERT_EQ(dos::hostPathOf(f, path), 0);
        EXPECT_EQ(path, t.host("dir/f.txt")) << "every link resolved";
        c.change(t);
        const int result = dos::hostPathOf(f, path);
        if (c.expected) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(path, t.host(c.expected));
        } else {
            EXPECT_EQ(result, -1);
            // path still held the first answer before the call, so a failure must clear it and not
            // leave an outdated name behind.
            EXPECT_EQ(path, "");
        }
        dos::fclose(f);
    }
}

// A stream emptied later is empty once that is waited for, or once it is
// closed; one that only reads is left as it is.
TEST(Streams, AFileEmptiedLaterIsEmptyOnceWaitedForOrClosed)
{
    TempDrive t;
    const std::string text(100000, 'x');
    for (const char* name : {"waited.bin", "closed.bin", "read.bin"}) t.write(name, text);
    dos::File* waited = dos::fopen("WAITED.BIN", "r+b");
    dos::File* closed = dos::fopen("CLOSED.BIN", "r+b");
    dos::File* read = dos::fopen("READ.BIN", "rb");
    ASSERT_TRUE(waited && closed && read);
    // These bytes are still in the stream's buffer when the emptying is asked for; they must be
    // discarded, or a later flush would put them back into the emptied file.
    ASSERT_EQ(dos::fputs("buffered, never written", waited), 0);
    for (dos::File* f : {waited, closed, read}) dos::emptyLater(f);
    EXPECT_EQ(dos::finishEmptying(waited), 0);
    EXPECT_EQ(t.read("waited.bin"), "");
    // Puts the next write at byte 0, wherever the discarded text had left the position, so the
    // file ends up holding exactly "new".
    dos::rewind(waited);
    ASSERT_EQ(dos::fputs("new", waited), 0);
    EXPECT_EQ(dos::fclose(waited), 0);
    EXPECT_EQ(t.read("waited.bin"), "new");
    EXPECT_EQ(dos::fclose(closed), 0);
    EXPECT_EQ(t.read("closed.bin"), "");
    // There is nothing to empty for a reading stream, and asking for it counts as success.
    EXPECT_EQ(dos::finishEmptying(read), 0);
    EXPECT_EQ(dos::fclose(read), 0);
    EXPECT_EQ(t.read("read.bin"), text);
    // Comes after the closes, since a close may itself have to wait for an emptying.
    dos::endEmptying();
}

// A child forked while its parent empties files has none of the parent's
// threads: it empties its own files on a thread of its own.
TEST(Streams, AForkedChildEmptiesItsFilesItself)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer cannot start threads in a child forked with threads";
#endif
    TempDrive t;
    const std::string text(100000, 'x');
    t.write("parent.bin", text);
    t.write("child.bin", text);
    dos::File* parent = dos::fopen("PARENT.BIN", "r+b");
    ASSERT_NE(parent, nullptr);
    dos::emptyLater(parent);  // the parent's thread is there when it forks
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own file after the fork and reports through its exit code: 2 when
        // the open failed, 1 when the emptying failed, 0 when it worked. It leaves by _exit, so
        // its copy of the TempDrive does not remove the tree the parent still uses.
        dos::File* f = dos::fopen("CHILD.BIN", "r+b");
        if (!f) ::_exit(2);
        dos::emptyLater(f);
        const int result = dos::finishEmptying(f);
        dos::fclose(f);
        dos::endEmptying();
        ::_exit(result == 0 ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child first makes sure its emptying is over before the file is looked at.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(t.read("child.bin"), "");
    // The parent's own request must have survived the fork: closing the stream completes it.
    EXPECT_EQ(dos::fclose(parent), 0);
    EXPECT_EQ(t.read("parent.bin"), "");
    dos::endEmptying();
}

}  // namespace
