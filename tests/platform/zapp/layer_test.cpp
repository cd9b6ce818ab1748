// The framework layer: form dialogs from templates and their data exchange,
// scroll bars and scrollers, text panes, the status line and menus.
#include "zapp/zapp.h"
#include "zapp/zdialog.h"
#include "zapp/zmenu.h"
#include "zapp/zstatus.h"
#include "zapp/ztextpane.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `step` inside the next modal loop, then the loop goes on.
void whileModal(std::function<void()> step)
{
    // The zero timer fires once an event loop runs, so this has to be called before modal(), which
    // blocks. The step must bring the dialog to its end, or modal() would not return.
    QTimer::singleShot(0, step);
}

// Types text as key presses (QTest's own typing knows ASCII only).
void type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        // The event goes straight to the widget with key code 0 and just the text, so the widget
        // needs no focus. A character outside the 16-bit range would arrive as two halves.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

QPushButton* button(zFormDialog& d, int id)
{
    // Gives null when the id is absent or belongs to another kind of widget; the callers use the
    // result unchecked, so ids must match the form template.
    return qobject_cast<QPushButton*>(d.controlWidget(id));
}
QLineEdit* edit(zFormDialog& d, int id)
{
    return qobject_cast<QLineEdit*>(d.controlWidget(id));
}

// A scroller that notes every notification it gets.
class NotingScroller : public zScroller {
public:
    using zScroller::zScroller;
    // Holds the notifications in order of arrival. The line, page, top and bottom overrides note
    // themselves first and then let zScroller do the move, so a position note follows the note of
    // its cause.
    QStringList notes;
    int vertLineMove() override
    {
        notes << "line";
        return zScroller::vertLineMove();
    }
    int vertPageMove() override
    {
        notes << "page";
        return zScroller::vertPageMove();
    }
    int vertTop() override
    {
        notes << "top";
        return zScroller::vertTop();
    }
    int vertBottom() override
    {
        notes << "bottom";
        return zScroller::vertBottom();
    }
    int vertThumbTrack() override
    {
        notes << "track";
        // The base class is not called here, so a drag leaves the position where it was until the
        // release.
        return 0;
    }
    int vertThumbPos() override
    {
        // Notes the position at the time of the call, which is already the new one: a line step of
        // 5 from 0 gives "pos 5".
        notes << QStringLiteral("pos %1").arg(owner()->scrollBarVert()->pos());
        return 1;
    }
};

}  // namespace

// Qt Test runs the private slots as tests, initTestCase before the others. A slot with a twin
// named _data runs once for each row that the twin adds. The zApp made at the start is shared by
// the tests, which build their own windows and dialogs.
class LayerTest : public QObject {
    Q_OBJECT
    zApp* application = nullptr;

private slots:
    void initTestCase()
    {
        // Static, so that the arguments outlive this slot: the application made from them is used
        // by later tests. The array ends in a null pointer as in main.
        static int argc = 1;
        static char name[] = "zapp_layer_test";
        static char* argv[] = {name, nullptr};
        application = new zApp(argc, argv);
        QString error;
        // The tests name forms, menus and strings by id, so these resources must be loaded first.
        // A failure here makes Qt Test skip the tests.
        QVERIFY2(application->loadResources(zApp::defaultResources(), &error), qPrintable(error));
    }

    void formPlacesControlsInDialogUnits()
    {
        zFormDialog d(nullptr, 10);
        QVERIFY(d.valid());
        QCOMPARE(d.windowTitle(), QStringLiteral("Form"));
        // Expected pixels are worked out from the dialog's own base units, so the test holds for
        // any dialog font. Units of zero could make the comparisons below agree on empty sizes,
        // hence the check that they are positive.
        const rc::BaseUnits base = d.baseUnits();
        QVERIFY(base.averageCharWidth > 0 && base.charHeight > 0);
        QCOMPARE(d.getInterior().size(), rc::toPixels(QSize(200, 100), base));
        QCOMPARE(d.controlWidget(21)->geometry(), rc::toPixels(QRect(10, 30, 100, 12), base));
        QCOMPARE(d.minimumSize(), d.maximumSize());  // a dialog frame does not size
        QVERIFY(button(d, 1)->isDefault());

        zFormDialog missing(nullptr, 999);
        QVERIFY(!missing.valid());
        // No step is queued here: modal() on an invalid form must return 0 at once instead of
        // waiting for a user.
        QCOMPARE(missing.modal(), 0);
    }

