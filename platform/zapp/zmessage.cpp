/*
 * Shows a modal message box described by Windows-style flags and keeps the answer as an ID code in
 * result_; the constructor returns only once the box is closed.
 */
#include "zapp/zmessage.h"

#include "rc/dialog_frame.h"
#include "zapp/zwindow.h"

#include <QMessageBox>

zMessage::zMessage(zWindow* owner, const QString& text, const QString& caption, unsigned flags)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The icon is one value in bits 4 to 7, not separate flags, so it is compared whole: 0x34
    // splits into icon 0x30 and buttons 0x4.
    switch (flags & 0xF0) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if ((flags & 0xF) == MB_OKCANCEL) buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if ((flags & 0xF) == MB_YESNO) buttons = QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(icon, rc::windowTitleFor(caption), text, buttons, owner);
    box.setWindowFlags(rc::messageBoxWindowFlags());
    switch (box.exec()) {
    case QMessageBox::Ok: result_ = IDOK; break;
    case QMessageBox::Yes: result_ = IDYES; break;
    case QMessageBox::No: result_ = IDNO; break;
    default: result_ = IDCANCEL; break;
    }
}
