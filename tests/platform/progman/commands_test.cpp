/*
 * Parses texts of bracketed commands with parseCommands and compares the resulting list, without
 * carrying a command out. A good text gives its commands in the order written: a group fills name,
 * an item fills commandLine and title. One flaw anywhere gives no list at all, which differs from
 * the empty list that a blank text gives. Two tables hold the unusual item texts and the malformed
 * ones, and single tests cover order, group names and the blank text.
 */
#include <gtest/gtest.h>

#include "progman/commands.h"
#include "test_names.h"

using kvw::progman::Command;
using kvw::progman::parseCommands;

namespace {

TEST(ParseCommands, GroupThenItemsInOrder)
{
    auto commands = parseCommands("[CreateGroup(Demo Tools)][AddItem(C:\\DEMO\\DEMO.EXE,Demo)]"
                                  "[AddItem(C:\\DEMO\\DEMOCFG.EXE,Demo Settings)]");
    // This must be an ASSERT: the lines below dereference the result and index into it, which is
    // undefined when there is no list or a shorter one.
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 3u);
    EXPECT_EQ((*commands)[0].kind, Command::CreateGroup);
    EXPECT_EQ((*commands)[0].name, "Demo Tools");
    EXPECT_EQ((*commands)[1].kind, Command::AddItem);
    EXPECT_EQ((*commands)[1].commandLine, "C:\\DEMO\\DEMO.EXE");
    EXPECT_EQ((*commands)[1].title, "Demo");
    EXPECT_EQ((*commands)[2].commandLine, "C:\\DEMO\\DEMOCFG.EXE");
    EXPECT_EQ((*commands)[2].title, "Demo Settings");
}

// Each text is a CreateGroup followed by one AddItem, so the test expects two commands and looks
// at the last one.
struct ItemCase {
    const char* what;
    const char* text;
    const char* commandLine;
    const char* title;
};

// The full command text is printed, since the label already appears in the test's name.
void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << c.text;
}

class ParseItem : public ::testing::TestWithParam<ItemCase> {};

// Titles are taken as they stand, whatever punctuation they hold.
TEST_P(ParseItem, TakesTheTitleLiterally)
{
    auto commands = parseCommands(GetParam().text);
    ASSERT_TRUE(commands) << GetParam().text;
    ASSERT_EQ(commands->size(), 2u);
    EXPECT_EQ(commands->back().commandLine, GetParam().commandLine);
    EXPECT_EQ(commands->back().title, GetParam().title);
}

// The path ends at the first comma, and later commas belong to the title. In "a)]b)]" the first
// ")]" is title text as well, and only the second closes the command. Command names match in any
// case, and blanks or line ends may stand around the brackets. Without a comma the title is empty,
// which is not an error.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseItem,
    ::testing::Values(
        ItemCase{"comma and parentheses", "[CreateGroup(G)][AddItem(C:\\A.EXE,Tools, (beta) edition)]",
                 "C:\\A.EXE", "Tools, (beta) edition"},
        ItemCase{"closing bracket", "[CreateGroup(G)][AddItem(C:\\A.EXE,a)]b)]", "C:\\A.EXE", "a)]b"},
        ItemCase{"shell characters", "[CreateGroup(G)][AddItem(C:\\A.EXE,100% \"$HOME\" `x`)]", "C:\\A.EXE",
                 "100% \"$HOME\" `x`"},
        ItemCase{"any case and spacing", "  [creategroup(G)]\r\n [ADDITEM(C:\\A.EXE,T)]\n", "C:\\A.EXE", "T"},
        ItemCase{"no title", "[CreateGroup(G)][AddItem(C:\\A.EXE)]", "C:\\A.EXE", ""}),
    testnames::ByWhat());

// A group takes a single argument, so a comma does not split it, and the inner ")" does not end
// it: only the parenthesis before the bracket does.
TEST(ParseCommands, GroupNameKeepsCommasAndParentheses)
{
    auto commands = parseCommands("[CreateGroup(Tools (old), new)]");
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 1u);
    EXPECT_EQ(commands->front().name, "Tools (old), new");
}

struct BadText {
    const char* what;
    const char* text;
};

class ParseBadText : public ::testing::TestWithParam<BadText> {};

// A good command before the flaw does not save the text. "[CreateGroup(G)] junk" must give no
// result, not a list of one, so that a caller cannot act on half a text.
TEST_P(ParseBadText, IsRefusedWhole)
{
    EXPECT_FALSE(parseCommands(GetParam().text)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseBadText,
                         ::testing::Values(BadText{"no brackets", "CreateGroup(G)"},
                                           BadText{"unknown command", "[ShowGroup(G,1)]"},
                                           BadText{"unclosed bracket", "[CreateGroup(G)"},
                                           BadText{"unclosed parenthesis", "[CreateGroup(G]"},
                                           BadText{"empty group name", "[CreateGroup()]"},
                                           BadText{"empty item path", "[AddItem(,Title)]"},
                                           BadText{"text after the commands", "[CreateGroup(G)] junk"},
                                           BadText{"blank in the command name", "[Create Group(G)]"}),
                         testnames::ByWhat());

// Blanks alone are a valid text with nothing to do, so the result is present and holds no
// commands.
TEST(ParseCommands, EmptyTextHasNoCommands)
{
    auto commands = parseCommands("  ");
    ASSERT_TRUE(commands);
    EXPECT_TRUE(commands->empty());
}

}  // namespace
