// Window classes, windows and the task's message queue.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLockFile>
#include <QPainter>
#include <QScreen>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "windows/internal.h"
#include "windows/surface.h"
#include "windows/testing.h"

namespace {

// Keeps the process-wide tables of window classes, live handles and queued messages, and ties each
// handle to a Qt widget. RegisterClass must come before CreateWindow, which copies the class's
// procedure and background into a new handle, adopts it and gives it a Surface. Surface turns
// desktop events into queued messages; PeekMessage takes them out and DispatchMessage hands them
// to the window or, for a control, its parent. Drawing lives in the handle's canvas, which
// paintIfNeeded brings up to date and paintEvent copies to the screen. DestroyWindow undoes all
// this, and live() tells whether a handle may still be used.
struct RegisteredClass {
    WNDCLASS wc;
    std::string name;
    std::unique_ptr<QLockFile> lock;
};

// Keyed by classKey(). Map nodes stay where they are, so the name pointer stored inside an entry
// stays good until that entry is erased.
std::map<std::string, RegisteredClass>& classes()
{
    static std::map<std::string, RegisteredClass> c;
    return c;
}

std::set<HWND>& windows()
{
    static std::set<HWND> w;
    return w;
}

winlayer::testing::DestroyHook& destroyHook()
{
    static winlayer::testing::DestroyHook hook;
    return hook;
}

// One queue for all windows, oldest message first. Entries are copies, so a window's death has to
// purge them by handle.
std::deque<MSG>& queue()
{
    static std::deque<MSG> q;
    return q;
}

// Folds case so that "Setup" and "SETUP" share one key. RegisterClass, UnregisterClass and
// CreateWindow must all go through here or they would miss each other's entries.
std::string classKey(const char* name)
{
    return winlayer::toAnsi(winlayer::fromAnsi(name).toUpper());
}

// Class names are held for this user through a lock file each, in the
// runtime directory, so that a second copy of a program sees them taken.
// Empty when there is no private place for the locks: then only this
// process's own classes count.
QString lockPathFor(const std::string& key)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath() + QStringLiteral("/kvw-windows-%1").arg(getuid());
    dir += QStringLiteral("/kvw-windows");
    if (!QDir().mkpath(dir)) return QString();
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(dir);
    // mkpath also succeeds on a directory that already exists, so its owner is checked. An empty
    // path makes RegisterClass go on without a lock file.
    if (info.ownerId() != getuid() || info.isSymLink()) return QString();
    // Hex keeps characters such as '/' out of the file name: key "AB" becomes class-4142.lock.
    QByteArray hex = QByteArray(key.c_str()).toHex();
    return dir + QStringLiteral("/class-") + QString::fromLatin1(hex) + QStringLiteral(".lock");
}

QColor brushColor(HBRUSH brush, QColor fallback)
{
    if (brush && brush->color.isValid()) return brush->color;
    return fallback;
}

}  // namespace

namespace winlayer {

// Looks the pointer up without dereferencing it, so a handle whose window has been deleted can
// still be asked about. Test again after calling a window procedure, which may destroy the window.
HWND live(HWND window)
{
    return window && windows().count(window) ? window : nullptr;
}

// From here live() accepts the handle; DestroyWindow takes it out again and frees it.
HWND adopt(HWND__* window)
{
    windows().insert(window);
    return window;
}

HWND windowOfWidget(const QWidget* w)
{
    for (HWND h : windows())
        if (h->widget == w) return h;
    return nullptr;
}

void post(const MSG& msg)
{
    queue().push_back(msg);
}

void eraseCanvas(HWND window)
{
    window->canvas.fill(window->background);
}

// Window procedures run here, outside the message queue. The early return also ends the cycle with
// paintEvent: update() causes another paint event, which finds needsPaint false and asks for no
// further one.
void paintIfNeeded(HWND window)
{
    if (!live(window) || !window->needsPaint) return;
    if (window->dlgProc) {
        window->needsPaint = false;
        // A dialog starts each painting from its plain background; for other windows the canvas is
        // left to the window procedure.
        eraseCanvas(window);
        window->dlgProc(window, WM_PAINT, 0, 0);
    } else if (window->wndProc) {
        window->wndProc(window, WM_PAINT, 0, 0);
        window->needsPaint = false;  // a procedure that paints nothing still counts as painted
    }
    if (live(window) && window->widget) window->widget->update();
}

Surface::Surface(HWND window, QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags), window_(window)
{
    // paintEvent covers the widget with the canvas, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Surface::paintEvent(QPaintEvent*)
{
    if (!live(window_)) return;
    // Pending painting goes first, so that the copy below shows its result.
    paintIfNeeded(window_);
    if (!live(window_)) return;
    QPainter p(this);
    p.drawImage(0, 0, window_->canvas);
}

void Surface::resizeEvent(QResizeEvent*)
{
    if (!live(window_)) return;
    // At least one pixel each way, since an image of zero size could not be painted on.
    QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.fill(window_->background);
    // Keeps the old drawing at the top left; new area shows the background and anything beyond a
    // smaller size is cut off. The temporary painter ends with this statement, before the image is
    // assigned.
    QPainter(&grown).drawImage(0, 0, window_->canvas);
    window_->canvas = grown;
    // Without a redraw style an ordinary window is not asked to paint again, and the copied
    // drawing stands.
    if (window_->redrawOnResize || window_->dlgProc) window_->needsPaint = true;
}

void Surface::closeEvent(QCloseEvent* event)
{
    // Close on the system menu is a message for the window, not the desktop's business.
    event->ignore();
    if (live(window_)) post({window_, WM_CLOSE, 0, 0});
}

// Only Enter, on either part of the keyboard, and Esc become messages. Returning true keeps them
// from the watched widget; other keys go on to Qt, so typing into controls still works.
bool Surface::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !live(window_)) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    WPARAM vk = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) vk = VK_RETURN;
    if (key->key() == Qt::Key_Escape) vk = VK_ESCAPE;
    if (vk == 0) return QWidget::eventFilter(watched, event);
    HWND target = windowOfWidget(qobject_cast<QWidget*>(watched));
    post({target ? target : window_, WM_KEYDOWN, vk, 0});
    return true;
}

