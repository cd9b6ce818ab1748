// SETUP's skeleton: start-up, the backdrop, the welcome and destination
// dialogs, and the order of the stages with their exit codes.
#include "setup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dos/drives.h"
#include "dos/error.h"
#include "dos/files.h"
#include "dos/paths.h"

namespace {

// The parts of a DOS path the runtime's splitter gives: "A:" and "\DIR\".
void splitProgramPath(const char* path, char* drive, char* dir)
{
    drive[0] = dir[0] = '\0';
    // A path without a drive letter leaves drive empty, and one without a backslash leaves dir
    // empty too.
    if (path[0] && path[1] == ':') {
        drive[0] = path[0];
        drive[1] = ':';
        drive[2] = '\0';
        path += 2;
    }
    const char* lastSlash = std::strrchr(path, '\\');
    if (!lastSlash) return;
    // The closing backslash is counted in, so a file name can be put straight behind the result:
    // "C:\DIST\SETUP.EXE" gives "C:" and the six characters "\DIST\".
    size_t length = size_t(lastSlash - path) + 1;
    // The caller's dir holds 130 bytes: 129 characters and the NUL.
    if (length > 129) length = 129;
    std::memcpy(dir, path, length);
    dir[length] = '\0';
}

int controlId(WPARAM wParam)
{
    return LOWORD(DWORD(wParam));
}

// Exit, Esc and Close on the system menu all ask first.
void exitOnConfirm(HWND dialog)
{
    if (confirmExit(dialog)) EndDialog(dialog, 1);
}

// Ends a run that stopped before its end: the closing message, the backdrop gone.
int stopWith(int exitCode)
{
    // The message is shown while the backdrop still stands. Destroying the window makes
    // MAINWNDPROC post the quit message, so nothing that waits for the user should come after it.
    reportNotInstalled();
    DestroyWindow(setupState.mainWindow);
    return exitCode;
}

}  // namespace

int setupMain(HINSTANCE instance, const char* programPath, int showState)
{
    SetupState& s = setupState;
    s.fileList.reset();
    s.iconList.reset();
    GetSystemDirectory(s.systemDir, sizeof s.systemDir);

    char drive[3], dir[130];
    splitProgramPath(programPath ? programPath : "", drive, dir);
    wnsprintf(s.setupDir, sizeof s.setupDir, "%s%s", drive, dir);
    wnsprintf(s.scriptPath, sizeof s.scriptPath, "%s%s", s.setupDir, "SETUP.INI");
    if (std::string cause; !scriptCanBeRead(cause))
        return stopUnreadableScript(std::string(s.scriptPath) + " " + cause);
    readSetupScript();

    char title[80];
    wnsprintf(title, sizeof title, "%s Setup", s.appName);
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MAINWNDPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "Setup");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetStockBrush(BLACK_BRUSH);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = title;
    if (!RegisterClass(&wc)) {
        char text[200];
        wnsprintf(text, sizeof text,
                  "Error initializing %s Setup. Please exit and restart Windows, then try again.", s.appName);
        MessageBox(nullptr, text, "Setup", MB_ICONEXCLAMATION);
        reportNotInstalled();
        return 1;
    }

    s.instance = instance;
    s.mainWindow = CreateWindow(title, title, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    ShowWindow(s.mainWindow, showState);
    UpdateWindow(s.mainWindow);

    int exitCode = 0;
    if (runWelcomeDialog(s.mainWindow) != 0) {
        exitCode = stopWith(1);
    } else if (runInstallToDialog(s.mainWindow) != 0) {
        exitCode = stopWith(2);
    } else if (runInstallFilesDialog(s.mainWindow) != 0) {
        exitCode = stopWith(3);
    } else {
        readIconList();
        if (createProgramGroup() != 0) {
            reportGroupFailure();
            exitCode = stopWith(4);
        } else {
            if (std::strcmp(s.readMeName, "NOREADME") != 0) offerReadMe();
            DestroyWindow(s.mainWindow);
        }
    }
    releaseProgramGroup();
    UnregisterClass(title, instance);
    return exitCode;
}

int stopUnreadableScript(const std::string& reason)
{
    SetupState& s = setupState;
    // The script gave no name: the one it gives by default.
    if (s.appName[0] == '\0') wnsprintf(s.appName, sizeof s.appName, "%s", "Setup");
    char text[WSPRINTF_LIMIT];
    wnsprintf(text, sizeof text, "Setup cannot read its SETUP.INI: %s.", reason.c_str());
    std::fprintf(stderr, "SETUP: %s\n", text);
    MessageBox(nullptr, text, "Setup", MB_ICONEXCLAMATION);
    reportNotInstalled();
    return 1;
}

LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        paintBackdrop(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

void paintBackdrop(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    // The added 1 makes up for the division's remainder, so the 63 bands reach the bottom: a
    // height of 480 gives bands of 8 and 504 rows in all. With a step of 4 the blue runs from 0 at
    // the top to 248.
    const int bandHeight = client.bottom / 63 + 1;
    const int step = 255 / 63;
    for (int i = 0; i < 63; ++i) {
        RECT band{0, client.top + i * bandHeight, client.right, client.top + (i + 1) * bandHeight};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, (i * step) % 256));
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
    HFONT font = CreateFont(54, 0, 0, 0, 700, 1, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            PROOF_QUALITY, DEFAULT_PITCH | FF_ROMAN, "Times New Roman");
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 20, 10, setupState.appName, int(std::strlen(setupState.appName)));
    // The old font goes back first, because a font must not be deleted while a device context has
    // it selected.
    SelectObject(dc, previous);
    DeleteObject(font);
}

