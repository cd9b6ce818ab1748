// Form dialogs built from dialog templates, and the controls bound to them.
//
// A zFormDialog makes its window and every control of its template, placed
// in dialog units of the template's font. The program then binds controls
// by id to objects (zPushButton, zEditLine, zCheckBox) and to its data.
// Running modally: the focus starts in the first field (or on the default
// button of a dialog that has buttons only); Enter presses the focused push
// button, else the default one; Esc and the window's Close ask
// closeRequested (by default: end as not completed); button 2, unless the
// program binds it, ends the dialog as not completed; button 1 ends it as
// completed once every bound control accepts its data, which is then stored.
#pragma once

#include "rc/dialog_units.h"
#include "rc/resource_model.h"
#include "zapp/ztext.h"
#include "zapp/zwindow.h"

#include <QPointer>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class zControl;
class QEventLoop;

class zFormDialog : public zWindow {
public:
    zFormDialog(zWindow* parent, const rc::ResourceId& templateId);
    ~zFormDialog() override;

    // False when the template was missing or faulty (the reason is in error()).
    bool valid() const { return valid_; }
    const QString& error() const { return error_; }

    // The widget the template made for a control id (none when absent).
    QWidget* controlWidget(int id) const;

    // Shows the dialog and runs its own loop until it ends; the owner takes
    // no input meanwhile. Returns 1 when it ended as completed, 0 otherwise.
    int modal();
    bool completed() const { return completed_; }
    // Running modally and not yet told to end.
    bool inModal() const { return loop_ != nullptr && !ending_; }
    // Ends the dialog (the modal loop returns), completed or not.
    void endDlg(bool completed);

    // What OK does: checks every bound control in binding order, focusing
    // the first one that refuses; stores all and ends completed when all pass.
    bool okPressed();

    // Base units of the template's font; the dialog-unit conversions use them.
    rc::BaseUnits baseUnits() const { return base_; }
    QRect toPixels(const QRect& dialogUnits) const;

    // The window asked to close (its Close box). By default: a modal dialog
    // ends as not completed, a modeless one closes the application.
    virtual void closeRequested();

    // Called by zControl; a form knows its bound controls.
    void bind(zControl* control);
    void unbind(zControl* control);

protected:
    // The template's controls stay in front of panes added later.
    void childAdded(zWindow* child) override;
    void closeEvent(QCloseEvent*) override;
    // A running modal dialog that is minimised comes back with its owner.
    void changeEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void buildFromTemplate();
    QWidget* makeControl(const rc::ControlTemplate& c);
    QPushButton* defaultButton() const;
    void standardButton(int id);

    const rc::DialogTemplate* template_ = nullptr;
    bool valid_ = false;
    QString error_;
    rc::BaseUnits base_;
    std::vector<std::pair<int, QPointer<QWidget>>> controls_;
    std::vector<zControl*> bound_;
    QEventLoop* loop_ = nullptr;
    bool completed_ = false;
    bool ending_ = false;
    bool focusGiven_ = false;
};

// A control of a form, bound by its id.
class zControl {
public:
    zControl(zFormDialog* form, int id);
    virtual ~zControl();
    zControl(const zControl&) = delete;
    zControl& operator=(const zControl&) = delete;

    int id() const { return id_; }
    QWidget* widget() const { return widget_; }
    bool valid() const { return widget_ != nullptr; }
    zFormDialog* form() const { return form_; }

    // Data exchange on OK: check first (false keeps the dialog open), then store.
    virtual bool check() { return true; }
    virtual void store() {}

    void move(int x, int y, int width, int height);  // client coordinates
    void backgroundColor(const zColor& c);
    void setFocus();
    void show();

private:
    zFormDialog* form_;
    int id_;
    QPointer<QWidget> widget_;
};

class zPushButton : public zControl {
public:
    zPushButton(zFormDialog* form, int id);
    // The handler runs on every click; its result is not looked at further.
    template <typename T>
    void setNotifyClicked(T* object, int (T::*handler)(zEvent*))
    {
        clicked_ = [object, handler](zEvent* e) { return (object->*handler)(e); };
    }
    QPushButton* button() const;
    // Presses the button as a click would.
    void click();
    bool hasHandler() const { return bool(clicked_); }
    int runHandler()
    {
        zEvent e;
        return clicked_ ? clicked_(&e) : 0;
    }

private:
    std::function<int(zEvent*)> clicked_;
};

class zEditLine : public zControl {
public:
    enum Flags : unsigned { NotEmpty = 1u << 0 };
    // limit: most bytes the text may take as the program stores it.
    zEditLine(zFormDialog* form, int id, zString* data, int limit, unsigned flags = 0);

    void text(const QString& t);
    QString text() const;
    void selectAll();
    QLineEdit* lineEdit() const;

    bool check() override;
    void store() override;

private:
    zString* data_;
    int limit_;
    unsigned flags_;
};

// An automatic check box bound to a 16-bit integer (0 or 1).
class zCheckBox : public zControl {
public:
    zCheckBox(zFormDialog* form, int id, short* data);
    bool checked() const;
    void setCheck(bool on);
    void store() override;
    QCheckBox* checkBox() const;

private:
    short* data_;
};