    void formUnderAMenuKeepsItsClientArea()
    {
        zFormDialog d(nullptr, "FRAME_WITH_MENU");  // names match in any case
        QVERIFY(d.valid());
        // Measured before the menu exists, so the later comparison shows that the menu bar takes
        // no room from the client area.
        const QSize before = d.getInterior().size();
        zMenu menu(&d, 40);
        QVERIFY(menu.valid());
        QCOMPARE(d.getInterior().size(), before);
    }

    void okKeepsTheDialogOpenUntilEveryFieldHasText_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("focusId");  // where the refused OK leaves the focus, 0: accepted
        QTest::newRow("both given") << "a"
                                    << "b" << 0;
        QTest::newRow("first empty") << ""
                                     << "b" << 20;
        QTest::newRow("second empty") << "a"
                                      << "" << 21;
        QTest::newRow("blanks count as text") << " "
                                              << " " << 0;
    }

    // The controls are tied to a, b and box by pointer and store into them when OK is accepted. A
    // refused OK must keep the loop running, put the focus on the empty field and leave the
    // variables alone.
    void okKeepsTheDialogOpenUntilEveryFieldHasText()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, focusId);
        zFormDialog d(nullptr, 10);
        zString a = "old a", b = "old b";
        short box = 1;
        new zEditLine(&d, 20, &a, 10, zEditLine::NotEmpty);
        new zEditLine(&d, 21, &b, 10, zEditLine::NotEmpty);
        auto* check = new zCheckBox(&d, 22, &box);
        QVERIFY(check->checked());  // takes its state at once
        // The step only records what it sees. A failing QCOMPARE inside the lambda would return
        // from the lambda alone, not from the test, and the dialog could stay open.
        bool stillOpen = false;
        QWidget* focused = nullptr;
        whileModal([&] {
            edit(d, 20)->setText(first);
            edit(d, 21)->setText(second);
            check->setCheck(false);
            button(d, 1)->click();
            stillOpen = d.inModal();
            // Read before Cancel is pressed, while the focus is still where the refused OK put it.
            focused = d.focusWidget();
            // After a refusal nothing else would end the loop; Cancel makes modal() return 0.
            if (stillOpen) button(d, 2)->click();
        });
        const int completed = d.modal();
        if (focusId == 0) {
            QCOMPARE(completed, 1);
            QVERIFY(!stillOpen);
            QCOMPARE(a, first);
            // Control 21 turns its text into capitals, so a typed "b" is stored as "B".
            QCOMPARE(b, second.toUpper());
            // The box began as 1 and was unchecked in the step, so 0 shows that its new state was
            // stored.
            QCOMPARE(box, short(0));
        } else {
            QVERIFY(stillOpen);
            QCOMPARE(focused, d.controlWidget(focusId));
            QCOMPARE(completed, 0);
            QCOMPARE(a, QStringLiteral("old a"));  // nothing stored after a cancel
            QCOMPARE(box, short(1));
        }
    }

    void everyWayOutButOkLeavesTheDataAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close box") << "close";
    }

    void everyWayOutButOkLeavesTheDataAlone()
    {
        QFETCH(QString, how);
        zFormDialog d(nullptr, 10);
        zString a = "kept";
        new zEditLine(&d, 20, &a, 10);
        whileModal([&] {
            // Changes the edit widget, not the variable: the string tied to it must still read
            // "kept" after the dialog has gone.
            edit(d, 20)->setText("typed");
            if (how == "cancel")
                button(d, 2)->click();
            else if (how == "escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.close();
        });
        // Cancel, Escape and the close box cannot be told apart by the result; each gives 0.
        QCOMPARE(d.modal(), 0);
        QCOMPARE(a, QStringLiteral("kept"));
    }

    void enterPressesTheFocusedButtonElseTheDefault()
    {
        zFormDialog d(nullptr, 10);
        int others = 0;
        struct Counter {
            int* n;
            int clicked(zEvent*)
            {
                ++*n;
                return 1;
            }
        } counter{&others};
        auto* other = new zPushButton(&d, 3);
        other->setNotifyClicked(&counter, &Counter::clicked);
        whileModal([&] {
            d.controlWidget(3)->setFocus();
            // focusWidget() of the dialog gives the child that last asked for focus, even if the
            // window is not the active one.
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            d.controlWidget(20)->setFocus();
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);  // from an edit line: the default button
        });
        QCOMPARE(d.modal(), 1);
        // A count of 2 would mean that the second Return had gone to button 3 as well.
        QCOMPARE(others, 1);
    }

    void editLineLimitCountsStoredBytes()
    {
        zFormDialog d(nullptr, 10);
        zString a, b;
        // The limit is 4 bytes, not characters: a and b take one each and é two, which fills it.
        // "path" in the second field fits exactly.
        auto* first = new zEditLine(&d, 20, &a, 4);
        new zEditLine(&d, 21, &b, 4);
        d.show();
        type(edit(d, 20), QString::fromUtf8("ab\xc3\xa9z"));  // é takes two bytes: z no longer fits
        QCOMPARE(edit(d, 20)->text(), QString::fromUtf8("ab\xc3\xa9"));
        type(edit(d, 21), QStringLiteral("path"));
        QCOMPARE(edit(d, 21)->text(), QStringLiteral("PATH"));
        // A longer text put in by the program is shown whole, not cut.
        first->text(QStringLiteral("longer than four"));
        QCOMPARE(edit(d, 20)->text(), QStringLiteral("longer than four"));
        // The user may shorten it, but not make it longer again.
        edit(d, 20)->setFocus();
        // Puts the cursor at the end with nothing selected, so that Backspace removes one
        // character and not a selection.
        edit(d, 20)->end(false);
        QTest::keyClick(edit(d, 20), Qt::Key_Backspace);
        QCOMPARE(edit(d, 20)->text(), QStringLiteral("longer than fou"));
        // The text is 15 bytes long, still far over the limit of 4, so both letters are refused.
        type(edit(d, 20), QStringLiteral("rs"));
        QCOMPARE(edit(d, 20)->text(), QStringLiteral("longer than fou"));
    }

    void scrollBarActionsNotifyAsTheTableSays()
    {
        zWindow w(nullptr, nullptr, WS_VSCROLL);
        NotingScroller s(&w);
        w.scroller(&s);
        zScrollInfo* info = w.scrollBarVert();
        QScrollBar* bar = info->bar();
        // The range, line step and page step fix the positions expected below: 0 to 5 by a line,
        // to 35 by a page, to 100 at the bottom and back to 0 at the top.
        info->limits(0, 100);
        info->moveDelta(5);
        info->pageDelta(30);
        w.show();

        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);  // at the end: nothing
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        // A move gives two notes, its kind and then the new position. The page step made at 100
        // moves nothing and so adds neither.
        QCOMPARE(s.notes,
                 (QStringList{"line", "pos 5", "page", "pos 35", "bottom", "pos 100", "top", "pos 0"}));
        // The position before the last move, which went from 100 to 0.
        QCOMPARE(info->oldPos(), 100);

        // Dragging moves the thumb only; the release notifies.
        s.notes.clear();
        bar->setSliderDown(true);
        bar->setSliderPosition(60);
        bar->setSliderPosition(70);
        // Only position notes are ruled out here; the drag may leave "track" notes, whose number
        // is not checked.
        QVERIFY(!s.notes.contains("pos 60") && !s.notes.contains("pos 70"));
        QCOMPARE(info->pos(), 0);
        bar->setSliderDown(false);
        // The release reports the last slider position, 70; the 60 passed on the way is not
        // reported.
        QCOMPARE(s.notes.last(), QStringLiteral("pos 70"));
        QCOMPARE(info->pos(), 70);
    }

    void scrollInfoClampsHidesAndReachesFarBeyond16Bits()
    {
        zWindow w(nullptr, nullptr, WS_VSCROLL | WS_HSCROLL);
        w.resize(300, 200);
        w.show();
        zScrollInfo* v = w.scrollBarVert();
        // An empty range leaves nothing to scroll, so the bar is hidden.
        v->limits(0, 0);
        QVERIFY(v->bar()->isHidden());
        // Measured while the vertical bar is hidden, for comparison with the width once it shows.
        const QRect wide = w.getInterior();
        v->limits(0, 250000);
        QVERIFY(!v->bar()->isHidden());
        QVERIFY(w.getInterior().width() < wide.width());  // the bar takes its room from the client area
        // Both this value and the range end lie above 65535, so a position cut to 16 bits would
        // come back different.
        v->pos(123456);
        QCOMPARE(v->pos(), 123456);
        QCOMPARE(v->bar()->value(), 123456);
        // Beyond the range: the position stops at 250000, and the old position is the 123456 set
        // before.
        v->pos(300000);
        QCOMPARE(v->pos(), 250000);
        QCOMPARE(v->oldPos(), 123456);
        // Narrowing the range pulls the current position in as well, from 250000 to 10.
        v->limits(0, 10);
        QCOMPARE(v->pos(), 10);
    }

    void textPaneWritesWrapsAndMovesUp()
    {
        zWindow parent(nullptr, nullptr, 0);
        // Three rows of four columns. "abcdef" fills row 0 and goes on in row 1, and the line end
        // then leads to row 2.
        zTextPane pane(&parent, nullptr, WS_CHILD, 3, 4);
        pane.canvas()->textColor(zColor(255, 0, 0));
        pane.put("abcdef\r\n");
        pane.canvas()->textColor(zColor(0, 0, 128));
        pane.put("xy\n");
        QCOMPARE(pane.rowText(0), QByteArray("abcd"));
        QCOMPARE(pane.rowText(1), QByteArray("ef"));
        QCOMPARE(pane.rowText(2), QByteArray("xy"));
        // A cell keeps the colour that was set when it was written, so the later change to blue
        // leaves the first text red.
        QCOMPARE(pane.cellColor(1, 0), zColor(255, 0, 0));
        QCOMPARE(pane.cellColor(2, 1), zColor(0, 0, 128));
        QCOMPARE(pane.cursorRow(), 3);  // a line end after the last row moves nothing yet
        // The cursor stands one past the last row, so the rows move up before z is written: "ef"
        // goes to row 0 and "xy" to row 1.
        pane.put("z");
        QCOMPARE(pane.rowText(0), QByteArray("ef"));
        QCOMPARE(pane.rowText(2), QByteArray("z"));
        pane.home();
        // Replaces one cell, so the f next to it stays.
        pane.put("Q");
        QCOMPARE(pane.rowText(0), QByteArray("Qf"));
        pane.clear();
        QCOMPARE(pane.rowText(0), QByteArray());
    }

    // Every cell shows a character: valid UTF-8 as its character, any byte
    // that is not part of valid UTF-8 as its Windows-1252 character, control
    // bytes as the PC glyphs. The cells give the bytes back unchanged.
    void textPaneShowsEachCellAsItsCharacter_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utf-8") << QByteArray("Grüße € — Ω") << QStringLiteral("Grüße € — Ω");
        // The literal is split because b is a hex digit and would otherwise join the escape \x80.
        QTest::newRow("four-byte character") << QByteArray("a\xF0\x9F\x98\x80"
                                                           "b")
                                             << QStringLiteral("a😀b");
        QTest::newRow("lone 0xE4") << QByteArray("M\xE4rz") << QStringLiteral("März");
        QTest::newRow("truncated at the end") << QByteArray("a\xE2\x82") << QStringLiteral("aâ‚");
        QTest::newRow("truncated before ASCII") << QByteArray("\xE2\x82z") << QStringLiteral("â‚z");
        // The first C3 has no continuation byte and shows as a character by itself; the second
        // pairs with A4 to make ä.
        QTest::newRow("lead before a lead") << QByteArray("\xC3\xC3\xA4") << QStringLiteral("Ãä");
        // Overlong forms, surrogates and values above U+10FFFF have the shape of UTF-8 but are not
        // valid, so their bytes are shown one by one.
        QTest::newRow("overlong two-byte") << QByteArray("\xC0\xAF") << QStringLiteral("À¯");
        QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << QStringLiteral("à€¯");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("í\u00A0€");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("ô\u0090€€");
        QTest::newRow("stray continuations") << QByteArray("\x80\x9F") << QStringLiteral("€Ÿ");
        QTest::newRow("control bytes") << QByteArray("\x01\x04\x7F") << QStringLiteral("☺♦⌂");
    }
    void textPaneShowsEachCellAsItsCharacter()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        zWindow parent(nullptr, nullptr, 0);
        // Twenty columns keep every sample on one row; a wrap would make cursorCol() differ from
        // the number of characters.
        zTextPane pane(&parent, nullptr, WS_CHILD, 1, 20);
        pane.put(bytes.constData());
        // Compared as code points, since the emoji is two QChars but must take one cell: "a😀b" is
        // 6 bytes, 4 QChars and 3 cells.
        const QList<uint> expected = shown.toUcs4();
        QCOMPARE(pane.cursorCol(), int(expected.size()));
        QList<uint> cells;
        for (int c = 0; c < pane.cursorCol(); ++c) cells << pane.cellGlyph(0, c);
        QCOMPARE(cells, expected);
        QCOMPARE(pane.rowText(0), bytes);
    }

    void textPaneWrapsAndStreamCutsByCharacters()
    {
        zWindow parent(nullptr, nullptr, 0);
        zTextPane pane(&parent, nullptr, WS_CHILD, 2, 4);
        // Six characters in twelve bytes. Wrapping by bytes would break after two of them, not
        // after four.
        pane.put("ääääää");
        QCOMPARE(pane.rowText(0), QByteArray("ääää"));
        QCOMPARE(pane.rowText(1), QByteArray("ää"));

        // 400 columns are more than the stream lets through, so the column count shows the
        // stream's cut and not a wrap.
        zTextPane wide(&parent, nullptr, WS_CHILD, 1, 400);
        std::string longText;
        for (int i = 0; i < 350; ++i) longText += "€";
        wide.textStream().printf("%s", longText.c_str());
        QCOMPARE(wide.cursorCol(), 299);  // 300 characters, NUL included, of three bytes each
        // 299 characters of three bytes make 897 bytes: the cut falls between characters and
        // leaves none of them in part.
        QCOMPARE(wide.rowText(0).size(), 299 * 3);
    }

    void writingInsideAPaintAsksForNoFurtherPaint()
    {
        // A pane that writes its page from draw, as the output pane does.
        struct PagePane : zTextPane {
            using zTextPane::zTextPane;
            int draws = 0;
            // clear() and put() change the pane while it is being painted. If they asked for a
            // repaint here, one paint would lead to the next without end.
            int draw(zDrawEvt*) override
            {
                clear();
                put("page\r\n");
                ++draws;
                return 0;
            }
        };
        zWindow parent(nullptr, nullptr, 0);
        parent.resize(200, 100);
        auto* pane = new PagePane(&parent, new zSizeWithParent, WS_CHILD | WS_VISIBLE, 3, 10);
        parent.show();
        // Lets the paints caused by showing the window happen first, so that the count taken next
        // is a settled one.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        QVERIFY(pane->draws > 0);
        const int settled = pane->draws;
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QCOMPARE(pane->draws, settled);
        QCOMPARE(pane->rowText(0), QByteArray("page"));
    }

    void textStreamFormatsIntoThreeHundredCharacters()
    {
        zWindow parent(nullptr, nullptr, 0);
        zTextPane pane(&parent, nullptr, WS_CHILD, 1, 400);
        const std::string longText(350, 'x');
        pane.textStream().printf("%02d%s", 7, longText.c_str());
        // The limit covers the whole formatted result: two characters for "07", 297 of x, and the
        // NUL make 300.
        QCOMPARE(pane.rowText(0).size(), 299);
        QVERIFY(pane.rowText(0).startsWith("07xxx"));
    }

    void statusLineShowsOverwriteAndMenuHelpOverItsText()
    {
        zWindow frame(nullptr, nullptr, 0);
        zStatusLineEZ line(&frame, new zGravSizer(zGravSizer::Bottom, 20));
        line.setText("ready");
        line.overwriteText("ignored outside overwrite mode");
        QCOMPARE(line.shownText(), QStringLiteral("ready"));
        line.enterOverwrite();
        line.overwriteText("Searching A.TXT");
        // The line has three layers: menu help covers the overwrite text, which covers the plain
        // text. Ending a layer brings back the one below, so "ready" returns at the end without
        // being set again.
        QCOMPARE(line.shownText(), QStringLiteral("Searching A.TXT"));
        line.showMenuHelp("help text");
        QCOMPARE(line.shownText(), QStringLiteral("help text"));
        line.endMenuHelp();
        QCOMPARE(line.shownText(), QStringLiteral("Searching A.TXT"));
        line.exitOverwrite();
        QCOMPARE(line.shownText(), QStringLiteral("ready"));
    }

    void menuItemsShowTheirStringWhileHighlighted()
    {
        zFormDialog frame(nullptr, "frame_with_menu");
        zMenu menu(&frame, 40);
        zStatusLineEZ line(&frame, new zGravSizer(zGravSizer::Bottom, 20));
        line.setText("before");
        int opened = 0;
        // Stores the command id and not a count, so the 41 checked at the end shows both that the
        // handler ran and for which item.
        struct Handler {
            int* n;
            int open(zCommandEvt* e)
            {
                *n = e->id();
                return 1;
            }
        } handler{&opened};
        menu.setCommand(&handler, &Handler::open, 41);
        frame.show();

        menu.action(41)->hover();
        QCOMPARE(line.shownText(), QStringLiteral("Open a file"));
        menu.action(42)->hover();  // no string of its own: the line keeps what it shows
        QCOMPARE(line.shownText(), QStringLiteral("Open a file"));
        auto* popup = menu.bar()->actions().first()->menu();
        QVERIFY(popup);
        // popup() returns at once where exec() would wait. Opening and hiding the menu ends the
        // help and brings the line's own text back.
        popup->popup(QPoint(0, 0));
        popup->hide();
        QCOMPARE(line.shownText(), QStringLiteral("before"));
        menu.action(41)->trigger();
        QCOMPARE(opened, 41);
    }

    void drawingOutsideAPaintStaysUntilErased()
    {
        zWindow w(nullptr, nullptr, 0);
        w.resize(60, 30);
        w.backgroundColor(zColor(255, 255, 255));
        w.canvas()->textColor(zColor(0, 0, 0));
        w.canvas()->backColor(zColor(255, 0, 0));
        w.canvas()->text(0, 0, "MMMM");
        // The pixel is expected to show the red behind the letters. The text was drawn before any
        // paint, so the pane of the window must have kept it for grab(), which renders the widget
        // afresh.
        QCOMPARE(w.grab().toImage().pixelColor(1, 1), QColor(255, 0, 0));
        QCOMPARE(w.grab().toImage().pixelColor(1, 1), QColor(255, 0, 0));  // every paint draws it again
        // Invalidating with true drops the kept drawing, so the next paint shows the white
        // background alone.
        w.invalidate(true);
        QCOMPARE(w.grab().toImage().pixelColor(1, 1), QColor(255, 255, 255));
    }

    void idleStepsRunUntilRemoved()
    {
        int runs = 0;
        // Declared before the call because the step captures it by reference: addIdle returns the
        // value that the step needs later to remove itself.
        int handle = 0;
        handle = application->addIdle([&] {
            if (++runs == 3) application->removeIdle(handle);
        });
        // Runs the event loop until the count reaches 3. The step removes itself from within its
        // own third run, which the idle list must cope with.
        QTRY_COMPARE(runs, 3);
        // Gives the loop more idle time, in which a step that was still listed would push the
        // count past 3.
        QTest::qWait(20);
        QCOMPARE(runs, 3);
    }
};

// Supplies main() with the Qt application. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(LayerTest)
#include "layer_test.moc"
