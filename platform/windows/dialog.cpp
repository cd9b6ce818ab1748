// Dialogs from the resource script's templates: modal and modeless, with the
// dialog keys of a modal dialog and the default handling of a dialog procedure.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <memory>

#include "rc/dialog_frame.h"
#include "rc/dialog_units.h"
#include "rc/resource_script.h"
#include "windows/internal.h"
#include "windows/surface.h"
#include "windows/testing.h"

namespace {

// Holds the script that templates and icons are looked up in. It is null until setResourceScript
// first succeeds, so openDialog and LoadIcon test it before use.
std::unique_ptr<rc::ResourceSet>& resources()
{
    static std::unique_ptr<rc::ResourceSet> set;
    return set;
}

winlayer::testing::DialogHook& dialogHook()
{
    static winlayer::testing::DialogHook hook;
    return hook;
}

winlayer::testing::ModelessHook& modelessHook()
{
    static winlayer::testing::ModelessHook hook;
    return hook;
}

// A static control shows '&' as the mark of the next letter, "&&" as one '&'.
QString withoutPrefixMarks(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // Steps over the mark and lets the character after it through unexamined, which is how
        // "&&" leaves one '&': "&Save && E&xit" becomes "Save & Exit". A '&' at the very end has
        // nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// Carries the stored text to the widget. The casts rely on kind agreeing with the widget class
// that makeControl created. Buttons and group boxes get their '&' marks unchanged because Qt reads
// them the same way, while labels have them removed first. An icon's text names its picture and is
// not shown.
void showText(HWND control)
{
    QWidget* w = control->widget;
    if (!w) return;
    const QString text = winlayer::fromAnsi(control->text.c_str());
    switch (control->kind) {
    case winlayer::Kind::PushButton: static_cast<QPushButton*>(w)->setText(text); break;
    case winlayer::Kind::Static:
        static_cast<QLabel*>(w)->setText(control->noPrefix ? text : withoutPrefixMarks(text));
        break;
    case winlayer::Kind::GroupBox: static_cast<QGroupBox*>(w)->setTitle(text); break;
    case winlayer::Kind::Edit: static_cast<QLineEdit*>(w)->setText(text); break;
    case winlayer::Kind::Window:
    case winlayer::Kind::Dialog: w->setWindowTitle(rc::windowTitleFor(text)); break;
    case winlayer::Kind::Icon: break;
    }
}

// What the user types into an edit field lives in its widget and is not copied back to the
// window's text, so the field itself is asked.
std::string currentText(HWND window)
{
    if (window->kind == winlayer::Kind::Edit && window->widget)
        return winlayer::toAnsi(static_cast<QLineEdit*>(window->widget.data())->text());
    return window->text;
}

// Without "autohscroll" an edit field takes no more than it can show.
void limitToWidth(QLineEdit* edit)
{
    // Qt emits textEdited for the user's changes but not for setText, so the correction below does
    // not call this again, and text set by the program is not cut.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int room = edit->contentsRect().width() - 6;
        QString kept = text;
        while (!kept.isEmpty() && edit->fontMetrics().horizontalAdvance(kept) > room) kept.chop(1);
        if (kept != text) edit->setText(kept);
    });
}

