// The find bar of the output pane (Ctrl+F): a line at the foot of the pane
// where the user types what to find. The hit is selected and scrolled into
// view, every occurrence on the page is marked; F3 finds the next, Shift+F3
// the one before, Esc closes the bar and gives the keys back to the pane.
#pragma once

#include "pane_find.h"

#include <QWidget>

class QLabel;
class QLineEdit;

class FindBar : public QWidget {
public:
    explicit FindBar(QWidget* parent);

    // Shows the bar with the typing in its field.
    void open();
    void dismiss();
    bool isOpen() const { return isVisible(); }
    // The next (forward) or previous occurrence; opens the bar when there is
    // nothing to find yet.
    void findAgain(bool forward);

    // What is being found ("" when the bar is closed) and the current hit.
    std::string text() const;
    const FoundText& hit() const { return hit_; }
    // The list was emptied for a new run: no hit any more.
    void forgetHit() { hit_ = {}; }

    // Puts the bar over the foot of rect (the pane's place in its parent).
    void place(const QRect& paneRect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool forward, bool inclusive);

    QLineEdit* field_;
    QLabel* state_;
    FoundText hit_;
};

// The main window's find bar, made on first use.
FindBar* findBar();
// The find bar, if there is one yet.
FindBar* existingFindBar();
