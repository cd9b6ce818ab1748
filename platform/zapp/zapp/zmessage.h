// A modal message box owned by a window: text, caption, an icon and buttons.
#pragma once

#include <QString>

class zWindow;

enum zMessageFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONHAND = 0x10,  // an error that stops what was asked
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum zMessageResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class zMessage {
public:
    // Shows the box at once and waits for the answer.
    zMessage(zWindow* owner, const QString& text, const QString& caption, unsigned flags = MB_OK);
    int result() const { return result_; }

private:
    int result_ = IDCANCEL;
};