// Needs the dialog's surface to exist already, since it becomes the parent widget. The class name
// and style words choose the kind; a class that is not recognised ends up as a static label.
HWND makeControl(const rc::ControlTemplate& c, HWND dialog, const QFont& font, rc::BaseUnits base)
{
    auto* control = new HWND__;
    control->parent = dialog;
    control->id = c.id;
    control->text = winlayer::toAnsi(c.text);
    control->noPrefix = c.style.has(u"noprefix");
    QWidget* parent = dialog->widget;
    QWidget* w = nullptr;
    if (c.className == u"button" && c.style.has(u"groupbox")) {
        control->kind = winlayer::Kind::GroupBox;
        w = new QGroupBox(parent);
    } else if (c.className == u"button") {
        control->kind = winlayer::Kind::PushButton;
        auto* button = new QPushButton(parent);
        button->setAutoDefault(false);
        if (c.style.has(u"defpushbutton")) {
            button->setDefault(true);
            dialog->defaultId = c.id;
        }
        // The click is posted, not sent, so the dialog procedure runs from the message loop and
        // not inside Qt's signal. The control's handle travels in lParam, whereas a command made
        // from a key in IsDialogMessage carries 0 there.
        QObject::connect(button, &QPushButton::clicked, button, [dialog, control] {
            if (winlayer::live(dialog))
                winlayer::post({dialog, WM_COMMAND, MAKEWPARAM(WORD(control->id), 0), LPARAM(control)});
        });
        w = button;
    } else if (c.className == u"edit") {
        control->kind = winlayer::Kind::Edit;
        auto* edit = new QLineEdit(parent);
        edit->setFrame(c.style.has(u"border"));
        if (!c.style.has(u"autohscroll")) limitToWidth(edit);
        w = edit;
    } else if (c.className == u"static" && c.style.has(u"icon")) {
        control->kind = winlayer::Kind::Icon;
        auto* label = new QLabel(parent);
        // The control's text is the resource name of the picture. When it cannot be loaded the
        // label stays empty and the dialog is still built.
        if (HICON icon = LoadIcon(nullptr, control->text.c_str()))
            label->setPixmap(QPixmap::fromImage(icon->picture));
        w = label;
    } else {
        control->kind = winlayer::Kind::Static;
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        Qt::Alignment align = Qt::AlignLeft;
        // With both styles present "right" wins, as it is tested last.
        if (c.style.has(u"center")) align = Qt::AlignHCenter;
        if (c.style.has(u"right")) align = Qt::AlignRight;
        label->setAlignment(align | Qt::AlignTop);
        w = label;
    }
    control->widget = w;
    w->setFont(font);
    QRect box = rc::toPixels(c.box, base);
    if (control->kind == winlayer::Kind::Icon) box.setSize(QSize(32, 32));  // icons keep their own size
    w->setGeometry(box);
    // The dialog is not on screen yet, so a control made visible here appears together with it.
    w->setVisible(!c.style.has(u"hidden"));
    w->setEnabled(!c.style.has(u"disabled"));
    // Lets the dialog's surface see the control's events before the control does. The cast holds
    // because buildDialog gives the dialog a Surface as its widget.
    w->installEventFilter(static_cast<winlayer::Surface*>(parent));
    winlayer::adopt(control);
    // Keeps the order of the template, on which the searches in firstFocusable and GetDlgItem
    // depend: the first match wins.
    dialog->controls.push_back(control);
    showText(control);
    return control;
}

// Prefers the default button, then the first visible button or edit field in template order.
// defaultId starts as IDOK, so a push button with that id is found even if no control has the
// "defpushbutton" style.
HWND firstFocusable(HWND dialog)
{
    for (HWND c : dialog->controls)
        if (c->id == dialog->defaultId && c->kind == winlayer::Kind::PushButton) return c;
    // isVisibleTo asks whether the control would show once the dialog does. Plain isVisible would
    // be false for controls of a dialog that is still hidden.
    for (HWND c : dialog->controls)
        if (c->widget && c->widget->isVisibleTo(dialog->widget) &&
            (c->kind == winlayer::Kind::PushButton || c->kind == winlayer::Kind::Edit))
            return c;
    return nullptr;
}

// Builds the dialog and runs WM_INITDIALOG; nullptr when there is no such template.
HWND openDialog(LPCSTR templateName, HWND owner, DLGPROC proc, bool modal)
{
    if (!templateName || !proc || !resources()) return nullptr;
    const rc::DialogTemplate* t = resources()->dialog(rc::ResourceId(templateName));
    if (!t) return nullptr;
    HWND dialog = winlayer::buildDialog(*t, winlayer::live(owner), proc, templateName);
    dialog->modal = modal;
    if (modal) dialog->widget->setWindowModality(Qt::ApplicationModal);
    // The procedure runs before the dialog is shown and may destroy it, hence the new check of the
    // handle. A nonzero answer asks for the focus to be set here; zero leaves it where the
    // procedure put it.
    if (proc(dialog, WM_INITDIALOG, 0, 0) && winlayer::live(dialog))
        if (HWND focus = firstFocusable(dialog)) focus->widget->setFocus();
    return winlayer::live(dialog);
}

// SendMessage calls this when a dialog procedure returned 0. The command sent here passes through
// SendMessage again, but it is no longer WM_CLOSE, so the recursion stops there.
void defaultDialogHandling(HWND dialog, UINT message)
{
    // Close on the system menu is the Cancel command, as for any dialog.
    if (message == WM_CLOSE) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
}

