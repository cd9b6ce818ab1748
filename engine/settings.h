// The settings file KORVEXW.INI, the help-file lookup and the colour table.
//
// Read once at start-up (pgmInitSettings), never written. The search options
// and the default path it sets go into the run request (run_state.h); the
// rest is engine::Settings below.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// The 16 colours every colour index selects: the standard text-mode palette,
// each a Windows colour reference (red in the low byte, then green, then blue).
extern const std::uint32_t colorx[16];

inline int colorRed(std::uint32_t ref)
{
    return static_cast<int>(ref & 0xFF);
}
inline int colorGreen(std::uint32_t ref)
{
    return static_cast<int>((ref >> 8) & 0xFF);
}
inline int colorBlue(std::uint32_t ref)
{
    return static_cast<int>((ref >> 16) & 0xFF);
}

// Characters of a KORVEXFILESPATH value that count; kpath adds a backslash.
constexpr int kpathText = 52;
// A full DOS name found on the disk (help file, program directory).
constexpr int fullNameRoom = 1024;

// Rewriting runs whose record of changes is kept, so they can be undone
// (UNDORUNS, 20; 0 records none). At most maxUndoRuns.
constexpr long maxUndoRuns = 1000;

namespace engine {

// What the settings file and the start-up give. Read through settings();
// only this unit changes it.
struct Settings {
    std::int16_t aboutTextColor = 4;  // About box text, parameter labels (4, dark red)
    std::int16_t aboutBackColor = 7;  // dialog backgrounds (7, light grey)
    // The colour indices of the engine's lines.
    std::int16_t dataLineColor = 0;      // record text (default 0, black)
    std::int16_t matchPhraseColor = 12;  // the match or the replacement in a record (12, red)
    std::int16_t infoColor = 1;          // information lines (1, dark blue)
    std::int16_t fileNameColor = 5;      // file headings and names (5, dark magenta)

    char kpath[kpathText + 2] =
        "";  // where the program's files are looked for first; ends in "\" or is empty
    std::int16_t openMaximized = 1;  // the main window opens maximised (1)
    // The output pane's colours (COLORSCHEME): the desktop's choice, or always light or dark.
    enum class ColourScheme { system, light, dark };
    ColourScheme colourScheme = ColourScheme::system;
    long undoruns = 20;
    char helpFileName[fullNameRoom] = "";  // full name of the help file, or the bare KORVEXW.HLP
    // The program's directory, in DOS form with its trailing backslash (or
    // empty: the current directory). Set by pgmInitSettings.
    char programDir[fullNameRoom] = "";
    // The command that opens a listed file at a line (EDITOR), as written,
    // its case kept; empty when not set, or set in a settings file another
    // user could have written.
    std::string editor;
};

const Settings& settings();

// The help file, where the program is told its place instead of looking
// for it (its full DOS name).
void setHelpFile(const char* dosName);
// Whether the main window opens maximised (OPENMAXIMIZED); a session that
// takes pictures of it opens it at its own size.
void setOpenMaximized(bool maximized);
// Where the program's files are looked for first, as KORVEXFILESPATH gives it
// (a DOS folder; a backslash is added).
void setFilesPath(const char* dosFolder);

}  // namespace engine

// The settings back to their start values, as before the settings file was
// read (resetEngineState).
void resetSettings();

// Looks for the bare file name in kpath, then the program's directory, then the
// current directory and PATH. Returns the full DOS name of the first readable
// one, in a buffer of its own that the next call reuses (copy it at once), or nullptr.
const char* findfile(const char* name);

// Reads the settings file at path, line by line (130 characters at a time),
// through parseIniLine. A file that cannot be opened is passed over silently.
void getConfig(const char* path);

// Applies one settings line (the buffer is trimmed and upper-cased in place).
void parseIniLine(char* line);

// The places a program looks for KORVEXW.INI, in this order: the user's
// folder, the system's folder, the program's own folder, and (for the desktop
// program only) the current folder and each folder on PATH. An empty folder is
// no place.
struct SettingsPlaces {
    std::string userFolder;     // host path
    std::string systemFolder;   // host path
    std::string programFolder;  // host path or DOS path
    bool currentFolderAndPath = false;
};

// The standard places: $XDG_CONFIG_HOME/korvex (~/.config/korvex when the
// variable is unset, empty or not absolute), /etc/korvex, then programFolder.
SettingsPlaces standardSettingsPlaces(const char* programFolder, bool currentFolderAndPath);

// The host path of the first readable settings file in places, or "" for none.
std::string findSettingsFile(const SettingsPlaces& places);

// Reads the settings file at a host path, as getConfig does.
void readSettingsFile(const std::string& hostPath);

// Reads settings text from a stream, as from a settings file.
void readSettings(std::istream& in);

// The start-up settings work: kpath emptied, the settings file read, KORVEXW.HLP
// found. dir is the program's directory, as a host path or a DOS path (nullptr
// or "" for none). The first form looks for KORVEXW.INI in the standard places,
// the current folder and PATH included; the second reads settingsFile, a host
// path, alone (nullptr or "" for none). Both return 0.
int pgmInitSettings(const char* dir);
int pgmInitSettings(const char* dir, const char* settingsFile);
