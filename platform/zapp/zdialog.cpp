/*
 * Builds a form window from a dialog template in the program's resources, runs it modally or
 * modeless, and ties its widgets to the program's variables. The constructor makes the widgets;
 * control objects created afterwards look theirs up by number and register with the form, which
 * then owns them. A push button's click goes first to a bound handler, then to the standard
 * meaning of buttons 1 and 2. Accepting checks the bound controls, stores their values and ends
 * the dialog; cancelling stores nothing. The answer travels through flags that modal reads once
 * its event loop has been left.
 */
#include "zapp/zdialog.h"

#include "rc/dialog_frame.h"
#include "rc/dialog_units.h"
#include "zapp/zapp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <climits>

namespace {

// Keeps an edit line's text within a number of stored bytes, and converts
// it to upper case when the template asks for that. A longer text put in by
// the program stays whole; the user may shorten it but not lengthen it.
class EditValidator : public QValidator {
public:
    EditValidator(bool upper, QObject* parent) : QValidator(parent), upper_(upper) {}
    // Resets the allowance too, so a longer text must be announced with given after the limit is
    // set.
    void limit(int bytes) { limit_ = allowance_ = bytes; }
    // The program puts in a text of this many bytes.
    void given(qsizetype bytes) { allowance_ = std::max<qsizetype>(limit_, bytes); }
    State validate(QString& input, int&) const override
    {
        if (upper_) input = input.toUpper();
        const qsizetype bytes = ztext::toBytes(input).size();
        if (bytes > allowance_) return Invalid;
        // The allowance shrinks with the text but never below the limit. With a limit of 10 and a
        // program text of 15 bytes, deleting down to 12 makes 12 the new allowance, so a 13th byte
        // is refused; from 10 bytes down it stays at 10.
        allowance_ = std::max<qsizetype>(limit_, bytes);
        return Acceptable;
    }

private:
    bool upper_;
    qsizetype limit_ = INT_MAX;
    mutable qsizetype allowance_ = INT_MAX;  // the limit, or less than the program's longer text
};

}  // namespace

zFormDialog::zFormDialog(zWindow* parent, const rc::ResourceId& templateId) : zWindow(parent, nullptr, 0)
{
    setFocusPolicy(Qt::NoFocus);  // a click on the form itself leaves the focus in its control
    template_ = app ? app->resources().dialog(templateId) : nullptr;
    if (!template_) {
        // Without a template the form stays empty and modal returns 0 at once.
        error_ = QStringLiteral("dialog template %1 is missing").arg(templateId.toString());
        return;
    }
    valid_ = true;
    buildFromTemplate();
}

zFormDialog::~zFormDialog()
{
    std::vector<zControl*> bound;
    // Each control's destructor calls unbind, which erases from bound_. Emptying that list first
    // keeps the loop's own list unchanged while it runs. The form deletes the controls, so they
    // must be made with new.
    bound.swap(bound_);
    for (zControl* c : bound) delete c;
}

void zFormDialog::buildFromTemplate()
{
    const rc::DialogTemplate& t = *template_;
    setWindowFlags(rc::dialogWindowFlags(t.style, parentWindow() != nullptr));
    setWindowTitle(rc::windowTitleFor(t.caption));
    const QFont font = rc::templateFont(t.fontFace, t.fontPoints);
    setFont(font);
    // The base units come from the template's font and must be set before the first toPixels,
    // which converts the form's box and every control's box with them.
    base_ = rc::baseUnitsOf(font);

    const QRect box = toPixels(t.box);
    const QMargins m = contentsMargins();
    // The template's box measures the client area, so the margins are added around it: a box 300
    // wide with margins of 2 on both sides gives a window 304 wide.
    const QSize outer(box.width() + m.left() + m.right(), box.height() + m.top() + m.bottom());
    if (t.style.has(u"thickframe"))
        resize(outer);
    else
        setFixedSize(outer);
    QPoint origin = box.topLeft();
    // With a parent, the template's position counts from the parent's contents area; without one
    // it is a screen position.
    if (parentWindow()) origin += parentWindow()->mapToGlobal(parentWindow()->contentsRect().topLeft());
    move(origin);

    for (const rc::ControlTemplate& c : t.controls) {
        QWidget* w = makeControl(c);
        placeChild(w, toPixels(c.box));
        if (c.style.has(u"disabled")) w->setEnabled(false);
        if (!c.style.has(u"hidden")) w->show();
        controls_.emplace_back(c.id, w);
    }
}

