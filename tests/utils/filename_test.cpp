/*
 * Pins down how FileName trims and upper-cases a path, splits it into parts and puts it together
 * again. The constructor splits its input; combine starts from path and name and refreshes the
 * other parts too, while join starts from drive, dir, file and ext and rebuilds only spec. The
 * tests write straight into the object's char arrays before calling either one, so what they store
 * must fit.
 */
#include "utils/filename.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Expected parts for one input. The flags add up from 16 for a drive, 8 for a directory, 4 for a
// file name, 2 for an extension and 1 for a wildcard, so c:\data\* gives 16 + 8 + 4 + 1 = 29. dnum
// counts from A = 1 and is 0 without a drive.
struct Split {
    const char* input;
    const char* spec;
    const char* drive;
    const char* dir;
    const char* file;
    const char* ext;
    const char* name;
    const char* path;
    int dnum;
    int flags;
};

TEST(FileNameSplit, FillsEveryPart)
{
    // In these rows name is file plus ext and path is drive plus dir, with a lone "." standing for
    // a missing extension. spec keeps the full text even where file is cut to 8 characters and ext
    // to 4.
    Split cases[] = {
        {"c:\\data\\*", "C:\\DATA\\*", "C:", "\\DATA\\", "*", ".", "*.", "C:\\DATA\\", 3, 29},
        {"  readme", "README", "", "", "README", ".", "README.", "", 0, 4},
        {"verylongname.text", "VERYLONGNAME.TEXT", "", "", "VERYLONG", ".TEX", "VERYLONG.TEX", "", 0, 6},
        {"d:/src/main.c  ", "D:/SRC/MAIN.C", "D:", "/SRC/", "MAIN", ".C", "MAIN.C", "D:/SRC/", 4, 30},
        {"C:", "C:", "C:", "", "", ".", ".", "C:", 3, 16},
        {"\\", "\\", "", "\\", "", ".", ".", "\\", 0, 8},
        {"..", "..", "", "..", "", ".", ".", "..", 0, 8},
        {"\\a\\.", "\\A\\.", "", "\\A\\.", "", ".", ".", "\\A\\.", 0, 8},
        {"x.t?t", "X.T?T", "", "", "X", ".T?T", "X.T?T", "", 0, 7},
        {"*.*", "*.*", "", "", "*", ".*", "*.*", "", 0, 7},
        {".txt", ".TXT", "", "", "", ".TXT", ".TXT", "", 0, 2},
        {"a.b.c", "A.B.C", "", "", "A.B", ".C", "A.B.C", "", 0, 6},
        {"1:\\x", "1:\\X", "", "\\", "X", ".", "X.", "\\", 0, 12},
        {"", "", "", "", "", ".", ".", "", 0, 0},
    };
    for (const Split& c : cases) {
        FileName f(c.input);
        SCOPED_TRACE(c.input);
        EXPECT_STREQ(f.spec, c.spec);
        EXPECT_STREQ(f.drive, c.drive);
        EXPECT_STREQ(f.dir, c.dir);
        EXPECT_STREQ(f.file, c.file);
        EXPECT_STREQ(f.ext, c.ext);
        EXPECT_STREQ(f.name, c.name);
        EXPECT_STREQ(f.path, c.path);
        EXPECT_EQ(f.dnum, c.dnum);
        EXPECT_EQ(f.flags, c.flags);
    }
}