// Takes the next message of the task, letting the desktop deliver input while
// the queue is empty. With a test hook installed, the hook is the user.
bool nextMessage(HWND dialog, MSG* msg)
{
    // The queue is emptied before the hook or the desktop is asked for more, so messages posted by
    // one call of the hook are handled before its next call. False comes back only when the hook
    // gives up.
    for (;;) {
        if (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) return true;
        if (dialogHook()) {
            if (!dialogHook()(dialog, dialog->templateName)) return false;
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace

namespace winlayer {

// The size is multiplied by 5/4, and the added 2 rounds to the nearest whole point: 8 gives 42 / 4
// = 10, and 10 gives 52 / 4 = 13. A template without a size gets 10.
QFont dialogFont(const QString& face, int points)
{
    // Laid out at the 120-dpi scale of the period's large-font displays: the
    // progress bar's fixed 300 pixels needs a dialog of that width.
    return rc::templateFont(face, points > 0 ? (points * 5 + 2) / 4 : 10);
}

// The font comes first because the base units are measured from it, and both the dialog's box and
// its controls are converted with those units. The surface must be in place before makeControl
// runs. Nothing is shown here and no message is sent; openDialog and its callers do that.
HWND buildDialog(const rc::DialogTemplate& t, HWND owner, DLGPROC proc, const std::string& name)
{
    auto* dialog = new HWND__;
    dialog->kind = Kind::Dialog;
    dialog->dlgProc = proc;
    dialog->parent = owner;
    dialog->templateName = name;
    dialog->text = toAnsi(t.caption);
    adopt(dialog);
    const QFont font = dialogFont(t.fontFace, t.fontPoints);
    const rc::BaseUnits base = rc::baseUnitsOf(font);
    auto* surface =
        new Surface(dialog, owner ? owner->widget.data() : nullptr, rc::dialogWindowFlags(t.style, true));
    dialog->widget = surface;
    surface->setFont(font);
    dialog->background = QApplication::palette().color(QPalette::Window);
    const QRect box = rc::toPixels(t.box, base);
    surface->setFixedSize(box.size());
    QPoint at = box.topLeft();
    // The template's position counts from the owner's client corner: a box at (20, 10) with the
    // owner's corner at (300, 200) on the screen opens at (320, 210). Without an owner it is a
    // screen position.
    if (owner && owner->widget) at += owner->widget->mapToGlobal(QPoint(0, 0));
    surface->move(at);
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    dialog->canvas = QImage(box.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    dialog->canvas.fill(dialog->background);
    surface->installEventFilter(surface);
    showText(dialog);
    for (const rc::ControlTemplate& c : t.controls) makeControl(c, dialog, font, base);
    return dialog;
}

}  // namespace winlayer

// Loads into a fresh set and swaps it in only on success, so a script that fails to load leaves
// the previous one in use.
bool setResourceScript(const char* path)
{
    auto set = std::make_unique<rc::ResourceSet>();
    QString error;
    if (!rc::loadScript(QString::fromUtf8(path), *set, &error)) return false;
    resources() = std::move(set);
    return true;
}

HICON LoadIcon(HINSTANCE, LPCSTR name)
{
    if (!name || !resources()) return nullptr;
    const rc::BitmapRef* ref = resources()->bitmap(rc::ResourceId(name));
    if (!ref) return nullptr;
    // Keyed by file path, so two resource names for one file share an icon. The map owns the icons
    // for the rest of the run, which keeps handed-out handles valid even after another script is
    // loaded. A picture that fails to load leaves an empty entry, and the next call tries again.
    static std::map<QString, std::unique_ptr<HICON__>> loaded;
    auto& icon = loaded[ref->path];
    if (!icon) {
        QImage picture(ref->path);
        if (picture.isNull()) return nullptr;
        icon = std::make_unique<HICON__>();
        icon->picture = picture;
    }
    return icon.get();
}

// Returns what EndDialog was given, or -1 when the dialog cannot be opened, is destroyed while
// running, or the test hook gives up.
int DialogBox(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc)
{
    HWND dialog = openDialog(templateName, owner, proc, true);
    if (!dialog) return -1;
    // The procedure may already have called EndDialog during WM_INITDIALOG. Then the dialog is not
    // shown, the loop is skipped and the result is returned at once.
    if (!dialog->ended) dialog->widget->show();
    MSG msg;
    while (winlayer::live(dialog) && !dialog->ended) {
        if (!nextMessage(dialog, &msg)) {
            dialog->result = -1;
            break;
        }
        if (msg.message == WM_QUIT) continue;  // the task ends after the dialog, not inside it
        // Messages for the dialog and its controls are consumed by IsDialogMessage; those for
        // other windows of the task still have to be dispatched here.
        if (!IsDialogMessage(dialog, &msg)) DispatchMessage(&msg);
    }
    if (!winlayer::live(dialog)) return -1;
    // Read before DestroyWindow, since the handle is not to be used after it.
    const int result = dialog->result;
    DestroyWindow(dialog);
    return result;
}

HWND CreateDialog(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc)
{
    HWND dialog = openDialog(templateName, owner, proc, false);
    if (!dialog) return nullptr;
    // Shown after WM_INITDIALOG has run, and only if the template has the "visible" style;
    // otherwise showing it is left to the program.
    if (resources()->dialog(rc::ResourceId(templateName))->style.has(u"visible")) dialog->widget->show();
    if (modelessHook()) modelessHook()(dialog, dialog->templateName);
    return dialog;
}

BOOL EndDialog(HWND dialog, int result)
{
    if (!winlayer::live(dialog) || dialog->kind != winlayer::Kind::Dialog) return FALSE;
    // Only marks and hides the dialog. The loop in DialogBox notices the flag and destroys the
    // window, so a procedure can go on using its handle after this call returns.
    dialog->ended = true;
    dialog->result = result;
    if (dialog->widget) dialog->widget->hide();
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int controlId)
{
    if (!winlayer::live(dialog)) return nullptr;
    for (HWND c : dialog->controls)
        if (c->id == controlId) return c;
    return nullptr;
}

// TRUE tells the caller that the message has been dealt with, dispatching included, so it must not
// be dispatched a second time. FALSE leaves the message untouched.
BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!winlayer::live(dialog) || !msg || !winlayer::live(msg->hwnd)) return FALSE;
    if (msg->hwnd != dialog && msg->hwnd->parent != dialog) return FALSE;
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        int id = IDCANCEL;
        // Enter presses the button it was typed on, and elsewhere the default one: in an edit
        // field of a dialog with no "defpushbutton" it sends IDOK. Escape keeps IDCANCEL.
        if (msg->wParam == VK_RETURN)
            id = msg->hwnd->kind == winlayer::Kind::PushButton ? msg->hwnd->id : dialog->defaultId;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
        return TRUE;
    }
    DispatchMessage(msg);
    return TRUE;
}

// The two text messages are answered here and do not reach the window's own procedure. Others go
// to the dialog procedure if there is one, else to the window procedure.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!winlayer::live(window)) return 0;
    if (message == WM_SETTEXT) {
        window->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        showText(window);
        return TRUE;
    }
    if (message == WM_GETTEXT) {
        char* out = reinterpret_cast<char*>(lParam);
        const int capacity = int(wParam);
        if (!out || capacity <= 0) return 0;
        const std::string text = currentText(window);
        // The capacity includes the closing NUL: with room for 5, "Cancel" is cut to "Canc" and 4
        // is returned.
        const int n = int(text.size()) < capacity - 1 ? int(text.size()) : capacity - 1;
        std::memcpy(out, text.data(), size_t(n));
        out[n] = '\0';
        return n;
    }
    if (window->dlgProc) {
        BOOL handled = window->dlgProc(window, message, wParam, lParam);
        // The procedure may have destroyed its window while handling the message, so the handle is
        // checked before the default handling touches it.
        if (!handled && winlayer::live(window)) defaultDialogHandling(window, message);
        return handled;
    }
    if (window->wndProc) return window->wndProc(window, message, wParam, lParam);
    return 0;
}

namespace winlayer::testing {

void setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}
void setModelessHook(ModelessHook hook)
{
    modelessHook() = std::move(hook);
}

QWidget* widgetOf(HWND window)
{
    return live(window) ? window->widget.data() : nullptr;
}
QImage canvasOf(HWND window)
{
    return live(window) ? window->canvas : QImage();
}

}  // namespace winlayer::testing
