// Answers SETUP's dialogs in a test as a user would: clicks, keys, typing.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "windows/winapi.h"

namespace setupdriver {

using Action = std::function<void(HWND dialog)>;

Action click(int id);
Action key(Qt::Key k);
Action closeBox();
// Types a path into the destination field, then presses Continue.
Action typeAndContinue(const QString& path);

// The dialogs a run is to meet, each by its name, in turn, and what to do in it.
using Steps = std::deque<std::pair<std::string, Action>>;
// Answers each dialog the run opens with the first of steps while it is the
// one named there; any other dialog runs as the program shows it. steps must
// outlive the run.
void answerInTurn(Steps& steps);

std::string textOf(HWND window);

}  // namespace setupdriver
