// Printing, help and the About box are not built into this program yet; their
// requests are noted here (and on standard error), so that the commands can
// be seen to arrive. Nothing is shown to the user.
#pragma once

#include <string>
#include <vector>

// The requests noted so far, in order: "print", "help contents", "help 2",
// "help 3", "help quit", "about".
const std::vector<std::string>& pendingServiceRequests();
void clearPendingServiceRequests();
