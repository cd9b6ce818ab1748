/*
 * Keeps one passing message on the terminal's current row: each write returns to the first column
 * and erases the row before printing. shown_ links the two calls, since clear() writes nothing
 * unless a message is up.
 */
#include "status_line.h"

#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "line_format.h"

namespace {

int terminalWidth(std::FILE* terminal)
{
    winsize size{};
    if (ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
    return 80;
}

constexpr auto minimumInterval = std::chrono::milliseconds(50);

}  // namespace

StatusLine::StatusLine(std::FILE* terminal, bool enabled) : terminal_(terminal), enabled_(enabled) {}

void StatusLine::show(std::string_view text)
{
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // The interval counts only while a message is up, so the first one after clear() appears at
    // once. A message dropped here is not kept for later.
    if (shown_ && now - lastShown_ < minimumInterval) return;
    lastShown_ = now;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // One column less than the width, so the cursor never wraps to a new row.
    const std::size_t width = terminalWidth(terminal_) - 1;
    std::string line = "\r\x1b[K";
    std::string visible;
    appendBytes(visible, text, ByteView::visible);
    line += visible.substr(0, width);
    std::fputs(line.c_str(), terminal_);
    std::fflush(terminal_);
    shown_ = true;
}

void StatusLine::clear()
{
    if (!shown_) return;
    std::fputs("\r\x1b[K", terminal_);
    std::fflush(terminal_);
    shown_ = false;
}
