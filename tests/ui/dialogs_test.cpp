// The parameters dialog (DEntry through clickedSetup) and the confirmation
// dialog (DReplace through the engine's port).
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "gui_port.h"
#include "services.h"
#include "ui_fixture.h"
#include "zapp/zmessage.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <cstring>
#include <functional>

using namespace ui_testing;

namespace {

// Null when id is not a line edit. The steps use the result unchecked, so id must be one of the
// text fields: 106 the path, 107 the search string, 108 the replacement.
QLineEdit* field(zFormDialog* d, int id)
{
    return qobject_cast<QLineEdit*>(d->controlWidget(id));
}
// The widget that holds the keyboard focus for a field: its drop-down.
QWidget* focusOf(QWidget* w)
{
    // A widget with a focus proxy hands the focus on, so focusWidget() reports the proxy and
    // comparing it with the field itself would fail.
    return w && w->focusProxy() ? w->focusProxy() : w;
}
// The boxes are 109 to 114 in a row and 121, the regular expression, apart from them. Box 111 is
// the prompt, stored inverted in options.y.
QCheckBox* box(zFormDialog* d, int id)
{
    return qobject_cast<QCheckBox*>(d->controlWidget(id));
}

// The record the engine starts from when no settings file was read.
void defaultRecord()
{
    // The record is shared by the whole program, so init() puts it back before each test. The
    // search string starts empty, which OK refuses; tests that press OK therefore supply one first
    // or type it.
    std::strcpy(engine::runRequest().params.kvwpath, "*.*");
    engine::runRequest().params.kvwsearch[0] = engine::runRequest().params.kvwrep[0] = '\0';
    engine::runRequest().options.ignorecase = engine::runRequest().options.deleting =
        engine::runRequest().options.y = engine::runRequest().options.testmode =
            engine::runRequest().options.recurse = engine::runRequest().options.names =
                engine::runRequest().options.regex = 0;
}

// The record reads "the cat sat", with the match at cells 4 to 6. The replacement has the match's
// length, so the preview keeps the same cells. With replacing false the replacement is still
// filled in, but preview is off.
ConfirmText proposal(bool replacing)
{
    ConfirmText t;
    t.before = "the ";
    t.match = "cat";
    t.after = " sat\r\n";
    t.question = replacing ? " Replace the above record with the following?" : " Delete the above record?";
    t.preview = replacing;
    t.replacement = "dog";
    return t;
}

}  // namespace

