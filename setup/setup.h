// SETUP: the script-driven installer. One straight run of stages over one
// program-wide state; the lists hold what the script asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ddeml/ddeml.h"
#include "windows/winapi.h"

struct FileEntry {
    // The name on the distribution disk: an 8.3 name, or the name mscompress
    // gives the compressed file, the whole 8.3 name and an underscore
    // (LONGNAME.TXT_, 13 characters), which must not lose its last character.
    char sourceName[14] = "";
    char description[41] = "";  // shown while the file is copied
    int16_t isSystem = 0;       // 1: goes to the system directory
    char replaceMode = 0;       // 'D', 'N', 'P', 'Y', another character, or 0
    int16_t diskNumber = 0;     // named in the disk prompt
    std::unique_ptr<FileEntry> next;
};

struct IconEntry {
    char title[41] = "";
    char commandLine[131] = "";
    std::unique_ptr<IconEntry> next;
};

struct SetupState {
    char appName[65] = "";
    int32_t spaceRequired = 0;
    char installDir[131] = "";
    char groupDescription[41] = "";
    char readMeName[15] = "";
    char systemDir[131] = "";
    char setupDir[131] = "";
    char scriptPath[141] = "";
    std::unique_ptr<FileEntry> fileList;
    std::unique_ptr<IconEntry> iconList;
    uint32_t bytesWritten = 0;
    int16_t percentDone = 0;
    bool cancelRequested = false;
    HWND mainWindow = nullptr;
    HINSTANCE instance = nullptr;
    // Entries finished (copied or skipped); the progress falls back on it
    // when SpaceRequired cannot serve as a divisor.
    int filesHandled = 0;
};

extern SetupState setupState;

// Empties the state, as at program start.
void resetSetupState();

// --- the script (SETUP.INI) ---
void readSetupScript();
// False, with the cause, when scriptPath names an entry that cannot be read
// as a file (no entry at all is no fault: every key takes its default).
bool scriptCanBeRead(std::string& cause);
void addFileEntry(const char* key, bool isSystem);
void readIconList();
void addIconEntry(const char* key);
// Decimal conversion of the C runtime: blanks, a sign, digits up to the first other character.
int32_t scriptNumber(const char* text);
int fileCount();

// --- start-up and the first two dialogs ---
// The program once the desktop layer is up: applies KORVEX_DRIVES, then runs
// setupMain from the directory of the program file startedAs names. A bad
// KORVEX_DRIVES, or a program directory on no drive, leaves SETUP.INI out of
// reach: stopUnreadableScript.
int runSetupProgram(const char* startedAs);
int setupMain(HINSTANCE instance, const char* programPath, int showState);
// The run ends before its first window when SETUP.INI cannot be read, as
// nothing would be installed: the reason in a box (and on stderr), then
// the not-installed message; exit code 1, as a start-up that failed.
int stopUnreadableScript(const std::string& reason);
LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void paintBackdrop(HWND window, HDC dc);
void centerOnWindow(HWND reference, HWND window);
void fillInAppName(HWND dialog, int controlId);
bool confirmExit(HWND owner);
void reportNotInstalled();
int runWelcomeDialog(HWND owner);
int runInstallToDialog(HWND owner);
// Makes installDir the directory the destination dialog proposes: the
// script's, unless that names a drive (no Directory key, "C:", a root);
// then KORVEX in the user's home as the drive table shows it, or nothing
// (the user is asked) when no drive holds the home.
void proposeInstallDir();
void acceptInstallDir(HWND dialog);
BOOL CALLBACK WELCOMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK INSTALLTODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// --- copying the files ---
int runInstallFilesDialog(HWND owner);
BOOL CALLBACK INSTALLFILESDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int installAllFiles(HWND dialog);
int installFile(HWND dialog, FileEntry& entry);
void drawProgressBar(HWND dialog, int percent);

// --- Program Manager group and the finish ---
int createProgramGroup();
// The DDE instance's callback: the two messages of a failing conversation.
HDDEDATA ddeCallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                     DWORD data1, DWORD data2);
// Ends the DDE instance and frees its string handles, once the run is over.
void releaseProgramGroup();
void reportGroupFailure();
void offerReadMe();
