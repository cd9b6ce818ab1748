// The main window of KORVEXW: button layout, menu texts on the status line,
// the output pane's page and its keys and scroll bars, window centring and
// the exit step.
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "korvexw.h"
#include "services.h"
#include "ui_fixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QtTest>

#include <cstring>

using namespace ui_testing;

namespace {

// Gives null when the pane's scroller is of another class. The tests need this type to hand key
// events straight to processKeyboard().
GTextPaneScroller* scrollerOf(GTextPane* pane)
{
    return dynamic_cast<GTextPaneScroller*>(pane->scroller());
}

// Bars set as the range rule sets them for a list and a page of the given sizes.
void setRanges(GTextPane* pane, int vhi, int vline, int vpage, int hhi, int hline, int hpage)
{
    // For both bars the first number is the highest position, not the number of entries, followed
    // by the step of an arrow key and the step of a page key.
    zScrollInfo* v = pane->scrollBarVert();
    zScrollInfo* h = pane->scrollBarHoriz();
    v->limits(0, vhi);
    v->moveDelta(vline);
    v->pageDelta(vpage);
    h->limits(0, hhi);
    h->moveDelta(hline);
    h->pageDelta(hpage);
}

}  // namespace

// Each test makes its own window, and cleanup() closes it even after a failed check. The list, the
// page position and the settings belong to the engine and outlast the window, so tests that depend
// on them fill or empty the list themselves. Painting is forced with grab(), after which rowText()
// and cellColor() tell what the pane showed.
class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { startApplication(); }
    void cleanup() { closeMainWindow(); }

    void theWindowOpensMaximisedUnlessTheSettingsSayNo_data()
    {
        QTest::addColumn<int>("setting");
        QTest::newRow("OPENMAXIMIZED=Y or no settings file") << 1;
        QTest::newRow("OPENMAXIMIZED=N") << 0;
    }

    void theWindowOpensMaximisedUnlessTheSettingsSayNo()
    {
        QFETCH(int, setting);
        // The setting is read while the window is built, so it has to be in place before the
        // constructor runs.
        engine::setOpenMaximized(setting != 0);
        DMain w(nullptr, 502);
        QCOMPARE(w.isMaximized(), setting == 1);
        QVERIFY(w.isVisible());
        QCOMPARE(engine::listSize().totlines, 0L);  // -1 only while the window is first shown
        QCOMPARE(w.windowTitle(), QStringLiteral("KORVEX - Global Text Editor"));
    }

    void buttonsShareTheWidthInTheirOrder()
    {
        DMain* w = openMainWindow(700, 400);
        // The difference between outer and inner width is added so that the interior comes to
        // exactly 605, whatever border the window has.
        w->resize(605 + (w->width() - w->getInterior().width()), 400);
        QApplication::processEvents();
        QCOMPARE(w->getInterior().width(), 605);
        // 605 / 6 is 100 in whole numbers. The 5 pixels left over stay unused at the right instead
        // of widening a button.
        QCOMPARE(ui::shell().bwidth, 100);
        const int order[] = {105, 100, 101, 102, 103, 104};  // Setup, Begin, Exit, Print, About, Help
        for (int i = 0; i < 6; ++i) {
            // Moves the origin to the inner corner, so the expected rectangles can start at 0
            // whatever the border.
            const QRect r = w->controlWidget(order[i])->geometry().translated(-w->contentsRect().topLeft());
            QCOMPARE(r, QRect(i * 100, 0, 100, ui::shell().bheight));
        }
        // One and a half text lines, with the half rounded down: a text height of 15 gives 15 + 7
        // = 22.
        QCOMPARE(ui::shell().bheight, ui::shell().fcharheight + ui::shell().fcharheight / 2);
    }

    void aLowWindowKeepsItsButtonsWhereTheyWere()
    {
        DMain* w = openMainWindow(700, 400);
        const QRect before = w->controlWidget(104)->geometry();
        const int frame = w->frameGeometry().height() - w->height();  // the rule counts the outer height
        // An outer height of 150 is the last at which the buttons are left alone, although the
        // width has changed. One pixel more, below, lays them out again for the new width.
        w->resize(500, 150 - frame);
        QApplication::processEvents();
        QCOMPARE(ui::shell().mainSize.height(), 150);
        QCOMPARE(w->controlWidget(104)->geometry(), before);
        w->resize(500, 151 - frame);
        QApplication::processEvents();
        // Now a sixth of the narrower interior: for 500 pixels that is 83, where an interior of
        // 700 gave 116.
        QCOMPARE(w->controlWidget(104)->geometry().width(), w->getInterior().width() / 6);
    }

    void menuItemsShowTheirHelpOnTheStatusLine_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("Setup") << 802 << "Setup search/edit parameters";
        QTest::newRow("Begin") << 803 << "Begin search/edit";
        QTest::newRow("Undo last run") << 809 << "Take back the changes of the last run";
        QTest::newRow("Print") << 804 << "Print the current output window";
        QTest::newRow("Exit") << 805 << "Exit KORVEX for Windows";
        QTest::newRow("Help Contents") << 807 << "Display Help contents";
        QTest::newRow("About") << 808 << "Display copyright & version info";
    }

    void menuItemsShowTheirHelpOnTheStatusLine()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        DMain* w = openMainWindow(700, 400);
        // A text from before the menu was used. It has to come back once the menu is closed.
        w->pSB->setText("earlier");
        QAction* item = w->menu()->action(command);
        QVERIFY(item);
        item->hover();
        QCOMPARE(w->pSB->shownText(), text);
        for (QAction* title : w->menu()->bar()->actions()) {
            title->hover();  // a menu title changes nothing
            // Opening and closing each menu goes through the same steps as a user leaving it,
            // after which the help text has to be gone from the status line.
            title->menu()->popup(QPoint(0, 0));
            title->menu()->hide();
        }
        QCOMPARE(w->pSB->shownText(), QStringLiteral("earlier"));
    }

    // Alt and the title's letter open each menu; within a menu every item has
    // a letter of its own, so that the letter runs it rather than moving
    // between two items that share it.
    void everyMenuIsReachableFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("Action") << int(Qt::Key_A) << "&Action";
        QTest::newRow("Help") << int(Qt::Key_H) << "&Help";
    }

    void everyMenuIsReachableFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(QString, title);
        DMain* w = openMainWindow(700, 400);
        // The Alt shortcut reaches the menu bar of the active window, so the test waits for
        // activation before sending the key.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QMenu* menu = nullptr;
        for (QAction* a : w->menu()->bar()->actions())
            if (a->text() == title) menu = a->menu();
        QVERIFY(menu);
        QTest::keyClick(w, Qt::Key(key), Qt::AltModifier);
        // The menu may open a little later than the key press, so the check is repeated while
        // events run.
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(menu));
        QSet<QChar> letters;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            const qsizetype amp = item->text().indexOf('&');
            // The ampersand must be followed by a character, since one at the end marks no letter.
            // On failure the message names the item.
            QVERIFY2(amp >= 0 && amp + 1 < item->text().size(), qPrintable(item->text()));
            // Lowered because "E" and "e" are the same key, so two items differing only in case
            // would still collide.
            const QChar letter = item->text().at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(item->text()));
            letters.insert(letter);
        }
        // The popup is closed here so that it does not stay open while cleanup() takes its window
        // away.
        menu->hide();
    }

    void thePaneFitsBetweenTheBarAndTheStatusLine()
    {
        DMain* w = openMainWindow(800, 500);
        GTextPane* pane = w->Pane1;
        QVERIFY(pane);
        // What is left for the pane: the interior less the status line, the button bar and two
        // pixels.
        const int avail = w->getInterior().height() - ui::shell().sSize.height() - ui::shell().bheight - 2;
        // Two lines fewer than would fit. With 400 pixels and a text height of 15, 26 lines fit
        // and numlines is 24.
        QCOMPARE(engine::page().numlines, long(avail / ui::shell().fcharheight - 2));
        QCOMPARE(engine::page().numcols, long(w->getInterior().width() / ui::shell().fcharwidth - 2));
        // The height is rounded down to whole lines: in that example the pane is 26 * 15 = 390
        // pixels high, and the 10 left over stay free above the status line.
        QCOMPARE(pane->getExterior(), QRect(0, ui::shell().bheight + 1, w->getInterior().width(),
                                            ui::shell().fcharheight * (avail / ui::shell().fcharheight)));
        // The cell grid is somewhat larger than the page: one row more than numlines, and below,
        // four columns more than numcols.
        QCOMPARE(pane->rows(), int(engine::page().numlines + 1));
        QCOMPARE(pane->cols(), int(engine::page().numcols + 4));
        QVERIFY(pane->getExterior().bottom() < w->pSB->getExterior().top());
    }

    void aWideWindowShowsAtMost283Columns()
    {
        DMain* w = openMainWindow(300 * 9, 400);
        // Makes sure the window is wide enough for the limit to matter. At 9 pixels a character,
        // 2700 pixels would give 300 - 2 = 298 columns, but the font's real width is not fixed
        // here.
        QVERIFY(w->getInterior().width() / ui::shell().fcharwidth - 2 > maxVisibleColumns);
        QCOMPARE(engine::page().numcols, maxVisibleColumns);
        fillOutput(3, 600);
        w->Pane1->invalidate(true);
        w->Pane1->grab();  // a paint
        // The lines are 600 characters long, so it is the column limit that cuts them and not the
        // end of the text.
        QCOMPARE(w->Pane1->rowText(0).size(), qsizetype(maxVisibleColumns));
        QCOMPARE(w->Pane1->rowText(2).size(), qsizetype(maxVisibleColumns));
    }

    void thePageShowsTheListInItsColours()
    {
        DMain* w = openMainWindow(800, 500);
        delArray();
        infoline("No more files.");
        char text[] = "abc match def";
        // The two numbers are where the colour changes: "match" begins at 4 and ends before 9. The
        // checks below therefore look at 3, 4 and 9, the cells on either side of the changes.
        addline(text, engine::settings().dataLineColor, 4, engine::settings().matchPhraseColor, 9,
                engine::settings().dataLineColor);
        w->Pane1->grab();
        QCOMPARE(w->Pane1->rowText(0), QByteArray("No more files."));
        QCOMPARE(w->Pane1->rowText(1), QByteArray("abc match def"));
        QCOMPARE(w->Pane1->cellColor(0, 0), ui::shell().colors[engine::settings().infoColor]);
        QCOMPARE(w->Pane1->cellColor(1, 3), ui::shell().colors[engine::settings().dataLineColor]);
        QCOMPARE(w->Pane1->cellColor(1, 4), ui::shell().colors[engine::settings().matchPhraseColor]);
        QCOMPARE(w->Pane1->cellColor(1, 9), ui::shell().colors[engine::settings().dataLineColor]);
        // The row after the last entry stays empty, with nothing left over from an earlier paint.
        QCOMPARE(w->Pane1->rowText(2), QByteArray());
    }

    // UTF-8 shows as its characters, one cell each; the highlight (byte
    // offsets in the record) lies on the characters it covers, on the cells
    // and in the drawn picture, also when the page is scrolled sideways.
    void aUtf8LineShowsItsCharactersWithTheHighlightOnThem()
    {
        DMain* w = openMainWindow(800, 500);
        delArray();
        // The longest line is checked below, so lines added by earlier tests must not count in it.
        engine::measureAfresh();
        char text[] = "Grüße aus Köln, € — Ω";  // "Köln": bytes 12 to 17, cells 10 to 14
        // Copied before addline() is given the writable buffer, so the comparison rests on the
        // original text.
        const QByteArray record(text);
        addline(text, engine::settings().dataLineColor, 12, engine::settings().matchPhraseColor, 17,
                engine::settings().dataLineColor);
        // In the 29 bytes the letters ü, ß, ö and Ω take two each, and € and the dash three each,
        // which is 8 more than the number of characters.
        QCOMPARE(engine::listSize().longest, 21L);  // characters, not the 29 bytes
        GTextPane* pane = w->Pane1;

        // Lists the columns of the first row that have the highlight's colour, so a cell coloured
        // by mistake shows up as well as one left out.
        const auto matchCells = [&] {
            QList<int> at;
            for (int c = 0; c < pane->cols(); ++c)
                if (pane->cellColor(0, c) == ui::shell().colors[engine::settings().matchPhraseColor]) at << c;
            return at;
        };
        pane->grab();
        QCOMPARE(pane->rowText(0), record);
        QCOMPARE(pane->cellGlyph(0, 2), U'ü');
        QCOMPARE(pane->cellGlyph(0, 20), U'Ω');
        // The two bytes too many before "Köln", from ü and ß, turn byte 12 into cell 10. The ö
        // adds a third, so the end at byte 17 becomes cell 14, which is no longer coloured.
        QCOMPARE(matchCells(), (QList<int>{10, 11, 12, 13}));

        // The picture: red ink (the highlight's colour, smoothed at its edges)
        // lies over cells 10 to 13 only; the rest of the line is black.
        QCOMPARE(ui::shell().colors[engine::settings().matchPhraseColor], zColor(255, 0, 0));
        const QImage picture = pane->grab().toImage();
        // The text starts half a cell in from the pane's left and upper edges, so cell c begins at
        // left + c * cw.
        const int cw = pane->cellWidth(), left = cw / 2, top = pane->cellHeight() / 2;
        // Both start outside the picture on the wrong side, so a line with no red in it fails the
        // check below.
        int firstX = picture.width(), lastX = -1;
        for (int y = top; y < top + pane->cellHeight(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor p = picture.pixelColor(x, y);
                // Black, grey and white have equal channels and give 0, pure red gives 255. The
                // threshold lets strong edge pixels count, such as (255, 150, 150) with 105, and
                // leaves out the faintest.
                if (p.red() - std::max(p.green(), p.blue()) > 80)
                    firstX = std::min(firstX, x), lastX = std::max(lastX, x);
            }
        // The first red pixel must lie within cell 10 and the last within cell 13. With cells 8
        // pixels wide that means x from 84 to 91 and from 108 to 115.
        QVERIFY2(
            firstX >= left + 10 * cw && firstX < left + 11 * cw && lastX >= left + 13 * cw &&
                lastX < left + 14 * cw,
            qPrintable(
                QStringLiteral("highlight drawn at x %1..%2, cell width %3").arg(firstX).arg(lastX).arg(cw)));

        engine::setPagePosition(engine::page().vpos, 3);  // from "ß" on
        pane->grab();
        QCOMPARE(pane->rowText(0), QByteArray("ße aus Köln, € — Ω"));
        // The sideways position counts characters, not bytes: cells 10 to 13 move left by 3. At
        // position 11 below, the K lies off the page and the other three letters start at cell 0.
        QCOMPARE(matchCells(), (QList<int>{7, 8, 9, 10}));
        engine::setPagePosition(engine::page().vpos, 11);  // from inside the highlight
        pane->grab();
        QCOMPARE(pane->rowText(0), QByteArray("öln, € — Ω"));
        QCOMPARE(matchCells(), (QList<int>{0, 1, 2}));

        // The pane's font has the characters: none falls back to another font or a box.
        const QRawFont raw = QRawFont::fromFont(ui::shell().fixedFont.qfont());
        for (char32_t c : {U'ä', U'ß', U'€', U'—', U'Ω'}) QVERIFY(raw.supportsCharacter(uint(c)));
    }

    void positionsOutsideTheListAreCorrected()
    {
        DMain* w = openMainWindow(800, 500);
        fillOutput(100, 10);
        // Both numbers lie outside: the list has 100 entries and no line reaches column 600. They
        // are passed on purpose and looked at after a paint.
        engine::setPagePosition(101, 600);
        w->Pane1->grab();
        QCOMPARE(engine::page().vpos, 100 - engine::page().numlines + 20);
        // The sideways limit shrinks as the page gets wider, and max() keeps it from going below
        // 0.
        QCOMPARE(engine::page().hpos, std::max(0L, 583 - engine::page().numcols));
        QCOMPARE(w->Pane1->rowText(0), QByteArray());  // past the end: an empty page

        delArray();
        // With no entries there is no end to measure against, so the 5 has to survive the paint.
        engine::setPagePosition(5, engine::page().hpos);
        w->Pane1->grab();
        QCOMPARE(engine::page().vpos, 5L);  // an empty list changes nothing
        QCOMPARE(w->Pane1->rowText(0), QByteArray());
    }

    void keysMoveThePage_data()
    {
        QTest::addColumn<bool>("vertical");  // which bar the key should move
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("end");
        // Vertical 0..82, line 5, page 19 (100 entries, 20 per page); horizontal 0..80, line 10, page 69.
        QTest::newRow("PgDn 0") << true << 0 << int(VK_NEXT) << false << true << 19;
        // A full step fits here, 57 + 19 = 76. From 76 the next row would reach 95 and is held at
        // the limit of 82.
        QTest::newRow("PgDn 57") << true << 57 << int(VK_NEXT) << false << true << 76;
        QTest::newRow("PgDn 76") << true << 76 << int(VK_NEXT) << false << true << 82;
        // A key that cannot move the bar any further counts as not used, which is the second flag
        // in the row.
        QTest::newRow("PgDn at end") << true << 82 << int(VK_NEXT) << false << false << 82;
        QTest::newRow("PgUp 30") << true << 30 << int(VK_PRIOR) << false << true << 11;
        QTest::newRow("PgUp 10") << true << 10 << int(VK_PRIOR) << false << true << 0;
        QTest::newRow("PgUp at start") << true << 0 << int(VK_PRIOR) << false << false << 0;
        QTest::newRow("Down 80") << true << 80 << int(VK_DOWN) << false << true << 82;
        // Ctrl makes no difference to the arrow keys: 10 + 5 = 15, one line step.
        QTest::newRow("Ctrl+Down 10") << true << 10 << int(VK_DOWN) << true << true << 15;
        QTest::newRow("Up 3") << true << 3 << int(VK_UP) << false << true << 0;
        QTest::newRow("Up at start") << true << 0 << int(VK_UP) << false << false << 0;
        QTest::newRow("Ctrl+End") << true << 0 << int(VK_END) << true << true << 82;
        QTest::newRow("Ctrl+Home") << true << 40 << int(VK_HOME) << true << true << 0;
        QTest::newRow("Ctrl+Home at start") << true << 0 << int(VK_HOME) << true << false << 0;
        QTest::newRow("Right") << false << 0 << int(VK_RIGHT) << false << true << 10;
        QTest::newRow("Right 75") << false << 75 << int(VK_RIGHT) << false << true << 80;
        QTest::newRow("Left at start") << false << 0 << int(VK_LEFT) << false << false << 0;
        // With Ctrl the page keys work the horizontal bar: from 0 by one page to 69, and from 20
        // to 89, held at 80.
        QTest::newRow("Ctrl+PgDn") << false << 0 << int(VK_NEXT) << true << true << 69;
        QTest::newRow("Ctrl+PgDn 20") << false << 20 << int(VK_NEXT) << true << true << 80;
        // Unlike the plain page keys, this one counts as used even though the bar is already at
        // its start, so the page position is set to 0 all the same.
        QTest::newRow("Ctrl+PgUp at start") << false << 0 << int(VK_PRIOR) << true << true << 0;
        // One page back from 75 is 75 - 69 = 6, so the start is not reached.
        QTest::newRow("Ctrl+PgUp 75") << false << 75 << int(VK_PRIOR) << true << true << 6;
        QTest::newRow("End") << false << 0 << int(VK_END) << false << true << 80;
        QTest::newRow("Home") << false << 30 << int(VK_HOME) << false << true << 0;
        QTest::newRow("End at end") << false << 80 << int(VK_END) << false << false << 80;
    }

    void keysMoveThePage()
    {
        QFETCH(bool, vertical);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(bool, used);
        QFETCH(int, end);
        DMain* w = openMainWindow(800, 500);
        GTextPane* pane = w->Pane1;
        setRanges(pane, 82, 5, 19, 80, 10, 69);
        zScrollInfo* bar = vertical ? pane->scrollBarVert() : pane->scrollBarHoriz();
        zScrollInfo* other = vertical ? pane->scrollBarHoriz() : pane->scrollBarVert();
        bar->pos(start);
        // The second bar is parked at 7, inside both ranges, so a key that moves the wrong bar is
        // noticed.
        other->pos(7);
        // No bar position can be -1, so the value shows afterwards whether the key wrote to the
        // page at all.
        engine::setPagePosition(-1, -1);  // a used key sets the position it moves
        zKeyEvt e(key, ctrl);
        QCOMPARE(scrollerOf(pane)->processKeyboard(&e), used ? 1 : 0);
        QCOMPARE(bar->pos(), end);
        QCOMPARE(other->pos(), 7);
        if (used)
            QCOMPARE(vertical ? engine::page().vpos : engine::page().hpos, long(end));
        else
            QCOMPARE(vertical ? engine::page().vpos : engine::page().hpos, -1L);
    }

    void emptyRangesDisableKeys_data()
    {
        QTest::addColumn<bool>("verticalEmpty");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        // When the vertical range is empty no key is used, not even Right, although the horizontal
        // bar still has 80 positions in these rows.
        QTest::newRow("all fit: Down") << true << int(VK_DOWN) << false;
        QTest::newRow("all fit: Right") << true << int(VK_RIGHT) << false;
        QTest::newRow("all fit: F1") << true << int(VK_F1) << false;
        // Here the list can scroll up and down but not sideways. The sideways keys are refused,
        // and so is F1, which works when both ranges have room.
        QTest::newRow("narrow: Left") << false << int(VK_LEFT) << false;
        QTest::newRow("narrow: Home") << false << int(VK_HOME) << false;
        QTest::newRow("narrow: End") << false << int(VK_END) << false;
        QTest::newRow("narrow: Ctrl+PgUp") << false << int(VK_PRIOR) << true;
        QTest::newRow("narrow: Ctrl+PgDn") << false << int(VK_NEXT) << true;
        QTest::newRow("narrow: F1") << false << int(VK_F1) << false;
    }

    void emptyRangesDisableKeys()
    {
        QFETCH(bool, verticalEmpty);
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        DMain* w = openMainWindow(800, 500);
        // One range is 0 and the other keeps its usual size, so just one of the two bars is empty
        // in a row.
        setRanges(w->Pane1, verticalEmpty ? 0 : 82, 5, 19, verticalEmpty ? 80 : 0, 10, 69);
        zKeyEvt e(key, ctrl);
        QCOMPARE(scrollerOf(w->Pane1)->processKeyboard(&e), 0);
    }

    void f1OpensTheHelpContentsAndGivesTheFocusBack()
    {
        engine::setHelpFile(KORVEXW_HELP_FILE);
        DMain* w = openMainWindow(800, 500);
        // Both ranges need room, because F1 is not taken while either is empty.
        setRanges(w->Pane1, 82, 5, 19, 80, 10, 69);
        // Remembered before the key so that a window that has newly appeared can be told from
        // those already there, without knowing its class.
        const QWidgetList before = QApplication::topLevelWidgets();
        zKeyEvt e(VK_F1, false);
        QCOMPARE(scrollerOf(w->Pane1)->processKeyboard(&e), 1);
        bool helpShown = false;
        for (QWidget* t : QApplication::topLevelWidgets())
            helpShown = helpShown || (t->isVisible() && !before.contains(t));
        QVERIFY(helpShown);
        // Asks the window for its own focus widget, which holds even when the window is not the
        // active one.
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->Pane1));
        // The help window is separate from the main window that cleanup() closes, so it is ended
        // here.
        helpQuit();
    }

    void realKeyPressesReachTheScroller()
    {
        DMain* w = openMainWindow(800, 500);
        setRanges(w->Pane1, 82, 5, 19, 80, 10, 69);
        // Sent through Qt to the pane itself, where the tests above call the scroller directly.
        // One line step takes the bar from 0 to 5.
        QTest::keyClick(w->Pane1, Qt::Key_Down, Qt::ShiftModifier);  // Shift is not looked at
        QCOMPARE(w->Pane1->scrollBarVert()->pos(), 5);
        QTest::keyClick(w->Pane1, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w->Pane1->scrollBarVert()->pos(), 82);
        QCOMPARE(engine::page().vpos, 82L);
        // Without Ctrl the same key goes to the end of the horizontal bar, so the bar at 80 is the
        // other one.
        QTest::keyClick(w->Pane1, Qt::Key_End);
        QCOMPARE(engine::page().hpos, 80L);
    }

    void theWheelScrollsTheList()
    {
        DMain* w = openMainWindow(800, 500);
        fillOutput(300, 20);
        // The ranges are worked out from the list and the page, so this has to follow the filling.
        // Without room in the range the wheel would have nothing to move.
        setOutputScrollRanges();
        engine::setPagePosition(0, engine::page().hpos);
        // An angle of -120 is one notch towards the user. How many lines that makes depends on the
        // desktop's settings, so the test asks just for movement and for bar and page to agree.
        QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->Pane1, &down);
        QVERIFY(engine::page().vpos > 0);
        QCOMPARE(engine::page().vpos, long(w->Pane1->scrollBarVert()->pos()));
    }

    void draggingTheThumbRedrawsOnlyOnRelease()
    {
        DMain* w = openMainWindow(800, 500);
        fillOutput(40000, 20);  // far beyond 16-bit positions
        setOutputScrollRanges();
        QScrollBar* bar = w->Pane1->scrollBarVert()->bar();
        // The same rule that gives 82 for 100 entries and 20 lines per page: 100 - 20 + 2.
        QCOMPARE(bar->maximum(), int(40000 - engine::page().numlines + 2));
        engine::setPagePosition(0, engine::page().hpos);
        bar->setSliderDown(true);
        // While the slider is held down its position moves ahead of the bar's value, so the page
        // stays at 0. Letting go makes the position the value, and the page follows in one step.
        bar->setSliderPosition(35000);
        QCOMPARE(engine::page().vpos, 0L);
        bar->setSliderDown(false);
        QCOMPARE(engine::page().vpos, 35000L);
        w->Pane1->grab();
        // The lines made by fillOutput() begin with their own index, so the top row tells which
        // entry is shown.
        QCOMPARE(w->Pane1->rowText(0).left(5), QByteArray("35000"));
    }

    void aResizeStartsAFreshPaneAtTheTop()
    {
        DMain* w = openMainWindow(800, 500);
        fillOutput(300, 20);
        setOutputScrollRanges();
        // Moves the page off the top first, since otherwise the 0 checked after the resize would
        // prove nothing.
        QTest::keyClick(w->Pane1, Qt::Key_PageDown);
        QVERIFY(engine::page().vpos > 0);
        // Kept for comparison only, as the resize may destroy this pane.
        GTextPane* before = w->Pane1;
        w->resize(820, 520);
        QApplication::processEvents();
        QVERIFY(w->Pane1 != nullptr);
        // A new pane can be placed at the address of the old one, so equal pointers do not mean
        // that it was kept. The page position decides in that case.
        QVERIFY(w->Pane1 != before || engine::page().vpos == 0);
        QCOMPARE(engine::page().vpos, 0L);
        // The bar's range is worked out again for the new page height, though the list itself has
        // not changed.
        QCOMPARE(w->Pane1->scrollBarVert()->hi(), int(300 - engine::page().numlines + 2));
    }

    void centringKeepsTheWindowOnTheScreen()
    {
        DMain* w = openMainWindow(400, 300);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // The window is 400 wide and starts 200 before the screen's right edge, so its middle lies
        // on that edge and a centred dialog would stick out by half.
        w->move(screen.width() - 200, 100);
        zFormDialog dialog(w, 505);
        centerWindow(&dialog, 1);
        // QRect's right() is the last column inside, hence the 1 added to reach the edge.
        QCOMPARE(dialog.getExterior().right() + 1, screen.width());  // pushed left to end at the edge

        zFormDialog big(w, 502);
        // Larger than the screen both ways, so it cannot fit anywhere. The upper left corner is
        // the part kept visible, whichever value the second argument has.
        big.resize(screen.width() + 50, screen.height() + 50);
        centerWindow(&big, 1);
        QCOMPARE(big.getExterior().topLeft(), QPoint(0, 0));
        centerWindow(&big, 0);
        QCOMPARE(big.getExterior().topLeft(), QPoint(0, 0));
    }

    void aTinyWindowWritesNoLine()
    {
        DMain* w = openMainWindow(300, 200);
        fillOutput(10, 5);
        // Too low for the bar, the status line and a row of text, so the page's line count drops
        // to 0 or below. Painting must cope with that and write no row, although the list has
        // entries.
        w->resize(300, 40);
        QApplication::processEvents();
        QVERIFY(engine::page().numlines <= 0);
        w->Pane1->grab();
        QCOMPARE(w->Pane1->rowText(0), QByteArray());
    }

    void exitByMenuButtonOrCloseBoxEndsTheLoop_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("button") << "button";
        QTest::newRow("close box") << "close";
    }

    void exitByMenuButtonOrCloseBoxEndsTheLoop()
    {
        QFETCH(QString, how);
        DMain* w = openMainWindow(400, 300);
        QVERIFY(!app->quitRequested());
        if (how == "menu")
            w->menu()->action(805)->trigger();
        else if (how == "button")
            button(w, 101)->click();
        else
            w->close();
        // The three ways out end in the same request, which the event loop looks at. The window
        // itself need not be gone yet.
        QVERIFY(app->quitRequested());
        // If the request were left standing, the next row would fail at its opening check and
        // later loops would end at once.
        app->go();  // returns at once, the request used up
        QVERIFY(!app->quitRequested());
    }

    void aButtonPressedWhileThePaneHasTheFocusStillClicks()
    {
        // The pane takes the focus back at every paint; the focus leaving it
        // must not make it paint, or the pressed button loses its press.
        DMain* w = openMainWindow(400, 300);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->Pane1->setFocus();
        QApplication::processEvents();
        QVERIFY(w->Pane1->hasFocus());
        QPushButton* exit = button(w, 101);
        // Press and release are sent apart, with the due events handled between them, because a
        // paint coming in just there is what could take the focus from the button.
        QTest::mousePress(exit, Qt::LeftButton);
        QApplication::processEvents();  // any paint that is due
        QTest::mouseRelease(exit, Qt::LeftButton);
        // The request shows that the click arrived, since button 101 is the exit button.
        QVERIFY(app->quitRequested());
        app->go();  // uses the request up
    }

    void clickingTheStatusLineOrTheWindowLeavesTheKeysWithThePane()
    {
        DMain* w = openMainWindow(400, 300);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->Pane1->setFocus();
        QVERIFY(w->Pane1->hasFocus());
        QTest::mouseClick(w->pSB, Qt::LeftButton);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->Pane1));
        // The bar covers the rows from 0 to bheight - 1 and the pane starts at bheight + 1, which
        // leaves a single row of the window itself in between.
        const QPoint form =
            w->contentsRect().topLeft() + QPoint(5, ui::shell().bheight);  // between the bar and the pane
        // Confirms that no child lies at this point, as the click would otherwise test that child
        // and not the window.
        QVERIFY(!w->childAt(form));
        QTest::mouseClick(w, Qt::LeftButton, {}, form);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->Pane1));
    }

    // The step works once in a whole process, so no other test may have called it before. This one
    // stands last because QtTest runs the slots in the order they are declared.
    void theExitStepRunsOnce()
    {
        fillOutput(3, 5);
        pgmQuit();
        QCOMPARE(engine::listSize().totlines, 0L);
        // The list is filled again so that a second clearing would show.
        fillOutput(2, 5);
        pgmQuit();
        QCOMPARE(engine::listSize().totlines, 2L);  // the second call does nothing
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
