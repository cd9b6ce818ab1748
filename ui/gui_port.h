// The engine's view of the desktop program: its dialogs, the output pane,
// the status line and the message boxes of the main window.
#pragma once

#include "engine/ui_port.h"

class GuiPort : public UiPort {
public:
    int clickedSetup() override;
    void openPane() override;
    void enterOverwrite() override;
    void exitOverwrite() override;
    void overwriteText(const char* text) override;
    void errorMessage(const char* text) override;
    unsigned char askConfirmation(const ConfirmText& text) override;
    void promptHelp() override;
    void setScrollBars(const OutputScrollSettings& settings) override;
    void focusAndRepaintPane() override;
    void quit() override;
    // The run's progress points: the window is served from them (live_run.h).
    void lineAdded(const MyString& line) override;
    void runProgress() override;
};

// The port KORVEXW installs.
GuiPort& guiPort();
