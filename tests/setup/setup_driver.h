// Answers SETUP's dialogs in a test as a user would: clicks, keys, typing.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "windows/winapi.h"

namespace setupdriver {

using Action = std::function<void(HWND dialog)>;

Action click(int id);
Action key(Qt::Key k);
Action closeBox();
// Types a path into the destination field, then presses Continue.
Action typeAndContinue(const QString& path);

std::string textOf(HWND window);

}  // namespace setupdriver