// A COLORREF has red in its lowest byte: 0x0000FF gives QColor(255, 0, 0).
QColor toQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace winlayer

using namespace winlayer;

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || !*wc->lpszClassName) return 0;
    const std::string key = classKey(wc->lpszClassName);
    if (classes().count(key)) return 0;
    std::unique_ptr<QLockFile> lock;
    if (const QString path = lockPathFor(key); !path.isEmpty()) {
        // The lock is taken before the table changes, so a refusal leaves no half-registered
        // class.
        lock = std::make_unique<QLockFile>(path);
        lock->setStaleLockTime(0);  // only a lock whose owner has died is stale
        if (!lock->tryLock(0)) return 0;
    }
    RegisteredClass& c = classes()[key];
    c.wc = *wc;
    c.name = wc->lpszClassName;
    // Points at the entry's own copy, so the caller may free or reuse its name buffer.
    c.wc.lpszClassName = c.name.c_str();
    c.lock = std::move(lock);
    return ATOM(classes().size());
}

// Erasing the entry also destroys its QLockFile, which releases the name for other processes.
// Windows already made keep their own copies of the procedure and name.
BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    if (!className) return FALSE;
    return classes().erase(classKey(className)) ? TRUE : FALSE;
}

// Every call gives the same static object, which must not be deleted.
HCURSOR LoadCursor(HINSTANCE, LPCSTR)
{
    static HCURSOR__ arrow;
    return &arrow;
}

int GetSystemMetrics(int index)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    if (index == SM_CXSCREEN) return screen->geometry().width();
    if (index == SM_CYSCREEN) return screen->geometry().height();
    return 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU, HINSTANCE, void*)
{
    if (!className) return nullptr;
    auto found = classes().find(classKey(className));
    if (found == classes().end()) return nullptr;
    const WNDCLASS& wc = found->second.wc;
    auto* w = new HWND__;
    w->kind = Kind::Window;
    w->wndProc = wc.lpfnWndProc;
    w->className = found->second.name;
    // A dead parent counts as none.
    w->parent = live(parent);
    w->background = brushColor(wc.hbrBackground, QColor(Qt::white));
    w->redrawOnResize = (wc.style & (CS_HREDRAW | CS_VREDRAW)) != 0;
    adopt(w);
    Qt::WindowFlags flags = Qt::Window;
    // WS_POPUP alone gives a frameless window; together with WS_CAPTION it keeps its frame.
    if (style & WS_POPUP && !(style & WS_CAPTION)) flags |= Qt::FramelessWindowHint;
    auto* surface = new Surface(w, w->parent ? w->parent->widget.data() : nullptr, flags);
    w->widget = surface;
    surface->setWindowTitle(fromAnsi(title));
    if (wc.hIcon) surface->setWindowIcon(QIcon(QPixmap::fromImage(wc.hIcon->picture)));
    surface->setGeometry(x, y, width > 0 ? width : 1, height > 0 ? height : 1);
    // The canvas must exist before show(), because the resize and paint events that follow read
    // it.
    w->canvas = QImage(surface->size(), QImage::Format_RGB32);
    w->canvas.fill(w->background);
    if (style & WS_VISIBLE) surface->show();
    return w;
}

