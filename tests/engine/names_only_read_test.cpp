// How much of a matching file a run reads: a names-only run has named the
// file at its first match and reads no further; every run that still needs
// the rest (a count, the files without a match, the records) reads it all.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine_fixture.h"

namespace {

// Bytes this process has read so far (every thread, by read calls), as the
// kernel counts them.
long long bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// What follows the matching first line: text without the search string.
constexpr long long restBytes = 100LL * 1000 * 1000;

class NamesOnlyRead : public EngineTest {
protected:
    // BIG.TXT: the search string on its first line, restBytes of other lines after it.
    void writeBigFile() const
    {
        std::FILE* file = std::fopen(host("BIG.TXT").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("the needle is here\n", file);
        std::string block;
        while (block.size() < (1u << 20)) block += "filler text of a line that holds nothing\n";
        for (long long written = 0; written < restBytes; written += static_cast<long long>(block.size()))
            ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
};

TEST_F(NamesOnlyRead, ReadsTheRestOfAMatchingFileOnlyWhenTheRunNeedsIt)
{
    ASSERT_GE(bytesRead(), 0) << "no /proc/self/io";
    writeBigFile();
    const struct {
        const char* what;
        bool hostPath;  // typed as a host path, else as C:\BIG.TXT
        bool names, withoutMatch, count;
        bool readsAll;
        std::string lastLine;
    } cases[] = {
        {"names only", true, true, false, false, false, "1 file(s) examined. 1 contained the search string."},
        {"files without a match", true, true, true, false, true,
         "1 file(s) examined. 0 did not contain the search string."},
        {"count", true, false, false, true, true, "1 file(s) examined."},
        {"listing", true, false, false, false, true, ""},
        // A DOS path's records end at the DOS limit: a longer line after the match is still told.
        {"names only, DOS path", false, true, false, false, true,
         "1 file(s) examined. 1 contained the search string."},
    };
    for (const auto& c : cases) {
        engine::runRequest().options.names = c.names ? 1 : 0;
        engine::runRequest().options.withoutMatch = c.withoutMatch ? 1 : 0;
        engine::runRequest().options.count = c.count ? 1 : 0;
        engine::runRequest().params.longpath = c.hostPath ? shown("BIG.TXT") : "";
        const long long before = bytesRead();
        run(c.hostPath ? "*.*" : "C:\\BIG.TXT", "needle");
        const long long read = bytesRead() - before;
        if (c.readsAll) {
            EXPECT_GE(read, restBytes) << c.what;
        } else {
            EXPECT_LT(read, restBytes / 10) << c.what;
        }
        ASSERT_FALSE(outputLines().empty()) << c.what;
        if (!c.lastLine.empty()) {
            EXPECT_EQ(outputLines().back(), c.lastLine) << c.what;
        }
        const std::string name = shown("BIG.TXT");  // host names shown either way
        if (c.names && !c.withoutMatch) {
            EXPECT_TRUE(listed(name)) << c.what;
        }
        if (c.withoutMatch) {
            EXPECT_FALSE(listed(name)) << c.what;
        }
        if (c.count) {
            EXPECT_TRUE(listed(name + ":1")) << c.what;
        }
        EXPECT_TRUE(ui.errors.empty()) << c.what;
    }
}

}  // namespace
