// Message boxes: a Qt message box with the buttons and icon the flags ask for.
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <vector>

#include "rc/dialog_frame.h"
#include "windows/internal.h"
#include "windows/testing.h"

namespace {

// While this holds a hook, MessageBox asks it for the answer and opens no box; it is empty at the
// start.
winlayer::testing::MessageBoxHook& messageBoxHook()
{
    static winlayer::testing::MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon iconFor(UINT type)
{
    // The icon sits in bits 4 to 7 and the button set in bits 0 to 3, so the two can be combined
    // in one value and are masked out separately.
    switch (type & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct Choice {
    const char* label;
    int id;
    QMessageBox::ButtonRole role;
};

// Gives the buttons in the order they are added. MessageBox calls this again after the box closes
// and pairs the entries with the buttons by index, so the same type must give the same list. It
// must not be empty, as buildBox makes the first button the default.
std::vector<Choice> choicesFor(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{"OK", IDOK, QMessageBox::AcceptRole}, {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
    case MB_YESNO: return {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole}};
    case MB_YESNOCANCEL:
        return {{"&Yes", IDYES, QMessageBox::YesRole},
                {"&No", IDNO, QMessageBox::NoRole},
                {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
    default: return {{"OK", IDOK, QMessageBox::AcceptRole}};
    }
}

// The box with its buttons in order, the first one the default.
std::unique_ptr<QMessageBox> buildBox(HWND owner, const std::string& text, const std::string& caption,
                                      UINT type, std::vector<QPushButton*>* buttons)
{
    HWND ownerWindow = winlayer::live(owner);
    QWidget* parent = ownerWindow ? ownerWindow->widget.data() : nullptr;
    // The owner may be a control; the box is then attached to the top-level window around it.
    if (parent && !parent->isWindow()) parent = parent->window();
    auto box =
        std::make_unique<QMessageBox>(iconFor(type), rc::windowTitleFor(winlayer::fromAnsi(caption.c_str())),
                                      winlayer::fromAnsi(text.c_str()), QMessageBox::NoButton, parent);
    box->setWindowFlags(rc::messageBoxWindowFlags());
    // Without this Qt guesses the format, and a message containing something like "<b>" could be
    // shown as rich text.
    box->setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> made;
    for (const Choice& c : choicesFor(type))
        made.push_back(box->addButton(QString::fromLatin1(c.label), c.role));
    box->setDefaultButton(made.front());
    // The pointers belong to the box and are valid only as long as it exists.
    if (buttons) *buttons = made;
    return box;
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // Null text becomes an empty message, while a null caption becomes "Error". An empty caption
    // is not null and stays empty. The hook receives the texts after this step.
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    if (messageBoxHook()) return messageBoxHook()(winlayer::live(owner), body, title, type);

    std::vector<QPushButton*> buttons;
    std::unique_ptr<QMessageBox> box = buildBox(owner, body, title, type, &buttons);
    box->exec();
    const std::vector<Choice> choices = choicesFor(type);
    // The position of the clicked button is also the position of its id: with MB_YESNO, index 1 is
    // "&No" and gives IDNO.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box->clickedButton() == buttons[i]) return choices[i].id;
    // Closed some other way: the answer a box of that kind gives to Esc.
    return (type & 0x0F) == MB_YESNO ? IDNO : ((type & 0x0F) == MB_OK ? IDOK : IDCANCEL);
}

namespace winlayer::testing {

void setMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook() = std::move(hook);
}

// Builds the same box that MessageBox would show, but does not run it and bypasses the hook. The
// caller owns the result.
std::unique_ptr<QMessageBox> messageBoxWidget(HWND owner, const std::string& text, const std::string& caption,
                                              UINT type)
{
    return buildBox(owner, text, caption, type, nullptr);
}

// Sets each hook to an empty one, which the code tests for, so message boxes and dialogs wait for
// a real user again.
void clearHooks()
{
    setMessageBoxHook({});
    setDialogHook({});
    setModelessHook({});
    setDestroyHook({});
}

}  // namespace winlayer::testing
