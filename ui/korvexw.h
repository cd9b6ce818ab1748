// The output pane of KORVEXW: the text pane that shows the output list page
// by page, and its scroller, which ties the scroll bars and the keys to the
// page position.
#pragma once

#include "engine/page_state.h"
#include "engine/result_log.h"
#include "zapp/zkeyscroller.h"
#include "zapp/ztextpane.h"

class GTextPaneScroller;

class GTextPane : public zTextPane {
public:
    // A child of parent placed by sizer, with its scroll bars, its scroller
    // and the keyboard focus; its buffer holds rows by cols characters.
    GTextPane(zWindow* parent, zSizer* sizer, unsigned style, int rows, int cols);
    ~GTextPane() override;

    // Every paint writes the visible page again.
    int draw(zDrawEvt*) override;
    // Takes one attributed line and writes its colour runs at the cursor.
    void put(const char* line) override;

    // The list entry shown at a point of the pane (widget coordinates); -1
    // for none.
    long entryAt(const QPoint& point) const;

protected:
    // The selection and the find bar's hits, over the cells.
    void paintContents(QPainter& painter) override;
    // Click, Shift+click, double-click: the selection and opening a record.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The pane's own keys, those the scroller leaves: Enter, Ctrl+A, Ctrl+C,
    // Ctrl+F, F3, Shift+F3, Esc.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class ShiftKeys;
    void takeShiftKeys();
};

class GTextPaneScroller : public zScrollerWKeyboard {
public:
    explicit GTextPaneScroller(GTextPane* pane);
    ~GTextPaneScroller() override;

    int vertThumbPos() override;
    int horzThumbPos() override;
    // The key map of the output pane; 1 when the key was used.
    int processKeyboard(zKeyEvt* key) override;

private:
    GTextPane* gPane;
};

// The widest line the pane's formatted output can carry: 300 characters
// less the 14 header characters, the line end and the terminating NUL.
constexpr long maxVisibleColumns = 283;

// Re-creates the output pane to fit the main window (nothing while totlines
// is -1) and applies the output scroll ranges.
void openPane();
// Writes the visible part of outlist into the current pane.
void showPage();