TEST(FileNameSplit, CutsOverlongPartsAndLooksAtEightyCharacters)
{
    std::string longDir = "C:\\" + std::string(70, 'D') + "\\X.TXT";
    FileName f(longDir.c_str());
    EXPECT_EQ(std::strlen(f.dir), 65u);
    EXPECT_STREQ(f.file, "X");
    // The first 80 characters end with the last D, so the closing backslash is not seen and the
    // D's count as a file name, cut to 8.
    std::string beyond = "C:\\" + std::string(77, 'D') + "\\LATE.TXT";  // the name starts after 80
    FileName g(beyond.c_str());
    EXPECT_STREQ(g.dir, "\\");
    EXPECT_STREQ(g.file, "DDDDDDDD");
    EXPECT_STREQ(g.ext, ".");
    // If the blanks counted towards the 80, the text would end at A and ext would be ".".
    std::string blanks = "   C:\\" + std::string(72, 'D') + "\\A.BC";  // 80 characters after the blanks
    FileName b(blanks.c_str());
    EXPECT_STREQ(b.file, "A");
    EXPECT_STREQ(b.ext, ".BC");
    std::string huge(400, 'a');
    FileName h(huge.c_str());  // more than spec holds: cut, not overrun
    EXPECT_EQ(std::strlen(h.spec), sizeof h.spec - 1);
}

TEST(FileNameDefaults, EmptyWithDriveThree)
{
    // Differs from splitting an empty string, which gives dnum 0 and the name ".".
    FileName f;
    EXPECT_STREQ(f.spec, "");
    EXPECT_STREQ(f.name, "");
    EXPECT_EQ(f.flags, 0);
    EXPECT_EQ(f.dnum, 3);
}

TEST(FileNameCombine, RebuildsFromPathAndName)
{
    // A missing backslash is added and a run of them shrinks to one, but a bare drive or an empty
    // path gets none: C:X.TXT is relative to the drive's current directory, C:\X.TXT is not.
    struct Case {
        const char* path;
        const char* name;
        const char* spec;
    } cases[] = {
        {"C:", "X.TXT", "C:X.TXT"},
        {"C:\\DATA\\\\", "X.TXT", "C:\\DATA\\X.TXT"},
        {"c:\\data", "x.txt  ", "C:\\DATA\\X.TXT"},
        {"", "X.TXT", "X.TXT"},
        {"\\\\", "X.TXT", "\\X.TXT"},
    };
    for (const Case& c : cases) {
        FileName f;
        std::strcpy(f.path, c.path);
        std::strcpy(f.name, c.name);
        f.combine();
        EXPECT_STREQ(f.spec, c.spec) << c.path << " + " << c.name;
    }
    FileName f;
    std::strcpy(f.path, "c:\\data");
    std::strcpy(f.name, "x.txt");
    f.combine();
    EXPECT_STREQ(f.drive, "C:");
    EXPECT_STREQ(f.dir, "\\DATA\\");
    EXPECT_STREQ(f.name, "X.TXT");
    EXPECT_EQ(f.flags, 30);
}

TEST(FileNameJoin, RebuildsSpecOnlyFromItsParts)
{
    FileName f("C:\\DATA\\FILE.TXT");
    std::strcpy(f.ext, ".005");
    f.join();
    EXPECT_STREQ(f.spec, "C:\\DATA\\FILE.005");
    EXPECT_STREQ(f.name, "FILE.TXT");  // name and path stay as they were

    FileName g;
    std::strcpy(g.drive, "d:");
    std::strcpy(g.dir, "  \\work\\\\\\ ");
    std::strcpy(g.file, " x ");
    std::strcpy(g.ext, " .c");
    g.join();
    EXPECT_STREQ(g.spec, "D:\\WORK\\X.C");
    // join leaves these at their defaults although the drive is now D:.
    EXPECT_EQ(g.flags, 0);
    EXPECT_EQ(g.dnum, 3);

    FileName h;
    std::strcpy(h.file, "A");
    h.join();
    EXPECT_STREQ(h.spec, "A");  // an empty dir gets no backslash

    FileName full;
    std::memset(full.dir, 'D', sizeof full.dir - 1);  // no room for the backslash: the last letter gives way
    full.join();
    EXPECT_EQ(std::strlen(full.dir), sizeof full.dir - 1);
    EXPECT_EQ(full.dir[sizeof full.dir - 2], '\\');
}

}  // namespace
