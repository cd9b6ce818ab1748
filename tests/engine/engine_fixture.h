// A headless user interface and a temporary drive C: for engine tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "temp_drive.h"

// Records every call the engine makes into the user interface and answers the
// confirmation dialog from a script.
class RecordingUi : public UiPort {
public:
    std::vector<std::string> errors;              // texts of the "ERROR" boxes
    std::vector<std::string> statusTexts;         // every overwriteText
    std::vector<ConfirmText> asked;               // every confirmation dialog shown
    std::deque<unsigned char> answers;            // the buttons to press, in turn ('C' once they run out)
    std::function<int()> onSetup;                 // the parameters dialog; cancelled when unset
    std::function<void()> onAsk;                  // runs as each confirmation dialog opens, when set
    std::function<void()> onStatus;               // runs after each status text, when set
    std::function<void(const MyString&)> onLine;  // runs after each line added, when set
    std::vector<OutputScrollSettings> scrollSettings;
    int setupCalls = 0, openPaneCalls = 0, helpCalls = 0, quitCalls = 0, repaints = 0;
    int overwriteDepth = 0;  // enter minus exit
    long linesAdded = 0;
    long paneLines = 20, paneCols = 80;  // the page openPane pretends to fit

    int clickedSetup() override;
    void openPane() override;
    void enterOverwrite() override { ++overwriteDepth; }
    void exitOverwrite() override { --overwriteDepth; }
    void overwriteText(const char* text) override
    {
        statusTexts.emplace_back(text);
        if (onStatus) onStatus();
    }
    void errorMessage(const char* text) override { errors.emplace_back(text); }
    unsigned char askConfirmation(const ConfirmText& text) override;
    void promptHelp() override { ++helpCalls; }
    void setScrollBars(const OutputScrollSettings& s) override { scrollSettings.push_back(s); }
    void focusAndRepaintPane() override { ++repaints; }
    void quit() override { ++quitCalls; }
    void lineAdded(const MyString& line) override
    {
        ++linesAdded;
        if (onLine) onLine(line);
    }
};

// A text of count lines "word N" with CR LF ends, long enough to span
// several pages when count is in the thousands.
std::string manyLines(const char* word, int count);

// The points of a copy back where a test can stop the process (dos/faults.h),
// and the test name of each: "done" (the barrier before the copy is on the
// disk, nothing written yet), "begin", "half", "written", "cut".
inline const std::vector<const char*> copyBackPoints = {"barrier.done", "overwrite.begin", "overwrite.half",
                                                        "overwrite.written", "overwrite.cut"};
std::string copyBackPointName(const ::testing::TestParamInfo<const char*>& info);

// Runs body in a child process that is killed (SIGKILL) as it passes the fault
// point for the pass-th time; true when it was killed there, false when it
// ended without.
bool killedAt(const char* point, const std::function<void()>& body, int pass = 1);

// The texts of outlist, in order.
std::vector<std::string> outputLines();

// Applies one line of a settings file ("UNDORUNS=3"), as reading KORVEXW.INI does.
void applySetting(const std::string& line);

// A fresh temporary directory as drive C: (current directory C:\), the engine
// reset, a RecordingUi installed.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host path of a path relative to the drive's root ("SUB/A.TXT").
    std::filesystem::path host(const std::string& relative) const;
    // Writes the file, making the directories on its way.
    void writeFile(const std::string& relative, const std::string& bytes) const;
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    void makeDir(const std::string& relative) const;
    // Whether outlist holds this line.
    bool listed(const std::string& line) const;
    // How a run names the entry at relative ("SUB/A.TXT"; "" the root): its host path.
    std::string shown(const std::string& relative) const;
    // text with every "{C}" made the host folder of drive C:, as a run shows it.
    std::string onDrive(std::string text) const;
    std::vector<std::string> onDrive(const std::vector<std::string>& lines) const;

    // One run as the Begin command starts it, with the typed values given.
    void run(const std::string& path, const std::string& search, const std::string& replacement = "");

    dos_testing::TempDrive drive;
    std::filesystem::path root{drive.root()};
    std::string stateHome;  // XDG_STATE_HOME while the test runs
    RecordingUi ui;
};
