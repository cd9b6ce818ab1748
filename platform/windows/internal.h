// What the layer keeps behind its handles. Only the layer's own sources and
// its tests see this.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "windows/winapi.h"

namespace rc {
struct DialogTemplate;
}

namespace winlayer {

enum class Kind { Window, Dialog, PushButton, Static, Edit, Icon, GroupBox };

}  // namespace winlayer

struct HWND__ {
    winlayer::Kind kind = winlayer::Kind::Window;
    QPointer<QWidget> widget;
    HWND parent = nullptr;  // the owner of a top-level window, the dialog of a control
    WNDPROC wndProc = nullptr;
    DLGPROC dlgProc = nullptr;
    int id = 0;  // control id
    std::string className;
    std::string templateName;
    std::string text;  // as the program set it; a label shows it without its prefix marks
    bool noPrefix = false;
    // Top-level windows draw onto this; the widget shows it under its controls.
    QImage canvas;
    QColor background;
    bool needsPaint = true;
    bool redrawOnResize = false;
    // Dialogs.
    bool modal = false;
    bool ended = false;
    int result = 0;
    int defaultId = IDOK;
    std::vector<HWND> controls;
};

struct HGDIOBJ__ {
    enum class Type { Brush, Pen, Font } type = Type::Brush;
    bool stock = false;
    QColor color;  // brush and pen; an invalid colour is the null brush
    QFont font;
};
struct HBRUSH__ : HGDIOBJ__ {};
struct HPEN__ : HGDIOBJ__ {};
struct HFONT__ : HGDIOBJ__ {};

struct HDC__ {
    HWND window = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backColor = RGB(255, 255, 255);
    int backMode = OPAQUE;
};

struct HICON__ {
    QImage picture;
};
struct HCURSOR__ {};

namespace winlayer {

// The live window behind a handle, or nullptr for a handle that is not (or no longer) one.
HWND live(HWND window);
// The window whose widget is w (a control or a top-level), or nullptr.
HWND windowOfWidget(const QWidget* w);
// Adds a message at the end of the task's queue.
void post(const MSG& msg);
// Creates a dialog's top-level surface and its controls from a template.
HWND buildDialog(const rc::DialogTemplate& t, HWND owner, DLGPROC proc, const std::string& name);
// Registers a window made elsewhere in the layer.
HWND adopt(HWND__* window);
// Calls the window's procedure with WM_PAINT when it waits to be painted.
void paintIfNeeded(HWND window);
// Fills the canvas with the window's background (the default erase).
void eraseCanvas(HWND window);
// The font dialogs are shown in, from a template's face and size.
QFont dialogFont(const QString& face, int points);
QColor toQColor(COLORREF c);
// Text in the Windows ANSI set and back.
QString fromAnsi(const char* text, int length = -1);
std::string toAnsi(const QString& text);

}  // namespace winlayer