QWidget* zFormDialog::makeControl(const rc::ControlTemplate& c)
{
    const rc::StyleSet& s = c.style;
    QWidget* w = nullptr;
    if (c.className == u"button") {
        if (s.has(u"checkbox") || s.has(u"autocheckbox")) {
            w = new QCheckBox(c.text, this);
        } else if (s.has(u"radiobutton") || s.has(u"autoradiobutton")) {
            w = new QRadioButton(c.text, this);
        } else if (s.has(u"groupbox")) {
            w = new QGroupBox(c.text, this);
        } else {
            auto* b = new QPushButton(c.text, this);
            b->setAutoDefault(false);
            b->setDefault(s.has(u"defpushbutton"));
            const int id = c.id;
            // The handler is looked up at the time of the click, so a zPushButton bound after the
            // form was built still receives it.
            connect(b, &QPushButton::clicked, this, [this, id] { standardButton(id); });
            w = b;
        }
    } else if (c.className == u"edit") {
        auto* e = new QLineEdit(c.text, this);
        // Starts without a byte limit; a zEditLine bound to this control sets one.
        e->setValidator(new EditValidator(s.has(u"uppercase"), e));
        if (s.has(u"password")) e->setEchoMode(QLineEdit::Password);
        if (s.has(u"readonly")) e->setReadOnly(true);
        e->setFrame(s.has(u"border"));
        w = e;
    } else if (c.className == u"static") {
        auto* l = new QLabel(c.text, this);
        l->setAlignment((s.has(u"center")  ? Qt::AlignHCenter
                         : s.has(u"right") ? Qt::AlignRight
                                           : Qt::AlignLeft) |
                        Qt::AlignTop);
        l->setWordWrap(!s.has(u"simple"));
        w = l;
    } else {
        w = new QWidget(this);  // a class this layer does not know: an empty place
    }
    // Only a tab stop gets StrongFocus, and showEvent relies on exactly that value to find the
    // field that starts with the focus.
    w->setFocusPolicy(s.has(u"tabstop") ? Qt::StrongFocus
                                        : (c.className == u"static" ? Qt::NoFocus : Qt::ClickFocus));
    return w;
}

QWidget* zFormDialog::controlWidget(int id) const
{
    // If several controls share a number, the first in template order is found.
    for (const auto& [cid, w] : controls_)
        if (cid == id) return w;
    return nullptr;
}

QRect zFormDialog::toPixels(const QRect& units) const
{
    return rc::toPixels(units, base_);
}

void zFormDialog::childAdded(zWindow* child)
{
    zWindow::childAdded(child);
    // A new child window would lie above the template's controls and cover them, so they are
    // raised over it again, in template order.
    for (const auto& [id, w] : controls_)
        if (w) w->raise();
}

void zFormDialog::bind(zControl* control)
{
    // The order of binding is the order in which okPressed checks and stores.
    bound_.push_back(control);
}

void zFormDialog::unbind(zControl* control)
{
    bound_.erase(std::remove(bound_.begin(), bound_.end(), control), bound_.end());
}

// A bound handler replaces the standard action, so a handler on button 1 or 2 must end the dialog
// itself if it should close. Returning right after the handler also keeps the loop from going on
// over a list the handler may have changed. Other numbers without a handler do nothing.
void zFormDialog::standardButton(int id)
{
    for (zControl* c : bound_)
        if (c->id() == id)
            if (auto* b = dynamic_cast<zPushButton*>(c); b && b->hasHandler()) {
                b->runHandler();
                return;
            }
    if (id == 1)
        okPressed();
    else if (id == 2)
        endDlg(false);
}

bool zFormDialog::okPressed()
{
    // All checks come before the first store, so a refused field leaves every variable as it was.
    // Disabled controls are not checked, but they are stored.
    for (zControl* c : bound_) {
        if (c->widget() && c->widget()->isEnabled() && !c->check()) {
            c->setFocus();
            return false;
        }
    }
    for (zControl* c : bound_) c->store();
    endDlg(true);
    return true;
}

int zFormDialog::modal()
{
    if (!valid_ || (app && app->quitRequested())) return 0;
    // Cleared for each run, so a loop left by any way other than endDlg(true) counts as cancelled.
    completed_ = false;
    ending_ = false;
    if (windowModality() != Qt::ApplicationModal) {
        hide();  // modality takes effect on the next showing
        setWindowModality(Qt::ApplicationModal);
    }
    show();
    activateWindow();
    QEventLoop loop;
    // The loop lives on this stack frame; loop_ is valid only while exec runs and is how endDlg
    // reaches it.
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    hide();
    return completed_ ? 1 : 0;
}

// Only records the answer and asks the loop to stop: the caller's remaining statements still run,
// and modal hides the window afterwards. For a modeless form no loop is stopped and the window
// stays up.
void zFormDialog::endDlg(bool completed)
{
    completed_ = completed;
    ending_ = true;
    if (loop_) loop_->exit();
}

void zFormDialog::closeRequested()
{
    if (inModal())
        endDlg(false);
    else if (app)
        app->quit();
}

void zFormDialog::changeEvent(QEvent* event)
{
    zWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !inModal() || !(windowState() & Qt::WindowMinimized))
        return;
    // A window manager may minimise a modal dialog, and its owner with it:
    // the program would be out of sight with nothing to bring it back, as
    // the dialog takes all input. Both are shown again at once.
    QTimer::singleShot(0, this, [this] {
        // The dialog may have ended between the event and this deferred call; showing it then
        // would bring back a finished dialog.
        if (!inModal()) return;
        if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
            if (owner->windowState() & Qt::WindowMinimized)
                owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    });
}

