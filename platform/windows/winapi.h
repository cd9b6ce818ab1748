// The least of the Windows 3.1 KERNEL, USER and GDI interfaces that the
// installer is written against, on Qt widgets and the DOS file services.
//
// Model: every window is a Qt widget; what a program draws goes onto the
// window's own canvas (so GetDC drawing outside WM_PAINT stays on screen), and
// the widget shows the canvas with the child controls on top. User input
// (button clicks, Enter and Esc, Close on the system menu) becomes messages
// in one queue of the task; PeekMessage takes them one at a time.
#pragma once

#include <cstdint>

#include "windows/profile.h"
#include "windows/wsprintf.h"
#include "wintypes/wintypes.h"

// --- messages ---
using ATOM = WORD;
using COLORREF = DWORD;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
#define CALLBACK

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;

inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr WORD LOWORD(DWORD v)
{
    return WORD(v & 0xFFFF);
}
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high)
{
    return WPARAM(DWORD(low) | (DWORD(high) << 16));
}

struct POINT {
    LONG x = 0, y = 0;
};
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

// --- window classes and windows ---
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};

inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// Windows ignore the class's name case, as Windows does. A class name is held
// for this user while the program runs: a second running copy that registers
// the same name is refused (result 0).
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);

inline LPCSTR const IDC_ARROW = "#32512";
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Icons come from the program's resources (see setResourceScript).
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
int GetSystemMetrics(int index);

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL ShowWindow(HWND window, int showState);
// Paints the window at once if anything of it is waiting to be painted.
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

BOOL SetWindowText(HWND window, LPCSTR text);
int GetWindowText(HWND window, LPSTR out, int capacity);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ScreenToClient(HWND window, POINT* point);
HWND GetFocus();

inline constexpr HWND HWND_TOP = nullptr;
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags);

// --- messages ---
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
// Looks at the task's queue (any window when window is null) after letting
// the desktop deliver what it has; takes at most one message.
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// --- dialogs ---
// Dialog templates are found by name in the resource script given here.
bool setResourceScript(const char* path);

// Modal: returns the value given to EndDialog, or -1 when the dialog could not be made.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int controlId);
// Enter, Esc and the dialog keys of a modal dialog; TRUE when msg was the dialog's.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// --- message boxes ---
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// --- GDI ---
inline constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(COLORREF c)
{
    return int(c & 0xFF);
}
inline constexpr int GetGValue(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}
inline constexpr int GetBValue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int SYSTEM_FONT = 13;
HGDIOBJ GetStockObject(int which);

// Brushes, pens and fonts are GDI objects; these let a program pass them as such.
inline HGDIOBJ gdiObject(HBRUSH b)
{
    return reinterpret_cast<HGDIOBJ>(b);
}
inline HGDIOBJ gdiObject(HFONT f)
{
    return reinterpret_cast<HGDIOBJ>(f);
}
inline HGDIOBJ gdiObject(HGDIOBJ o)
{
    return o;
}
inline HBRUSH GetStockBrush(int which)
{
    return reinterpret_cast<HBRUSH>(GetStockObject(which));
}

HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
BOOL EndPaint(HWND window, const PAINTSTRUCT* ps);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object);
inline BOOL DeleteObject(HBRUSH brush)
{
    return DeleteObject(gdiObject(brush));
}
inline BOOL DeleteObject(HFONT font)
{
    return DeleteObject(gdiObject(font));
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
inline HGDIOBJ SelectObject(HDC dc, HFONT font)
{
    return SelectObject(dc, gdiObject(font));
}
inline HGDIOBJ SelectObject(HDC dc, HBRUSH brush)
{
    return SelectObject(dc, gdiObject(brush));
}
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Outline in the selected pen (one pixel), inside in the selected brush; right and bottom exclusive.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
// height > 0: cell height in pixels; < 0: character height; 0: a default size.
// A face the desktop lacks falls back to a metric-compatible one, then to the
// family's generic face.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR face);

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
// Text with its top-left corner at (x, y).
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                const int* dx);

// --- system directories ---
// The layer's own Windows directory and its SYSTEM directory below it, under
// the user's data directory ($XDG_DATA_HOME/korvex/WINDOWS), as DOS paths.
// Returns the length; when it does not fit, the size needed (NUL included)
// and nothing is stored; 0 when the directory cannot be made or reached.
UINT GetWindowsDirectory(LPSTR out, UINT capacity);
UINT GetSystemDirectory(LPSTR out, UINT capacity);
