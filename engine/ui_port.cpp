#include "engine/ui_port.h"

namespace {

// Used until a front end installs its own: shows nothing, never lets a run
// change a file without an answer from a user.
class SilentUiPort final : public UiPort {
public:
    int clickedSetup() override { return 1; }
    void openPane() override {}
    void enterOverwrite() override {}
    void exitOverwrite() override {}
    void overwriteText(const char*) override {}
    void errorMessage(const char*) override {}
    unsigned char askConfirmation(const ConfirmText&) override { return 'C'; }
    void promptHelp() override {}
    void setScrollBars(const OutputScrollSettings&) override {}
    void focusAndRepaintPane() override {}
    void quit() override {}
};

SilentUiPort silentPort;
UiPort* currentPort = &silentPort;

}  // namespace

void UiPort::lineAdded(const MyString&) {}

void UiPort::runProgress() {}

void setUiPort(UiPort* port)
{
    currentPort = port ? port : &silentPort;
}

UiPort& uiPort()
{
    return *currentPort;
}
