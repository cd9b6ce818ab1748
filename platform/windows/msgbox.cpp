// Message boxes: a Qt message box with the buttons and icon the flags ask for.
#include <QMessageBox>
#include <QPushButton>

#include "windows/internal.h"
#include "windows/testing.h"

namespace {

winlayer::testing::MessageBoxHook &messageBoxHook() {
    static winlayer::testing::MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon iconFor(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    if (messageBoxHook()) return messageBoxHook()(winlayer::live(owner), body, title, type);

    HWND ownerWindow = winlayer::live(owner);
    QWidget *parent = ownerWindow ? ownerWindow->widget.data() : nullptr;
    if (parent && !parent->isWindow()) parent = parent->window();
    QMessageBox box(iconFor(type), winlayer::fromAnsi(title.c_str()), winlayer::fromAnsi(body.c_str()),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    struct Choice {
        const char *label;
        int id;
        QMessageBox::ButtonRole role;
    };
    std::vector<Choice> choices;
    switch (type & 0x0F) {
    case MB_OKCANCEL: choices = {{"OK", IDOK, QMessageBox::AcceptRole}, {"Cancel", IDCANCEL, QMessageBox::RejectRole}}; break;
    case MB_YESNO: choices = {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole}}; break;
    case MB_YESNOCANCEL:
        choices = {{"&Yes", IDYES, QMessageBox::YesRole},
                   {"&No", IDNO, QMessageBox::NoRole},
                   {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
        break;
    default: choices = {{"OK", IDOK, QMessageBox::AcceptRole}}; break;
    }
    std::vector<QPushButton *> buttons;
    for (const Choice &c : choices) buttons.push_back(box.addButton(QString::fromLatin1(c.label), c.role));
    box.setDefaultButton(buttons.front());
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return choices[i].id;
    // Closed some other way: the answer a box of that kind gives to Esc.
    return (type & 0x0F) == MB_YESNO ? IDNO : ((type & 0x0F) == MB_OK ? IDOK : IDCANCEL);
}

namespace winlayer::testing {

void setMessageBoxHook(MessageBoxHook hook) { messageBoxHook() = std::move(hook); }

void clearHooks() {
    setMessageBoxHook({});
    setDialogHook({});
    setModelessHook({});
    setDestroyHook({});
}

}  // namespace winlayer::testing