void centerOnWindow(HWND reference, HWND window)
{
    RECT ref, win;
    // Without both rectangles the window simply stays where it is.
    if (!GetWindowRect(reference, &ref) || !GetWindowRect(window, &win)) return;
    // Sets the middle of one window on the middle of the other: a reference from 0 to 640 and a
    // window 200 wide give 320 - 100 = 220. SWP_NOSIZE makes the two zeros for the size count for
    // nothing.
    const int left = (ref.left + ref.right) / 2 - (win.right - win.left) / 2;
    const int top = (ref.top + ref.bottom) / 2 - (win.bottom - win.top) / 2;
    SetWindowPos(window, HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// The control's own text is the format: it is read, filled with the name and written back. Its
// "%s" is used up by that, so this belongs in WM_INITDIALOG, once for each control. The dialog's
// text may ask for no more than this one string.
void fillInAppName(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    char format[200], text[200];
    SendMessage(control, WM_GETTEXT, sizeof format, LPARAM(format));
    wnsprintf(text, sizeof text, format, setupState.appName);
    SendMessage(control, WM_SETTEXT, 0, LPARAM(text));
}

bool confirmExit(HWND owner)
{
    char text[256], caption[80];
    wnsprintf(text, sizeof text,
              "Setup has not completed the installation of %s.\n Do you wish to exit Setup now?",
              setupState.appName);
    wnsprintf(caption, sizeof caption, "Exit %s Setup", setupState.appName);
    return MessageBox(owner, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void reportNotInstalled()
{
    char text[172];
    wnsprintf(text, sizeof text,
              "%s has not been properly installed.\n You may need to run Setup again in its entirety for "
              "proper operation.",
              setupState.appName);
    MessageBox(nullptr, text, "Setup", MB_ICONINFORMATION);
}

int runWelcomeDialog(HWND owner)
{
    // The result is what EndDialog was given: 0 to go on, 1 when the user confirmed the exit.
    return DialogBox(setupState.instance, "dlg_Welcome", owner, WELCOMEDLGPROC);
}

BOOL CALLBACK WELCOMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        centerOnWindow(setupState.mainWindow, dialog);
        char format[10], caption[74];
        // The caption is a format as well, with room for 9 characters such as "%s Setup".
        GetWindowText(dialog, format, sizeof format);
        wnsprintf(caption, sizeof caption, format, setupState.appName);
        SetWindowText(dialog, caption);
        fillInAppName(dialog, 901);
        fillInAppName(dialog, 902);
        return TRUE;
    }
    case WM_COMMAND:
        // Control 1 goes on to the next stage. Control 2 asks first, and after a No the dialog
        // stays open.
        if (controlId(wParam) == 1)
            EndDialog(dialog, 0);
        else if (controlId(wParam) == 2)
            exitOnConfirm(dialog);
        return FALSE;
    default: return FALSE;
    }
}

int runInstallToDialog(HWND owner)
{
    proposeInstallDir();
    return DialogBox(setupState.instance, "dlg_InstallTo", owner, INSTALLTODLGPROC);
}

BOOL CALLBACK INSTALLTODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        centerOnWindow(setupState.mainWindow, dialog);
        fillInAppName(dialog, 901);
        fillInAppName(dialog, 902);
        // Offers the script's directory as the starting text; acceptInstallDir reads the same
        // control back.
        SendMessage(GetDlgItem(dialog, 101), WM_SETTEXT, 0, LPARAM(setupState.installDir));
        return TRUE;
    case WM_COMMAND:
        if (controlId(wParam) == 1)
            acceptInstallDir(dialog);
        else if (controlId(wParam) == 2)
            exitOnConfirm(dialog);
        return FALSE;
    default: return FALSE;
    }
}

void acceptInstallDir(HWND dialog)
{
    SetupState& s = setupState;
    SendMessage(GetDlgItem(dialog, 101), WM_GETTEXT, sizeof s.installDir, LPARAM(s.installDir));
    // A bare drive typed ("C:") names that drive's current directory, and
    // that is the directory tested below; the files must go there too, not
    // to the root that "C:" + "\NAME" would make of it. The root typed
    // ("C:\") stays the root, though it loses its backslash.
    const bool bareDrive = std::strlen(s.installDir) == 2 && s.installDir[1] == ':';
    size_t length = std::strlen(s.installDir);
    if (length > 0 && s.installDir[length - 1] == '\\') s.installDir[length - 1] = '\0';
    std::string full;
    if (bareDrive && dos::fullPath(s.installDir, full) == 0) {
        if (full.back() == '\\') full.pop_back();
        wnsprintf(s.installDir, sizeof s.installDir, "%s", full.c_str());
    }

    if (dos::mkdir(s.installDir) == 0) {
        EndDialog(dialog, 0);
        return;
    }
    switch (dos::doserrno()) {
    case dos::Error::fileNotFound:
    case dos::Error::pathNotFound:
    case dos::Error::noMoreFiles:
        MessageBox(dialog,
                   "The path you have specified does not exist. Please check the directory listed and enter "
                   "a valid path.",
                   "No such directory", MB_OK);
        return;
    case dos::Error::accessDenied:
    case dos::Error::invalidDrive: {
        // DOS answers "access denied" for a directory that is there already.
        const bool exists = dos::chdir(s.installDir) == 0;
        dos::chdir(s.setupDir);
        if (exists) {
            EndDialog(dialog, 0);
            return;
        }
        MessageBox(
            dialog,
            "You may not create the specified directory. \nIf you are installing to a floppy, make sure that "
            "it is "
            "not write protected. If you are installing to a network, make sure you have full rights in the "
            "specified directory",
            "Access Denied", MB_OK);
        return;
    }
    default: return;
    }
}
