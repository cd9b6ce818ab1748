// Page arithmetic of printing: which lines land on which page, and how
// lines are cut.
#include "print_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> numberedLines(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

// Runs the document as a print job does: each page is drawn (twice here, as
// for two bands), then the job asks for more pages.
std::vector<std::vector<std::string>> printAll(PrintDocument& doc)
{
    std::vector<std::vector<std::string>> pages;
    // The guard turns a document that never ends into a wrong page count instead of a hanging
    // test.
    for (int guard = 0; guard < 1000; ++guard) {
        // The result is dropped on purpose: the second call must give the same page, since only
        // morePages may move on.
        doc.currentPage();
        std::vector<std::string> page;
        for (std::string_view line : doc.currentPage()) page.emplace_back(line);
        pages.push_back(page);
        // Asked after the page is taken, so even an empty document yields one page, with no lines.
        if (!doc.morePages()) break;
    }
    return pages;
}

std::vector<std::size_t> pageSizes(const std::vector<std::vector<std::string>>& pages)
{
    std::vector<std::size_t> sizes;
    for (const auto& page : pages) sizes.push_back(page.size());
    return sizes;
}

}  // namespace

TEST(PrintPageOf, DividesResolutionByTheCell)
{
    // A4 at 600 dpi with the 6 by 12.5 point Courier cell: 50 by 104 pixels.
    const PrintPage page = printPageOf(4960, 7016, 50, 104);
    // Whole cells only: 4960 / 50 is 99.2 and 7016 / 104 is 67.5, both rounded down. Three rows
    // are kept free of lines and one column is not used, which leaves 64 and 98.
    EXPECT_EQ(page.columns, 99);
    EXPECT_EQ(page.rows, 67);
    EXPECT_EQ(printLinesPerPage(page), 64);
    EXPECT_EQ(printUsableWidth(page), 98);
    // A cell of size 0 must give an empty page, not a division by zero.
    const PrintPage broken = printPageOf(4960, 7016, 0, 0);
    EXPECT_EQ(broken.columns, 0);
    EXPECT_EQ(broken.rows, 0);
}

struct PagingCase {
    const char* name;
    int rows, lines;
    // The number of lines expected on each page, in order.
    std::vector<std::size_t> pages;
    // gtest finds this by its name and shows the case's name in messages instead of its bytes.
    friend void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }
};

class Paging : public testing::TestWithParam<PagingCase> {};

TEST_P(Paging, LinesInOrderPageByPage)
{
    const PagingCase& c = GetParam();
    PrintDocument doc(numberedLines(c.lines), PrintPage{80, c.rows});
    const auto pages = printAll(doc);
    EXPECT_EQ(pageSizes(pages), c.pages);
    // Runs on across the pages, so a line lost, doubled or out of order at a page break shows.
    int next = 0;
    for (const auto& page : pages)
        for (const std::string& line : page) EXPECT_EQ(line, "line " + std::to_string(next++));
    // Summed from the expected pages rather than taken from c.lines, because the last two cases
    // print none of their 5 lines.
    std::size_t expected = 0;
    for (std::size_t n : c.pages) expected += n;
    EXPECT_EQ(static_cast<std::size_t>(next), expected);
}

// A page holds rows - 3 lines. With 66 rows that is 63, so 130 lines make 63 + 63 + 4; 4 rows
// leave one line per page, and 3 leave none, which ends the document after one empty page.
INSTANTIATE_TEST_SUITE_P(Pages, Paging,
                         testing::Values(PagingCase{"ThreePages", 66, 130, {63, 63, 4}},
                                         PagingCase{"ExactlyTwoPages", 66, 126, {63, 63}},
                                         PagingCase{"TenLinesOnePage", 66, 10, {10}},
                                         PagingCase{"EmptyListOneEmptyPage", 66, 0, {0}},
                                         PagingCase{"OneLinePerPage", 4, 3, {1, 1, 1}},
                                         PagingCase{"PageTooSmallEndsAtOnce", 3, 5, {0}},
                                         PagingCase{"NoRowsEndsAtOnce", 0, 5, {0}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PrintDocument, CutsAtUsableWidthOnEveryPage)
{
    std::vector<std::string> lines(70, std::string(200, 'x'));
    lines[0] = "short";
    PrintDocument doc(lines, PrintPage{40, 66});
    for (const auto& page : printAll(doc))
        for (const std::string& line : page) EXPECT_LE(line.size(), 39u);
    // printAll has moved doc to its end, so the closer look needs a new document.
    PrintDocument again(lines, PrintPage{40, 66});
    const auto pages = printAll(again);
    ASSERT_EQ(pageSizes(pages), (std::vector<std::size_t>{63, 7}));
    EXPECT_EQ(pages[0][0], "short");
    EXPECT_EQ(pages[0][1], std::string(39, 'x'));
    // The last of the 70 lines, 63 + 7: the cut at 40 - 1 = 39 holds on the second page too.
    EXPECT_EQ(pages[1][6], std::string(39, 'x'));
}

TEST(PrintDocument, NoWidthPrintsNothingAndEnds)
{
    // One column less the unused one leaves no width.
    PrintDocument doc(numberedLines(5), PrintPage{1, 66});
    EXPECT_TRUE(doc.currentPage().empty());
    EXPECT_FALSE(doc.morePages());
}

TEST(PrintDocument, KeepsAtMost297CharactersOfALine)
{
    std::string wide(600, 'w');
    // Marks the 297th character, the last to be kept. The page has 999 usable columns, so it is
    // not the width that cuts here.
    wide[296] = 'L';
    PrintDocument doc({wide}, PrintPage{1000, 66});
    const auto page = doc.currentPage();
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].size(), 297u);
    EXPECT_EQ(page[0].back(), 'L');
}

TEST(PrintDocument, CutsUtf8LinesAtTheCharacterNotTheByte)
{
    // 10 usable cells. "Grüße € — Ω" is 11 characters in 19 bytes; a byte
    // that is not UTF-8 (a Latin-1 ä) is a character of its own.
    PrintDocument doc({"Grüße € — Ω", std::string(12, '\xE4'), "ä\xE4ä\xE4ä\xE4ä\xE4ä\xE4ä"},
                      PrintPage{11, 66});
    const auto page = doc.currentPage();
    ASSERT_EQ(page.size(), 3u);
    // Ten characters with the blank after the dash, which is kept; only the last letter goes.
    EXPECT_EQ(page[0], "Grüße € — ");
    EXPECT_EQ(page[1], std::string(10, '\xE4'));
    // \xE4 would open a three-byte sequence, but the first byte of the ä after it cannot continue
    // one, so it counts alone. Five pairs make the ten cells.
    EXPECT_EQ(page[2], "ä\xE4ä\xE4ä\xE4ä\xE4ä\xE4");
}

TEST(PrintDocument, Keeps297CharactersOfAUtf8Line)
{
    std::string wide;
    for (int i = 0; i < 400; ++i) wide += "€";
    PrintDocument doc({wide}, PrintPage{1000, 66});
    const auto page = doc.currentPage();
    ASSERT_EQ(page.size(), 1u);
    // Each € takes 3 bytes, so 297 characters are 891 of the 1200 bytes.
    EXPECT_EQ(page[0], wide.substr(0, 297 * 3));
}

TEST(PrintDocument, OwnsItsLines)
{
    std::vector<std::string> lines = numberedLines(3);
    PrintDocument doc(lines, PrintPage{80, 66});
    lines.clear();  // as a new run empties the output list
    const auto page = doc.currentPage();
    // A document that only referred to the caller's vector would have no lines left here.
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[2], "line 2");
}
