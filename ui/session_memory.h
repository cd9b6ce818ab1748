// What KORVEXW remembers from one session to the next: the last values of
// the parameters dialog's three fields (up to 20 of each), its option boxes,
// and the main window's place, size and maximised state. They are kept in
// KORVEXW.state in the program's private state folder (state_folder.h), a
// file of our own written whole or not at all; KORVEXW.INI stays the user's
// start values and is never written. A value KORVEXW.INI gives wins over the
// remembered one when the INI's value has changed since the last session.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "engine/run_state.h"

namespace session {

// How many values of each field are kept.
constexpr int historyLength = 20;

// The dialog's seven option boxes: ignorecase, deleting, y, testmode,
// recurse, names, regex.
using OptionFlags = std::array<short, 7>;
OptionFlags optionFlags(const engine::Options& options);
void setOptionFlags(engine::Options& options, const OptionFlags& flags);

struct Memory {
    QStringList paths, searches, replacements;  // the most recent first
    std::optional<OptionFlags> options;
    std::optional<QRect> window;  // the window's place and size when not maximised
    bool maximized = false;
    // What KORVEXW.INI gave when this was written.
    std::optional<QString> iniPath;
    std::optional<OptionFlags> iniOptions;
    std::optional<bool> iniMaximized;
};

// The state file's host path; "" when there is no state folder.
std::string memoryFile();
// The remembered values; none when the file is absent, unreadable, not
// the user's own and private (named then, as the state folder's notices are),
// or not ours.
Memory readMemory();
// Writes the file atomically (a private temporary file put on the disk, then
// renamed over the old one). False, with the old file as it was, on failure.
bool writeMemory(const Memory& memory);

// At the start, once KORVEXW.INI is read: the request takes the remembered
// path and options where the INI has not changed since, the dialog the
// last search and replacement (startTexts); from then on the
// session's values are remembered. openMaximized is the INI's OPENMAXIMIZED.
void startFromMemory(engine::RunRequest& request, bool openMaximized);
// The last session's search and replacement, for the parameters dialog to
// start with until it first ends with OK; none when not kept.
struct StartTexts {
    QString search, replacement;
};
const std::optional<StartTexts>& startTexts();
// Whether startFromMemory ran: nothing is written before it did.
bool remembering();
// The session's memory as it stands.
const Memory& memory();

// The dialog ended with OK: its values go first in the lists.
void rememberParameters(const QString& path, const QString& search, const QString& replacement,
                        const engine::Options& options);
// The main window's place and size (when not maximised) and its state.
void rememberWindow(const QRect& normal, bool maximized);
// The main window opens maximised (the INI's or the remembered choice).
bool opensMaximized();
// Forgets everything (tests).
void forgetMemory();

}  // namespace session
