// How a line's bytes reach standard output: as they are for a pipe, and for a
// terminal with everything that is no printable character escaped.
#include <gtest/gtest.h>

#include <string>

#include "line_format.h"

namespace {

TEST(TerminalView, EscapesWhatIsNotAPrintableCharacter)
{
    const struct {
        std::string bytes, shown;
    } cases[] = {
        {"/plain/a.txt", "/plain/a.txt"},
        {"/gr\xc3\xbc\xc3\x9f"
         "e/\xe2\x82\xac.txt",
         "/gr\xc3\xbc\xc3\x9f"
         "e/\xe2\x82\xac.txt"},
        {"/cut\xe2\x82", "/cut\\xE2\\x82"},                    // a sequence cut short
        {"/over\xc0\xaf", "/over\\xC0\\xAF"},                  // an overlong form
        {"/tab\there\x7f", "/tab^Ihere^?"},                    // control characters
        {"/new\nline\r", "/new^Jline^M"},                      // line ends inside
        {"/clear\x1b[2J", "/clear^[[2J"},                      // an escape sequence
        {"/c1\xc2\x9b", "/c1\\xC2\\x9B"},                      // a C1 control, which terminals obey
        {"/sur\xed\xa0\x80", "/sur\\xED\\xA0\\x80"},           // a surrogate
        {"/emoji\xf0\x9f\x98\x80", "/emoji\xf0\x9f\x98\x80"},  // four bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        std::string visible;
        appendBytes(visible, c.bytes, ByteView::visible);
        EXPECT_EQ(visible, c.shown);
        std::string raw;
        appendBytes(raw, c.bytes, ByteView::raw);
        EXPECT_EQ(raw, c.bytes);
    }
}

}  // namespace