// The dialogs are modal, so a test hands its step to whenDialogRuns before the call that opens the
// dialog. The step has to end the dialog, or that call does not return. It copies what it sees
// into locals, and the checks follow after the call: a QCOMPARE failing inside the lambda would
// leave just the lambda, with the dialog still open.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The main window must exist before the tests run, since the dialogs take ui::shell().mWin as
    // their parent.
    void initTestCase()
    {
        startApplication();
        openMainWindow(700, 500);
    }
    void init() { defaultRecord(); }
    // QtTest calls this after a failed test as well, so a step whose dialog did not open is not
    // left for the next test.
    void cleanup() { cancelDialogSteps(); }
    void cleanupTestCase() { closeMainWindow(); }

    // The step looks at the untouched dialog and leaves with button 2, Cancel. clickedSetup gives
    // 1 for a cancelled dialog and 0 for an accepted one.
    void opensWithTheRecordAndPromptChecked()
    {
        bool checked[6] = {};
        QString path, search, rep;
        bool pathSelected = false, focusInPath = false;
        whenDialogRuns([&](zFormDialog* d) {
            path = field(d, 106)->text();
            // The whole path must be selected, so that typing at once replaces it.
            pathSelected = field(d, 106)->selectedText() == path;
            focusInPath = d->focusWidget() == focusOf(field(d, 106));
            search = field(d, 107)->text();
            rep = field(d, 108)->text();
            for (int i = 0; i < 6; ++i) checked[i] = box(d, 109 + i)->isChecked();
            button(d, 2)->click();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 1);
        QCOMPARE(path, QStringLiteral("*.*"));
        QVERIFY(pathSelected);
        QVERIFY(focusInPath);
        QCOMPARE(search, QString());
        QCOMPARE(rep, QString());
        // Index 2 is box 111. It is checked although options.y is 0, because the box asks the
        // opposite of what the flag holds.
        const bool expected[6] = {false, false, true, false, false, false};  // only "Prompt before action"
        for (int i = 0; i < 6; ++i) QCOMPARE(checked[i], expected[i]);
    }

    // Three boxes are set away from their start and three are left alone, so the checks show both
    // that the changes arrive and that they do not spill into deleting, testmode or names.
    // Clearing box 111 is what turns y to 1.
    void okStoresTheFieldsAndTheInvertedPromptBox()
    {
        whenDialogRuns([&](zFormDialog* d) {
            field(d, 106)->clear();
            type(field(d, 106), QStringLiteral("c:\\src\\*.c"));
            type(field(d, 107), QStringLiteral("  needle  "));
            type(field(d, 108), QStringLiteral("thread"));
            box(d, 109)->setChecked(true);
            box(d, 111)->setChecked(false);  // do not ask
            box(d, 113)->setChecked(true);
            button(d, 1)->click();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 0);
        QCOMPARE(QByteArray(engine::runRequest().params.kvwpath),
                 QByteArray("C:\\SRC\\*.C"));  // typed into an upper-case field
        QCOMPARE(QByteArray(engine::runRequest().params.kvwsearch),
                 QByteArray("  needle  "));  // blanks are the run's to trim
        QCOMPARE(QByteArray(engine::runRequest().params.kvwrep), QByteArray("thread"));
        QCOMPARE(engine::runRequest().options.ignorecase, short(1));
        QCOMPARE(engine::runRequest().options.y, short(1));
        QCOMPARE(engine::runRequest().options.recurse, short(1));
        QCOMPARE(engine::runRequest().options.deleting, short(0));
        QCOMPARE(engine::runRequest().options.testmode, short(0));
        QCOMPARE(engine::runRequest().options.names, short(0));
    }

    void emptyRequiredFieldsKeepTheDialogOpen_data()
    {
        QTest::addColumn<int>("emptyField");
        QTest::newRow("path") << 106;
        QTest::newRow("search string") << 107;
    }

    // OK with a required field empty must keep the dialog running and move the focus to that
    // field. The other required field is filled, the path by init() and the search string here, so
    // a single field can be the cause.
    void emptyRequiredFieldsKeepTheDialogOpen()
    {
        QFETCH(int, emptyField);
        std::strcpy(engine::runRequest().params.kvwsearch, "x");
        bool stillOpen = false;
        QWidget *focused = nullptr, *focusedField = nullptr;
        whenDialogRuns([&](zFormDialog* d) {
            focusedField = focusOf(field(d, emptyField));
            // Puts the focus elsewhere first; otherwise finding it in the empty field would prove
            // nothing.
            d->controlWidget(108)->setFocus();
            field(d, emptyField)->clear();
            button(d, 1)->click();
            // Read directly after the first OK, since the second one ends the modal state.
            stillOpen = d->inModal();
            focused = d->focusWidget();
            // Filling the field lets the second OK end the dialog. The path takes "given" in lower
            // case because it has neither a drive nor a backslash that would make it a DOS path.
            field(d, emptyField)->setText(QStringLiteral("given"));
            button(d, 1)->click();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 0);
        QVERIFY(stillOpen);
        QCOMPARE(focused, focusedField);
        QCOMPARE(emptyField == 106 ? QByteArray(engine::runRequest().params.kvwpath)
                                   : QByteArray(engine::runRequest().params.kvwsearch),
                 QByteArray("given"));
    }

    // The replacement begins as "old", so an empty result shows that the cleared field was really
    // stored and not skipped.
    void anEmptyReplacementIsAccepted()
    {
        std::strcpy(engine::runRequest().params.kvwsearch, "x");
        std::strcpy(engine::runRequest().params.kvwrep, "old");
        whenDialogRuns([&](zFormDialog* d) {
            field(d, 108)->clear();
            // Sent to the focused widget, as a real key would be, so the key has to find its way
            // from there to the default button.
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);  // Enter: the default button, OK
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 0);
        QCOMPARE(QByteArray(engine::runRequest().params.kvwrep), QByteArray());
    }

    void cancelLeavesTheRecordAsItWas_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("Close") << "close";
    }

    // Changes the three texts and the seven boxes, then leaves in one of three ways; each must
    // return 1 and store nothing.
    void cancelLeavesTheRecordAsItWas()
    {
        QFETCH(QString, how);
        std::strcpy(engine::runRequest().params.kvwsearch, "keep");
        whenDialogRuns([&](zFormDialog* d) {
            field(d, 106)->setText("OTHER");
            field(d, 107)->setText("other");
            field(d, 108)->setText("other");
            // This covers 109 to 114. Box 121 is outside that range and is toggled separately.
            for (int i = 0; i < 6; ++i) box(d, 109 + i)->toggle();
            box(d, 121)->toggle();
            if (how == "cancel")
                button(d, 2)->click();
            else if (how == "escape")
                QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
            else
                d->close();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 1);
        QCOMPARE(QByteArray(engine::runRequest().params.kvwpath), QByteArray("*.*"));
        QCOMPARE(QByteArray(engine::runRequest().params.kvwsearch), QByteArray("keep"));
        QCOMPARE(QByteArray(engine::runRequest().params.kvwrep), QByteArray());
        // The flags start at 0, so a stored toggle would show in the sum. That includes y, which
        // unchecking the prompt would have set to 1.
        QCOMPARE(engine::runRequest().options.ignorecase + engine::runRequest().options.deleting +
                     engine::runRequest().options.y + engine::runRequest().options.testmode +
                     engine::runRequest().options.recurse + engine::runRequest().options.names +
                     engine::runRequest().options.regex,
                 0);
    }

    void theRegularExpressionBoxStartsFromTheSettingsAndSetsTheFlag_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("startsChecked");
        QTest::newRow("REGEXOPT=Y") << "REGEXOPT=Y" << true;
        QTest::newRow("REGEXOPT=N") << "REGEXOPT=N" << false;
    }

    // Follows one setting from the settings line to the box and back to the record. For REGEXOPT=Y
    // the flag starts at 0, the line makes it 1, the box opens checked, the toggle clears it and
    // OK stores 0. The N case runs the other way.
    void theRegularExpressionBoxStartsFromTheSettingsAndSetsTheFlag()
    {
        QFETCH(QString, setting);
        QFETCH(bool, startsChecked);
        engine::runRequest().options.regex = startsChecked ? 0 : 1;  // the settings line must be what decides
        // Kept in a named variable because parseIniLine is given a pointer into a writable buffer,
        // which must live through the call.
        QByteArray line = setting.toLatin1();
        parseIniLine(line.data());
        std::strcpy(engine::runRequest().params.kvwsearch, "x");
        QString text;
        bool shown = false, checkedAtFirst = false, belowNames = false, aboveButtons = false;
        whenDialogRuns([&](zFormDialog* d) {
            QCheckBox* regexBox = box(d, 121);
            text = regexBox->text();
            shown = regexBox->isVisible();
            checkedAtFirst = regexBox->isChecked();
            // Box 114 is the last of the upper row of ids; the added box has to sit under it on
            // the same left edge and still end above the OK button.
            const QRect names = box(d, 114)->geometry(), own = regexBox->geometry();
            belowNames = own.top() >= names.bottom() && own.left() == names.left();
            aboveButtons = own.bottom() < button(d, 1)->geometry().top();
            regexBox->toggle();
            button(d, 1)->click();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 0);
        QCOMPARE(text, QStringLiteral("Regular e&xpression"));
        QVERIFY(shown);
        QVERIFY(belowNames);
        QVERIFY(aboveButtons);
        QCOMPARE(checkedAtFirst, startsChecked);
        QCOMPARE(engine::runRequest().options.regex, short(startsChecked ? 0 : 1));
        QCOMPARE(engine::runRequest().options.names, short(0));  // the box next to it is its own
    }

    // Types more than fits: 2 + 70 = 72 characters for a DOS path that stops at 64, and 520 for a
    // search string that stops at 512. The lengths are taken from the fields, and Cancel keeps the
    // texts out of the record.
    void fieldsTakeAtMostTheirLimit()
    {
        int pathLength = 0, searchLength = 0;
        whenDialogRuns([&](zFormDialog* d) {
            field(d, 106)->clear();
            type(field(d, 106), "c:" + QString(70, 'a'));
            type(field(d, 107), QString(520, 'b'));
            pathLength = int(field(d, 106)->text().size());
            searchLength = int(field(d, 107)->text().size());
            button(d, 2)->click();
        });
        clickedSetup(ui::shell().mWin);
        QCOMPARE(pathLength, 64);
        QCOMPARE(searchLength, 512);
    }

    // What is typed into the path field: the text it shows, what the run is
    // given in kvwpath and, where the run cannot search that as it stands,
    // the absolute path in longpath ("~" the test's home, "." its folder).
    void thePathFieldKeepsAHostPathsCaseAndLength_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kvwpath");
        QTest::addColumn<QString>("longpath");
        // One slash and 4095 letters make exactly 4096 characters. kvwpath receives the first 80
        // of them, so the whole path has to travel in longpath.
        const QString longHost = "/" + QString(4095, 'x');
        QTest::newRow("a drive's path in capitals") << "c:\\src\\*.c"
                                                    << "C:\\SRC\\*.C"
                                                    << "C:\\SRC\\*.C"
                                                    << "";
        QTest::newRow("a DOS path from the root") << "\\src\\Notes"
                                                  << "\\SRC\\NOTES"
                                                  << "\\SRC\\NOTES"
                                                  << "";
        // The drive takes three characters, which leaves 61 of the 70 letters within the limit of
        // 64.
        QTest::newRow("a DOS path cut to 64")
            << "c:\\" + QString(70, 'a') << "C:\\" + QString(61, 'A') << "C:\\" + QString(61, 'A') << "";
        // A short absolute path leaves longpath empty, because kvwpath already holds it whole. The
        // relative rows below need the absolute form.
        QTest::newRow("an absolute host path") << "/tmp/Notes/*.txt"
                                               << "/tmp/Notes/*.txt"
                                               << "/tmp/Notes/*.txt"
                                               << "";
        QTest::newRow("below the folder") << "./src/Main.c"
                                          << "./src/Main.c"
                                          << "./src/Main.c"
                                          << "./src/Main.c";
        QTest::newRow("above the folder") << "../Up/*.c"
                                          << "../Up/*.c"
                                          << "../Up/*.c"
                                          << "../Up/*.c";
        QTest::newRow("under home") << "~/Notes/*.txt"
                                    << "~/Notes/*.txt"
                                    << "~/Notes/*.txt"
                                    << "~/Notes/*.txt";
        QTest::newRow("the folder itself") << "."
                                           << "."
                                           << "."
                                           << ".";
        QTest::newRow("a plain relative name") << "Notes.TXT"
                                               << "Notes.TXT"
                                               << "Notes.TXT"
                                               << "Notes.TXT";
        QTest::newRow("a host path of 4096 characters")
            << longHost << longHost << longHost.left(80) << longHost;
        // 4099 characters are offered; the last three must be refused, so the results equal those
        // of the row above.
        QTest::newRow("no more than 4096") << longHost + "yyy" << longHost << longHost.left(80) << longHost;
    }

    void thePathFieldKeepsAHostPathsCaseAndLength()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, kvwpath);
        QFETCH(QString, longpath);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME");
        // Must be set before OK is pressed, since the expected value of a "~" path is built on
        // this temporary directory.
        qputenv("HOME", home.path().toLocal8Bit());
        std::strcpy(engine::runRequest().params.kvwsearch, "x");
        QString text, reopened;
        whenDialogRuns([&](zFormDialog* d) {
            field(d, 106)->clear();
            // Typed key by key, as a user types; a long path's first 4096
            // characters pasted, the rest typed.
            const qsizetype pasted = typed.size() < 100 ? 0 : std::min<qsizetype>(typed.size(), 4096);
            // For a short text nothing is inserted and the keys do all the work. For 4099
            // characters the first 4096 go in at once and "yyy" is typed against a full field.
            // Inserting also avoids thousands of single key events.
            field(d, 106)->insert(typed.left(pasted));
            type(field(d, 106), typed.mid(pasted));
            text = field(d, 106)->text();
            button(d, 1)->click();
            if (d->inModal()) button(d, 2)->click();  // refused: fail, do not wait
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 0);
        // A reference to the live record, not a copy. It still shows the first dialog's result at
        // the checks, because the second dialog is cancelled.
        const engine::Params& params = engine::runRequest().params;
        const QString folder = QDir::currentPath();
        QString expectedLong = longpath;
        if (longpath == ".")
            expectedLong = folder + "/";
        else if (longpath.startsWith("~"))
            expectedLong = home.path() + longpath.mid(1);
        else if (!longpath.isEmpty() && !longpath.startsWith("/"))
            expectedLong = folder + "/" + longpath;
        // Opens the dialog again to see where the field gets its text. Filled from kvwpath, a
        // 4096-character path would come back as 80; filled from longpath, "~" would come back
        // expanded.
        whenDialogRuns([&](zFormDialog* d) {
            reopened = field(d, 106)->text();
            button(d, 2)->click();
        });
        clickedSetup(ui::shell().mWin);
        qputenv("HOME", oldHome);
        QCOMPARE(text, shown);
        QCOMPARE(QString::fromUtf8(params.kvwpath), kvwpath);
        QCOMPARE(QString::fromStdString(params.longpath), expectedLong);
        QCOMPARE(reopened, shown);  // the field shows what was typed, not what it became
    }

    // The byte E9 is shown as é, which in UTF-8 is the two bytes C3 A9. Storing the shown text on
    // OK would change the search string, so an unedited field must give back the original single
    // byte.
    void anUntouchedFieldKeepsItsBytes()
    {
        std::strcpy(engine::runRequest().params.kvwsearch, "caf\xe9");  // not UTF-8: shown as Windows-1252
        QString shown;
        whenDialogRuns([&](zFormDialog* d) {
            shown = field(d, 107)->text();
            button(d, 1)->click();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 0);
        QCOMPARE(shown, QString::fromUtf8("caf\xc3\xa9"));
        QCOMPARE(QByteArray(engine::runRequest().params.kvwsearch), QByteArray("caf\xe9"));
    }

    // Button 115 must neither end the modal state nor put the fields back. The typed text is not
    // yet in the record, so finding it again in the field shows that the dialog was not filled
    // anew.
    void helpLeavesTheDialogOpenAndUnchanged()
    {
        std::strcpy(engine::runRequest().params.kvwsearch, "x");
        engine::setHelpFile(KORVEXW_HELP_FILE);  // the help engine opens its window
        bool stillOpen = false;
        QString afterHelp;
        whenDialogRuns([&](zFormDialog* d) {
            field(d, 107)->setText("typed");
            button(d, 115)->click();
            stillOpen = d->inModal();
            afterHelp = field(d, 107)->text();
            button(d, 2)->click();
        });
        QCOMPARE(clickedSetup(ui::shell().mWin), 1);
        QVERIFY(stillOpen);
        QCOMPARE(afterHelp, QStringLiteral("typed"));
        helpQuit();
    }

    // Measures the dialog while it runs, since its controls exist just for that time, and compares
    // once it is closed.
    void labelsAndLogosSitWhereTheLayoutPutsThem()
    {
        QImage picture;
        QRect program, maker, interior;
        whenDialogRuns([&](zFormDialog* d) {
            // clickedSetup runs a DEntry, which makes the downcast valid and gives access to its
            // label and logos.
            auto* e = static_cast<DEntry*>(d);
            picture = e->pEntryPrompt1->grab().toImage();
            program = e->programLogo->getExterior();
            maker = e->makerLogo->getExterior();
            interior = e->getInterior();
            button(d, 2)->click();
        });
        clickedSetup(ui::shell().mWin);
        // Both logos share one top edge, 95 pixels plus four character heights above the bottom of
        // the interior. The program's starts three character widths from the left; the maker's,
        // 165 wide, ends three from the right. At 103 pixels high the program's reaches 8 pixels
        // lower.
        QCOMPARE(program, QRect(3 * ui::shell().fcharwidth,
                                interior.height() - 4 * ui::shell().fcharheight - 95, 166, 103));
        QCOMPARE(maker, QRect(interior.width() - 165 - 3 * ui::shell().fcharwidth, program.top(), 165, 95));
        // The label's text is drawn in the label colour and stays after a repaint.
        bool labelColour = false;
        // One pixel of the exact colour is enough, as smoothed letter edges may be mixed with the
        // background. The flag in both loop conditions ends the search at the first hit.
        for (int x = 0; x < picture.width() && !labelColour; ++x)
            for (int yy = 0; yy < picture.height() && !labelColour; ++yy)
                labelColour = picture.pixelColor(x, yy) ==
                              ui::shell().colors[engine::settings().aboutTextColor].toQColor();
        QVERIFY(labelColour);
    }

    // Enter gives the answer of No, so a careless key press changes no record. Closing the dialog
    // and Esc also count as No, not as Cancel.
    void confirmationButtonsGiveTheirAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << "116" << int('Y');
        QTest::newRow("No") << "117" << int('N');
        QTest::newRow("Next File") << "118" << int('X');
        QTest::newRow("Cancel") << "119" << int('C');
        QTest::newRow("Help") << "120" << int('H');
        QTest::newRow("Enter") << "enter" << int('N');
        QTest::newRow("closed") << "close" << int('N');
        QTest::newRow("Esc") << "escape" << int('N');
    }

    // how is either one of three words or a button id written as digits, which the last branch
    // turns into a number. askConfirmation returns after the step has ended the dialog.
    void confirmationButtonsGiveTheirAnswers()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        whenDialogRuns([&](zFormDialog* d) {
            if (how == "enter")
                QTest::keyClick(d, Qt::Key_Return);
            else if (how == "close")
                d->close();
            else if (how == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                button(d, how.toInt())->click();
        });
        QCOMPARE(int(guiPort().askConfirmation(proposal(true))), answer);
    }

    void aQuestionAskedWhileTheProgramEndsChangesNothing()
    {
        // The quit request comes before the question and no step is set, so the answer has to come
        // without a user. It must be C, because Y would change the record and N would go on to the
        // next one.
        app->quit();
        const unsigned char answer = guiPort().askConfirmation(proposal(true));
        // Left pending, the request could also end the dialogs of the tests that follow.
        app->go();  // uses the quit request up
        QCOMPARE(int(answer), int('C'));
    }

    // UTF-8 in the record shows as its characters, one cell each: the match
    // and the replacement are highlighted on their own characters, a byte
    // that is not UTF-8 shows as its Windows-1252 character, and a row of
    // the pane holds 74 characters whatever their bytes.
    // The templates give the dialogs a dialog frame with caption and system
    // menu: no minimise or maximise box, unlike the main window, whose
    // template asks for both. Message boxes have the same frame.
    void dialogsAndMessageBoxesHaveNoMinimiseOrMaximiseBox()
    {
        const Qt::WindowFlags frame =
            Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        const Qt::WindowFlags boxes = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        // These dialogs are built but not run: their window flags can be read as soon as the
        // template has been loaded. The id goes into the failure text because the loop tries
        // several.
        for (const rc::ResourceId& id : {rc::ResourceId(501), rc::ResourceId(503), rc::ResourceId(505),
                                         rc::ResourceId(QStringLiteral("Print"))}) {
            zFormDialog dialog(ui::shell().mWin, id);
            QVERIFY2(dialog.valid(), qPrintable(id.toString()));
            QVERIFY2(dialog.windowFlags().testFlags(frame), qPrintable(id.toString()));
            // testFlags(frame) needs the three frame bits together, while this test fails on
            // either of the two box bits. The main window below must have both, hence the
            // comparison with the full mask.
            QVERIFY2(!(dialog.windowFlags() & boxes), qPrintable(id.toString()));
        }
        zFormDialog main(nullptr, 502);
        QCOMPARE(main.windowFlags() & boxes, boxes);

        Qt::WindowFlags shown;
        // zMessage blocks, so the user's part runs from a timer inside its event loop. The
        // function queues itself again until the box is active, then reads the flags before
        // accept() closes it. It is held by reference, which works because zMessage returns after
        // the accept.
        std::function<void()> user = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return QTimer::singleShot(0, user);
            shown = box->windowFlags();
            box->accept();
        };
        QTimer::singleShot(0, user);
        zMessage(ui::shell().mWin, QStringLiteral("text"), QStringLiteral("ERROR"), MB_OK | MB_ICONHAND);
        QVERIFY(shown.testFlags(frame));
        QVERIFY(!(shown & boxes));
    }

    // The About box's template has an empty caption: its title bar shows
    // nothing, not the program's name, which the desktop puts in a window
    // title left empty.
    void theAboutBoxTitleIsEmpty()
    {
        zFormDialog about(ui::shell().mWin, 501);
        // A widget has no windowHandle() until its native window is created, which show() does.
        about.show();
        QVERIFY(about.windowHandle());
        const QString title = about.windowHandle()->title();
        // The title must be made of blanks: not empty, or the desktop would fill it, yet with
        // nothing left once trimmed.
        QVERIFY(!title.isEmpty());
        QVERIFY(title.trimmed().isEmpty());
        QVERIFY(!title.contains(QCoreApplication::applicationName()));
    }

    void thePaneShowsUtf8RecordsAsCharacters()
    {
        ConfirmText t;
        t.before = "Grüße an ";  // cells 0 to 8
        t.match = "Jürgen";      // cells 9 to 14
        std::string tail;
        for (int i = 0; i < 60; ++i) tail += "é";
        // The cells add up as 9 + 6 for the text and the match, 3 for the blank, the single byte
        // and the blank, and 60 for the tail. A row takes 74, so 56 of the tail fit on the first
        // and 4 go to the second.
        t.after = " \xE4 " + tail + "\r\n";  // a Latin-1 ä, then 60 characters: 78 cells in all
        t.question = " Replace the above record with the following?";
        t.preview = true;
        t.replacement = "Zoë";
        QList<QByteArray> rows;
        QList<uint> recordMatch, previewMatch;
        char32_t latin1 = 0;
        whenDialogRuns([&](zFormDialog* d) {
            ReplaceRepPane* pane = static_cast<DReplace*>(d)->pRepPane;
            // Rows 0 and 1 hold the record, row 2 the question, and the preview begins on row 3.
            // The colours are therefore looked up on rows 0 and 3.
            for (int i = 0; i < 5; ++i) rows << pane->rowText(i);
            for (int c = 0; c < pane->cols(); ++c) {
                if (pane->cellColor(0, c) == ui::shell().colors[engine::settings().matchPhraseColor])
                    recordMatch << c;
                if (pane->cellColor(3, c) == ui::shell().colors[engine::settings().matchPhraseColor])
                    previewMatch << c;
            }
            // The single byte follows the 15 cells of text and match and one blank, which puts it
            // in cell 16.
            latin1 = pane->cellGlyph(0, 16);
            button(d, 117)->click();
        });
        guiPort().askConfirmation(t);
        // The line end takes no cell, so its two bytes are removed before the rows are compared.
        const QByteArray record = QByteArray::fromStdString(t.before + t.match + t.after).chopped(2);
        // Rows are counted in characters but rowText gives bytes: the part before the tail has its
        // own byte size, and each of the 56 characters after it takes two.
        const qsizetype firstRow = QByteArray::fromStdString(t.before + t.match + " \xE4 ").size() + 56 * 2;
        QCOMPARE(rows[0].size(), firstRow);  // 74 characters
        QCOMPARE(rows[0], record.left(firstRow));
        QCOMPARE(rows[1], record.mid(firstRow));  // the last 4
        QCOMPARE(rows[2], QByteArray(t.question));
        QVERIFY(rows[3].startsWith("Grüße an Zoë \xE4 é"));
        // The highlight is as wide as the characters, not the bytes: six cells for the match
        // though it has seven bytes, three for the replacement though it has four.
        QCOMPARE(recordMatch, (QList<uint>{9, 10, 11, 12, 13, 14}));
        QCOMPARE(previewMatch, (QList<uint>{9, 10, 11}));
        QCOMPARE(latin1, U'ä');
    }

    void thePaneShowsRecordQuestionAndPreview_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("replace") << true;
        QTest::newRow("delete") << false;
    }

    // Runs once with a preview and once without. Without one, the question moves to the deletion
    // text and the row below it must be empty.
    void thePaneShowsRecordQuestionAndPreview()
    {
        QFETCH(bool, replacing);
        QList<QByteArray> rows;
        QList<zColor> colours;
        whenDialogRuns([&](zFormDialog* d) {
            auto* r = static_cast<DReplace*>(d);
            r->pRepPane->grab();  // a repaint keeps what was written
            for (int i = 0; i < 4; ++i) rows << r->pRepPane->rowText(i);
            // The sampled cells are the record's first, the first of the match, the first letter
            // of the question after its leading blank, and the first of the replacement. The last
            // has a meaning just when a preview is shown, so its colour is checked in that case
            // alone.
            colours << r->pRepPane->cellColor(0, 0) << r->pRepPane->cellColor(0, 4)
                    << r->pRepPane->cellColor(1, 1) << r->pRepPane->cellColor(2, 4);
            button(d, 117)->click();
        });
        guiPort().askConfirmation(proposal(replacing));
        QCOMPARE(rows[0], QByteArray("the cat sat"));
        QCOMPARE(colours[0], ui::shell().colors[engine::settings().dataLineColor]);
        QCOMPARE(colours[1], ui::shell().colors[engine::settings().matchPhraseColor]);
        QCOMPARE(colours[2], ui::shell().colors[engine::settings().infoColor]);
        if (replacing) {
            QCOMPARE(rows[1], QByteArray(" Replace the above record with the following?"));
            QCOMPARE(rows[2], QByteArray("the dog sat"));
            QCOMPARE(colours[3], ui::shell().colors[engine::settings().matchPhraseColor]);
        } else {
            QCOMPARE(rows[1], QByteArray(" Delete the above record?"));
            QCOMPARE(rows[2], QByteArray());
        }
    }

    // The pane must draw from its stored cells, not rely on pixels already on screen. Finding the
    // match's colour in a picture taken after the resize shows that the text came back.
    void thePaneDrawsItsTextAgainAfterASizeChange()
    {
        bool highlightShown = false;
        whenDialogRuns([&](zFormDialog* d) {
            auto* pane = static_cast<DReplace*>(d)->pRepPane;
            pane->resize(pane->width() - 10, pane->height() - 10);  // marks it for erasing
            const QImage picture = pane->grab().toImage();
            for (int x = 0; x < picture.width() && !highlightShown; ++x)
                for (int yy = 0; yy < picture.height() && !highlightShown; ++yy)
                    highlightShown = picture.pixelColor(x, yy) ==
                                     ui::shell().colors[engine::settings().matchPhraseColor].toQColor();
            button(d, 117)->click();
        });
        guiPort().askConfirmation(proposal(true));
        QVERIFY(highlightShown);
    }

    // Other records bring their own line end to close the row. Without it the question could run
    // on behind "sat" on row 0; it has to start on row 1 all the same.
    void aLastRecordWithoutLineEndStillEndsItsRow()
    {
        ConfirmText t = proposal(false);
        t.after = " sat";  // the last line of a file
        QByteArray second;
        whenDialogRuns([&](zFormDialog* d) {
            second = static_cast<DReplace*>(d)->pRepPane->rowText(1);
            button(d, 117)->click();
        });
        guiPort().askConfirmation(t);
        QCOMPARE(second, QByteArray(" Delete the above record?"));
    }

    // A host path's record may be of any length: the pane shows as many
    // cells of it as of the DOS view's longest record (584, 8 rows), around
    // the match, so that the match, the question and the preview all show.
    void aHundredThousandCharacterRecordIsShownAroundItsMatch_data()
    {
        QTest::addColumn<int>("beforeLength");
        QTest::addColumn<int>("afterLength");
        QTest::addColumn<QByteArray>("shown");  // the record's rows joined
        QTest::newRow("match in the middle")
            << 50000 << 50000 << "..." + QByteArray(288, 'a') + "cat" + QByteArray(287, 'b') + "...";
        QTest::newRow("match at the start") << 0 << 100000 << "cat" + QByteArray(578, 'b') + "...";
        QTest::newRow("match at the end") << 100000 << 0 << "..." + QByteArray(578, 'a') + "cat";
        QTest::newRow("584 characters are shown whole")
            << 290 << 291 << QByteArray(290, 'a') + "cat" + QByteArray(291, 'b');
    }

    // Collects the pane row by row, then finds the question to split it into record and preview.
    // Joining the rows makes the comparison independent of where they break.
    void aHundredThousandCharacterRecordIsShownAroundItsMatch()
    {
        QFETCH(int, beforeLength);
        QFETCH(int, afterLength);
        QFETCH(QByteArray, shown);
        ConfirmText t = proposal(true);
        t.before = std::string(std::size_t(beforeLength), 'a');
        t.after = std::string(std::size_t(afterLength), 'b') + "\n";
        QList<QByteArray> rows;
        QList<int> highlighted;  // rows with a cell in the match's colour
        whenDialogRuns([&](zFormDialog* d) {
            ReplaceRepPane* pane = static_cast<DReplace*>(d)->pRepPane;
            for (int r = 0; r < pane->rows(); ++r) {
                rows << pane->rowText(r);
                for (int c = 0; c < pane->cols(); ++c)
                    if (pane->cellColor(r, c) == ui::shell().colors[engine::settings().matchPhraseColor]) {
                        // A row is noted once, however many of its cells are highlighted, so the
                        // list counts rows. In these cases the match does not cross a row's end:
                        // in the middle case it takes cells 291 to 293, inside row 3 (222 to 295).
                        highlighted << r;
                        break;
                    }
            }
            button(d, 117)->click();
        });
        guiPort().askConfirmation(t);
        const qsizetype question = rows.indexOf(QByteArray(t.question));
        // Rows 0 to 7 are the record and row 8 the question, so the preview is read from row 9 on.
        QCOMPARE(question, 8);  // the record took 8 rows
        QCOMPARE(rows.mid(0, 8).join(), shown);
        QByteArray preview = shown;
        // "dog" is as long as "cat", so the preview is cut at the same places and differs from the
        // record in that word alone.
        preview.replace("cat", "dog");
        QCOMPARE(rows.mid(9, 8).join(), preview);
        QCOMPARE(highlighted.size(), 2);  // the match, and the replacement in the preview
        QVERIFY(highlighted[0] < 8 && highlighted[1] > 8);
    }

    // Of the 100 letters 74 fill row 0 and 26 carry over, and the match follows them on row 1.
    // Nothing is cut here, since the record is far below 584 cells.
    void longRecordsContinueOnTheNextRow()
    {
        ConfirmText t = proposal(false);
        t.before = std::string(100, 'a');
        QByteArray first, second;
        whenDialogRuns([&](zFormDialog* d) {
            auto* r = static_cast<DReplace*>(d);
            first = r->pRepPane->rowText(0);
            second = r->pRepPane->rowText(1);
            button(d, 117)->click();
        });
        guiPort().askConfirmation(t);
        QCOMPARE(first, QByteArray(74, 'a'));
        QCOMPARE(second, QByteArray(26, 'a') + "cat sat");
    }
};

// Runs the private slots in the order they are declared, calling a test once for each row of the
// _data slot that bears its name.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
