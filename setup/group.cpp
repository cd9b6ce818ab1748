// The Program Manager group, its failure message and the read-me offer.
#include <cstring>

#include "ddeml/ddeml.h"
#include "plan.h"
#include "setup.h"
#include "shell/shell.h"

namespace {

// Made once and kept until the run is over.
DWORD ddeInstance = 0;
// Both handles belong to ddeInstance and must not outlive it.
HSZ serviceName = nullptr;
HSZ topicName = nullptr;

}  // namespace

// Messages other than these two are ignored, and null is the answer to all of them.
HDDEDATA ddeCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD)
{
    // A disconnection is one message, not followed by the error message as well.
    if (type == XTYP_ERROR)
        MessageBox(nullptr, "A critical DDE error has occured, Restart Windows and try again.", "Setup",
                   MB_ICONINFORMATION);
    else if (type == XTYP_DISCONNECT)
        MessageBox(nullptr, "DDE Disconnected, Restart Windows and try again.", "Setup", MB_ICONINFORMATION);
    return nullptr;
}

// Returns 0 when the group was made, 1 when a string handle could not be had, 2 when DDE did not
// start, and 3 when Program Manager did not answer or did not carry out the commands. The instance
// and the handles are kept on every path after a successful start, so another call reuses them.
int createProgramGroup()
{
    if (ddeInstance == 0 &&
        DdeInitialize(&ddeInstance, ddeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        // Zero means "not started" both here and in releaseProgramGroup, so a failed start must
        // not leave a value behind.
        ddeInstance = 0;
        return 2;
    }
    if (!serviceName) serviceName = DdeCreateStringHandle(ddeInstance, "PROGMAN", CP_WINANSI);
    if (!topicName) topicName = DdeCreateStringHandle(ddeInstance, "PROGMAN", CP_WINANSI);
    if (!serviceName || !topicName) return 1;
    HCONV conversation = DdeConnect(ddeInstance, serviceName, topicName, nullptr);
    if (!conversation) return 3;

    // Sent whole, however long: the text is built to its own length.
    uint32_t length = 0;
    std::string text = buildExecuteText(setupState.groupDescription, setupState.iconList.get(), &length);
    // The timeout of 5000 milliseconds makes the call wait for the result, so text stays alive as
    // long as it is needed.
    HDDEDATA done = DdeClientTransaction(reinterpret_cast<LPBYTE>(text.data()), length, conversation, nullptr,
                                         CF_TEXT, XTYP_EXECUTE, 5000, nullptr);
    // The conversation is closed whether or not the commands succeeded.
    DdeDisconnect(conversation);
    // A group that Program Manager did not make is not reported as made.
    return done ? 0 : 3;
}

void releaseProgramGroup()
{
    // Makes a second call, or a call without any group, do nothing.
    if (ddeInstance == 0) return;
    // The string handles need the instance, so they are freed before it is closed. Clearing all
    // three lets createProgramGroup start afresh.
    if (serviceName) DdeFreeStringHandle(ddeInstance, serviceName);
    if (topicName) DdeFreeStringHandle(ddeInstance, topicName);
    DdeUninitialize(ddeInstance);
    ddeInstance = 0;
    serviceName = topicName = nullptr;
}

void reportGroupFailure()
{
    MessageBox(GetFocus(),
               "Program Manager group could not be created. Make sure that the Windows Program Manager is "
               "open and no "
               "other applications are active.",
               "Group Creation Error", MB_ICONINFORMATION);
}

void offerReadMe()
{
    SetupState& s = setupState;
    char notepad[128];
    size_t length = GetWindowsDirectory(notepad, sizeof notepad);
    // The call returns 0 on failure and the size it needs when the buffer is too small; in both
    // cases the buffer holds no usable path.
    bool notepadFits = length > 0 && length < sizeof notepad;
    if (notepadFits && notepad[length - 1] != '\\') {
        // Room for the backslash and the closing zero: a length of 126 still fits, at indexes 126
        // and 127.
        notepadFits = length + 1 < sizeof notepad;
        if (notepadFits) {
            notepad[length++] = '\\';
            notepad[length] = '\0';
        }
    }
    // The name has 11 characters, so the directory with its backslash may have at most 116.
    notepadFits = notepadFits && length + std::strlen("NOTEPAD.EXE") < sizeof notepad;
    if (notepadFits) std::strcat(notepad, "NOTEPAD.EXE");
    char readMe[130];
    wnsprintf(readMe, sizeof readMe, "%s\\%s", s.installDir, s.readMeName);
    char question[140];
    wnsprintf(question, sizeof question, "%s has been successfully installed.\nDo you wish to view %s?",
              s.appName, s.readMeName);
    if (MessageBox(nullptr, question, s.readMeName, MB_YESNO | MB_ICONQUESTION) == IDYES && notepadFits)
        ShellExecute(nullptr, nullptr, notepad, readMe, nullptr, SW_SHOWNORMAL);
}
