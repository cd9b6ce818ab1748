// Hooks for tests: they answer dialogs and message boxes as a user would,
// without anybody at the screen.
#pragma once

#include <functional>
#include <string>

#include "windows/winapi.h"

#include <QImage>

#include <memory>

class QMessageBox;
class QWidget;

namespace winlayer::testing {

// Called instead of showing a message box; the answer is the button chosen
// (IDOK, IDCANCEL, IDYES, IDNO).
using MessageBoxHook =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;
void setMessageBoxHook(MessageBoxHook hook);

// Called each time a modal dialog waits for input, with the dialog and its
// template's name: the hook acts as the user would (posts a command, types a
// text, sends a key to a control). When it returns false, having nothing left
// to do, the dialog ends with -1 so that a test cannot hang.
using DialogHook = std::function<bool(HWND dialog, const std::string& templateName)>;
void setDialogHook(DialogHook hook);

// Called once a modeless dialog has been made (after WM_INITDIALOG).
using ModelessHook = std::function<void(HWND dialog, const std::string& templateName)>;
void setModelessHook(ModelessHook hook);

// Called when a window is about to be destroyed, while it still shows what it drew.
using DestroyHook = std::function<void(HWND window)>;
void setDestroyHook(DestroyHook hook);

// The box MessageBox would show for these arguments, not yet shown, for pictures.
std::unique_ptr<QMessageBox> messageBoxWidget(HWND owner, const std::string& text, const std::string& caption,
                                              UINT type);

// All hooks off.
void clearHooks();

// The Qt widget behind a window or control, for clicking and grabbing.
QWidget* widgetOf(HWND window);

// What a window has drawn so far.
QImage canvasOf(HWND window);

}  // namespace winlayer::testing
