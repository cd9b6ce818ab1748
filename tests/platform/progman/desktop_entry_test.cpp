/*
 * Checks the text written into desktop and menu files: Exec arguments, string values, UTF-8
 * conversion, file id parts and menu XML. Exec arguments and strings are tested in two ways,
 * against exact expected text and by reading them back with the progmantest helpers, so that an
 * escape which looks right but reads back wrongly is caught. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "desktop_file_reader.h"
#include "progman/desktop_entry.h"
#include "test_names.h"

using namespace kvw::progman;

namespace {

// Paths that a shell or a field-code expansion would change.
class ExecArgument : public ::testing::TestWithParam<std::string> {};

// The value is one line of a key=value file, so a raw newline would cut it off. splitExec returns
// no arguments for broken quoting or a field code, so the size check also catches a single % and
// guards args[0].
TEST_P(ExecArgument, ReadsBackAsExactlyThePath)
{
    std::string value = execArgument(GetParam());
    EXPECT_EQ(value.find('\n'), std::string::npos);
    std::vector<std::string> args = progmantest::splitExec(value);
    ASSERT_EQ(args.size(), 1u) << value;
    EXPECT_EQ(args[0], GetParam()) << value;
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecArgument,
                         ::testing::Values("/opt/app/prog", "/home/me/My Programs/prog", "/tmp/100%/%f %u %%",
                                           "/tmp/$(rm -rf ~)/`id`/prog", "/tmp/it's \"quoted\"/prog",
                                           "/tmp/back\\slash\\\\two", "/tmp/a;b|c&d>e<f*g?h#i~j(k)l",
                                           "/tmp/ lead"),
                         [](const auto& row) { return testnames::fromWords(row.param); });

// Two layers of escaping add up. Quoting turns one backslash into two, and the string escape
// doubles those to four, hence eight in the C++ literal. A $ becomes \$ by quoting and \\$ in the
// file. A percent sign is only doubled, against field codes.
TEST(ExecArgument, QuotesAndEscapesAsTheFileFormatWants)
{
    EXPECT_EQ(execArgument("/a b/c"), "\"/a b/c\"");
    EXPECT_EQ(execArgument("/a\\b"), "\"/a\\\\\\\\b\"");
    EXPECT_EQ(execArgument("/50%"), "\"/50%%\"");
    EXPECT_EQ(execArgument("/$x"), "\"/\\\\$x\"");
}

struct StringCase {
    const char* value;
    const char* written;
};

void PrintTo(const StringCase& c, std::ostream* os)
{
    *os << c.value;
}

class DesktopString : public ::testing::TestWithParam<StringCase> {};

// Compares with the exact text, then makes sure that no raw line break or tab is left to disturb
// the line format.
TEST_P(DesktopString, EscapesAndReadsBack)
{
    std::string written = desktopString(GetParam().value);
    EXPECT_EQ(written, GetParam().written);
    EXPECT_EQ(written.find_first_of("\n\r\t"), std::string::npos);
}

// Only a blank at the start becomes \s; the one inside "Demo Tools" stays. A control character
// without an escape of its own, such as 0x07, turns into a blank and is lost, so it cannot be part
// of the round trip below.
INSTANTIATE_TEST_SUITE_P(Values, DesktopString,
                         ::testing::Values(StringCase{"Demo Tools", "Demo Tools"},
                                           StringCase{" lead", "\\slead"}, StringCase{"a\\b", "a\\\\b"},
                                           StringCase{"two\nlines\ttab\r", "two\\nlines\\ttab\\r"},
                                           StringCase{"bell\x07", "bell "}),
                         [](const auto& row) { return testnames::fromWords(row.param.value); });

// Percent and dollar signs must come back single and bare here: the doubling and quoting of
// execArgument belong to Exec values alone.
TEST(DesktopString, RoundTripsThroughTheReader)
{
    for (std::string value : {"Demo, (beta)", " x\\y\nz", "100% $HOME"})
        EXPECT_EQ(progmantest::unescapeString(desktopString(value)), value);
}

// Bytes are read as Windows-1252 unless the whole text is already valid UTF-8, so C3 A9 stays one
// é. Byte 0x81 has no character in that code page and becomes U+FFFD.
TEST(AnsiToUtf8, ConvertsWindowsAnsiAndKeepsUtf8)
{
    EXPECT_EQ(ansiToUtf8("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(ansiToUtf8("\x80 \x93q\x94"), "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D");
    EXPECT_EQ(ansiToUtf8("x\x81y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(ansiToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(ansiToUtf8("plain"), "plain");
}

// The second case lacks its last continuation byte; in the last one 0xE9 announces a three-byte
// sequence but a 't' follows.
TEST(IsUtf8, RefusesMalformedSequences)
{
    EXPECT_TRUE(isUtf8("\xE2\x82\xAC"));
    EXPECT_FALSE(isUtf8("\xE2\x82"));
    EXPECT_FALSE(isUtf8("\xC0\xAF"));      // overlong '/'
    EXPECT_FALSE(isUtf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(isUtf8("\xE9t\xE9"));
}

// The first three texts differ only in case and in blank against hyphen, so reducing them to safe
// characters is not enough to keep them apart. The empty text and the one without any safe
// character must still give an id that starts with a letter or digit.
TEST(FileIdPart, SafeCharactersAndDistinctForDistinctTexts)
{
    std::set<std::string> ids;
    for (std::string text : {"Demo Tools", "demo-tools", "DEMO TOOLS", "../../etc/passwd", "", "\xE9\xE8"}) {
        std::string id = fileIdPart(text);
        EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << id;
        EXPECT_NE(id.front(), '-');
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(fileIdPart("Demo Tools"), fileIdPart("Demo Tools"));
    EXPECT_LE(fileIdPart(std::string(500, 'a')).size(), 40u + 9u);
}

// Unescaped, a < or & in a group's title would break the XML of the whole menu file.
TEST(MenuFile, EscapesItsTexts)
{
    std::string text = mergedMenuText("a<b", "c&d.directory", "X-e");
    EXPECT_NE(text.find("<Name>a&lt;b</Name>"), std::string::npos);
    EXPECT_NE(text.find("<Directory>c&amp;d.directory</Directory>"), std::string::npos);
    EXPECT_NE(text.find("<Category>X-e</Category>"), std::string::npos);
}

}  // namespace