void zFormDialog::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window by itself; closeRequested, which a derived form may override,
    // decides what happens.
    event->ignore();
    closeRequested();
}

QPushButton* zFormDialog::defaultButton() const
{
    for (const auto& [id, w] : controls_)
        if (auto* b = qobject_cast<QPushButton*>(w.data()); b && b->isDefault() && b->isEnabled()) return b;
    return nullptr;
}

void zFormDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the numeric keypad carries KeypadModifier, so it counts as plain Enter, while
    // Ctrl+Enter is passed on.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        zWindow::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the push button that has the focus, else the default one.
        QPushButton* b = qobject_cast<QPushButton*>(focusWidget());
        if (!b) b = defaultButton();
        if (b) b->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && inModal()) {
        closeRequested();
        return;
    }
    zWindow::keyPressEvent(event);
}

void zFormDialog::showEvent(QShowEvent* event)
{
    zWindow::showEvent(event);
    // Only the first showing places the focus; a form that is hidden and run again is not moved
    // back to its first field.
    if (focusGiven_) return;
    focusGiven_ = true;
    // The focus starts in the first field that takes typing or choosing; a
    // dialog of buttons only starts on its default button, so that Enter
    // gives the default answer.
    for (const auto& [id, w] : controls_)
        if (w && w->isEnabled() && w->focusPolicy() == Qt::StrongFocus && !w->isHidden() &&
            !qobject_cast<QPushButton*>(w)) {
            // The Tab reason makes an edit line select its text, so typing replaces it.
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    if (QPushButton* b = defaultButton()) b->setFocus(Qt::TabFocusReason);
}

// The widget is looked up once, here. A number the template lacks leaves it null, and the methods
// below then do nothing to it.
zControl::zControl(zFormDialog* form, int id)
    : form_(form), id_(id), widget_(form ? form->controlWidget(id) : nullptr)
{
    if (form_) form_->bind(this);
}

zControl::~zControl()
{
    if (form_) form_->unbind(this);
}

void zControl::move(int x, int y, int width, int height)
{
    // Takes client pixels, not dialog units. A widget is found only through a form, so form_ needs
    // no test of its own.
    if (widget_) form_->placeChild(widget_, QRect(x, y, width, height));
}

void zControl::backgroundColor(const zColor& c)
{
    if (!widget_) return;
    QPalette p = widget_->palette();
    // Both roles are set because push buttons are painted with Button and most other widgets with
    // Window.
    p.setColor(QPalette::Window, c.toQColor());
    p.setColor(QPalette::Button, c.toQColor());
    widget_->setPalette(p);
    widget_->setAutoFillBackground(true);
}

void zControl::setFocus()
{
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void zControl::show()
{
    if (widget_) widget_->show();
}

zPushButton::zPushButton(zFormDialog* form, int id) : zControl(form, id) {}

QPushButton* zPushButton::button() const
{
    return qobject_cast<QPushButton*>(widget());
}

void zPushButton::click()
{
    if (button()) button()->click();
}

zEditLine::zEditLine(zFormDialog* form, int id, zString* data, int limit, unsigned flags)
    : zControl(form, id), data_(data), limit_(limit), flags_(flags)
{
    // EditValidator has no Q_OBJECT, hence dynamic_cast. The const_cast is sound because
    // makeControl created the validator as a non-const object.
    if (QLineEdit* e = lineEdit())
        if (auto* v = dynamic_cast<EditValidator*>(const_cast<QValidator*>(e->validator()))) v->limit(limit_);
}

QLineEdit* zEditLine::lineEdit() const
{
    return qobject_cast<QLineEdit*>(widget());
}

void zEditLine::text(const QString& t)
{
    QLineEdit* e = lineEdit();
    if (!e) return;
    // Comes before setText, so that a text longer than the limit passes the validator.
    if (auto* v = dynamic_cast<EditValidator*>(const_cast<QValidator*>(e->validator())))
        v->given(ztext::toBytes(t).size());
    e->setText(t);
}

QString zEditLine::text() const
{
    return lineEdit() ? lineEdit()->text() : QString();
}

void zEditLine::selectAll()
{
    if (lineEdit()) lineEdit()->selectAll();
}

bool zEditLine::check()
{
    // Blanks count as text: a line holding one space passes NotEmpty.
    return !(flags_ & NotEmpty) || !text().isEmpty();
}

void zEditLine::store()
{
    if (data_) *data_ = text();
}

zCheckBox::zCheckBox(zFormDialog* form, int id, short* data) : zControl(form, id), data_(data)
{
    // The box takes its first state from the variable, whereas an edit line keeps the template's
    // text until text() is called.
    if (checkBox() && data_) checkBox()->setChecked(*data_ != 0);
}

QCheckBox* zCheckBox::checkBox() const
{
    return qobject_cast<QCheckBox*>(widget());
}

bool zCheckBox::checked() const
{
    return checkBox() && checkBox()->isChecked();
}

void zCheckBox::setCheck(bool on)
{
    if (checkBox()) checkBox()->setChecked(on);
}

void zCheckBox::store()
{
    if (data_) *data_ = checked() ? 1 : 0;
}