BOOL ShowWindow(HWND window, int showState)
{
    if (!live(window) || !window->widget) return FALSE;
    const bool wasVisible = window->widget->isVisible();
    switch (showState) {
    case SW_HIDE: window->widget->hide(); break;
    case SW_SHOWMAXIMIZED: window->widget->showMaximized(); break;
    case SW_SHOWMINIMIZED: window->widget->showMinimized(); break;
    default: window->widget->show(); break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    if (!live(window)) return FALSE;
    paintIfNeeded(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return live(window) ? TRUE : FALSE;
}

// The order matters: owned windows, then WM_DESTROY while the handle is still live, then the
// queue, and last the memory. After return the handle and its controls' handles are dead.
BOOL DestroyWindow(HWND window)
{
    if (!live(window)) return FALSE;
    if (destroyHook()) destroyHook()(window);
    // Owned windows go first, as on Windows.
    std::vector<HWND> owned;
    // Collected first, because the recursive calls erase from the set being walked. Controls are
    // left out here; they are freed through the window's own list.
    for (HWND h : windows())
        if (h->parent == window && (h->kind == Kind::Window || h->kind == Kind::Dialog)) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    if (window->wndProc)
        window->wndProc(window, WM_DESTROY, 0, 0);
    else if (window->dlgProc)
        window->dlgProc(window, WM_DESTROY, 0, 0);
    // Messages still queued for the window or its controls go with them, so
    // none reaches a window made later at the same address.
    const auto goes = [window](HWND h) {
        return h == window ||
               std::find(window->controls.begin(), window->controls.end(), h) != window->controls.end();
    };
    // Runs after WM_DESTROY, so messages posted by that handler go too. WM_QUIT has a null handle
    // and stays, which lets a handler call PostQuitMessage.
    for (auto it = queue().begin(); it != queue().end();) it = goes(it->hwnd) ? queue().erase(it) : it + 1;
    for (HWND control : window->controls) {
        windows().erase(control);
        delete control;
    }
    windows().erase(window);
    delete window->widget.data();
    delete window;
    return TRUE;
}

// A procedure that passes WM_CLOSE on here loses its window, so it must not use the handle
// afterwards.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM, LPARAM)
{
    if (!live(window)) return 0;
    switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    default: return 0;
    }
}

namespace winlayer::testing {
// An empty hook turns the call off, as DestroyWindow tests it first.
void setDestroyHook(DestroyHook hook)
{
    destroyHook() = std::move(hook);
}
}  // namespace winlayer::testing

// Waits behind messages already queued. It belongs to no window, so PeekMessage finds it only when
// called with a null window.
void PostQuitMessage(int exitCode)
{
    post({nullptr, WM_QUIT, WPARAM(exitCode), 0});
}

BOOL SetWindowText(HWND window, LPCSTR text)
{
    return SendMessage(window, WM_SETTEXT, 0, LPARAM(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND window, LPSTR out, int capacity)
{
    return int(SendMessage(window, WM_GETTEXT, WPARAM(capacity), LPARAM(out)));
}

namespace {
RECT toRect(const QRect& r)
{
    // RECT's right and bottom are exclusive, while QRect::right() is the last pixel inside: left
    // 10 and width 100 must give 110, not 109.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
}  // namespace

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!live(window) || !window->widget || !rect) return FALSE;
    QWidget* w = window->widget;
    // A top-level window's rectangle includes its frame. A child's geometry is relative to its
    // parent, so it is mapped to the screen instead.
    if (w->isWindow())
        *rect = toRect(w->frameGeometry());
    else
        *rect = toRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!live(window) || !window->widget || !rect) return FALSE;
    *rect = {0, 0, window->widget->width(), window->widget->height()};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (!live(window) || !window->widget || !point) return FALSE;
    QPoint p = window->widget->mapFromGlobal(QPoint(point->x, point->y));
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}

// Gives nullptr when the focus is on a widget that no live handle stands for.
HWND GetFocus()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? windowOfWidget(focus) : nullptr;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags)
{
    if (!live(window) || !window->widget) return FALSE;
    QWidget* w = window->widget;
    if (!(flags & SWP_NOMOVE)) w->move(x, y);
    if (!(flags & SWP_NOSIZE)) w->resize(cx, cy);
    // The handle to insert after is ignored: without SWP_NOZORDER the window goes to the top.
    if (!(flags & SWP_NOZORDER)) w->raise();
    return TRUE;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is allowed and makes a message for the task; a dead one is refused.
    if (window && !live(window)) return FALSE;
    post({window, message, wParam, lParam});
    return TRUE;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags)
{
    if (!msg) return FALSE;
    // Qt's handlers may post messages or destroy windows, so this comes before any iterator into
    // the queue is taken.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (auto it = queue().begin(); it != queue().end(); ++it) {
        const bool forWindow =
            !window || it->hwnd == window || (live(it->hwnd) && it->hwnd->parent == window);
        // Zero for both limits means no filter. Messages that do not match keep their place in the
        // queue.
        const bool inRange = (first == 0 && last == 0) || (it->message >= first && it->message <= last);
        if (!forWindow || !inRange) continue;
        *msg = *it;
        // Without PM_REMOVE the message stays, and the same call would find it again.
        if (flags & PM_REMOVE) queue().erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    // A window can die after its message was taken from the queue; such messages, and those
    // without a window, are dropped.
    if (!msg || !live(msg->hwnd)) return 0;
    HWND target = msg->hwnd;
    // A control's keys and commands belong to its dialog.
    if (target->dlgProc == nullptr && target->wndProc == nullptr && live(target->parent))
        target = target->parent;
    return SendMessage(target, msg->message, msg->wParam, msg->lParam);
}
