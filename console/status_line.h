// The status message on a terminal's standard error: one line, overwritten by
// each message and cleared before anything else is written to the terminal.
#pragma once

#include <chrono>
#include <cstdio>
#include <string_view>

class StatusLine {
public:
    // enabled: standard error is a terminal; otherwise the line shows nothing.
    StatusLine(std::FILE* terminal, bool enabled);

    // Shows text (its trailing blanks dropped, cut to the terminal's width). A
    // burst of messages is thinned out to a few a second: a terminal that redraws
    // for every file would slow the run down.
    void show(std::string_view text);

    // Removes the message, so other text can take the line.
    void clear();

private:
    std::FILE* terminal_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastShown_{};
};
