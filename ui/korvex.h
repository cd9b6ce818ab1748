// KORVEXW's shell: the start-up and exit steps, the main window and the two
// dialogs of a search run. The program-wide objects it shares with its
// services are in shell_globals.h.
#pragma once

#include "bitmap_pane.h"
#include "engine/ui_port.h"
#include "shell_globals.h"
#include "zapp/zapp.h"
#include "zapp/zdialog.h"
#include "zapp/zmenu.h"
#include "zapp/zstatus.h"
#include "zapp/ztextpane.h"

#include <QRect>

class QPushButton;

class GTextPane;
class printPane;
class DMain;
class QShortcut;

// Start-up: colour table, settings file, help file. 0 to go on.
int pgmInit();
// The exit step; runs once however often it is called.
void pgmQuit();

// Places a window centred on its parent (onParent non-zero and a parent
// there) or on the screen, and keeps it on the screen.
void centerWindow(zWindow* window, short onParent);

class DMain : public zFormDialog {
public:
    DMain(zWindow* parent, const rc::ResourceId& templateId);
    ~DMain() override;

    int size(zSizeEvt* e) override;
    void speedbar();

    int cmdActionSetup(zCommandEvt*);
    int cmdActionBegin(zCommandEvt*);
    int cmdActionUndo(zCommandEvt*);
    int cmdActionUndoEarlier(zCommandEvt*);
    int cmdActionPrint(zCommandEvt*);
    int cmdActionSaveOutput(zCommandEvt*);
    int cmdActionExit(zCommandEvt*);
    int cmdHelpHelpContents(zCommandEvt*);
    int cmdHelpAbout(zCommandEvt*);
    int clickedsetupButton(zEvent*);
    int clickedbeginButton(zEvent*);
    int clickedPrintButton(zEvent*);
    int clickedexitButton(zEvent*);
    int clickedHelpButton(zEvent*);
    int clickedAboutButton(zEvent*);

    zMenu* menu() const { return menu_; }
    // Greys "Undo last run" out while there is nothing to undo.
    void updateUndoItem();

    // A run goes on (live_run.h): Begin reads "&Stop", Esc stops, the commands
    // that would start another run or work on its list are greyed out; and
    // back when it has ended.
    void runStarted();
    void runEnded();
    // Closing the window during a run stops the run first, as Exit does.
    void closeRequested() override;

    zPane* pPane1 = nullptr;
    zPushButton* pbeginButton = nullptr;
    zPushButton* pexitButton = nullptr;
    zPushButton* pPrintButton = nullptr;
    zPushButton* pAboutButton = nullptr;
    zPushButton* pHelpButton = nullptr;
    zPushButton* psetupButton = nullptr;
    zStatusLineEZ* pSB = nullptr;
    GTextPane* Pane1 = nullptr;
    printPane* Panep = nullptr;

private:
    zMenu* menu_ = nullptr;
    QShortcut* stopKey_ = nullptr;  // Esc, only while a run goes on
};

// The search parameters dialog.
class DEntry : public zFormDialog {
public:
    DEntry(zWindow* parent, const rc::ResourceId& templateId);
    ~DEntry() override;

    void placeBitMaps();
    void entryPrompt(zPane* label, const char* text);
    int clickedentryHelpButton(zEvent*);

    zEditLine* pentryPath = nullptr;
    zEditLine* pentrySearchString = nullptr;
    zEditLine* pentryRepString = nullptr;
    zCheckBox *psetIgnore = nullptr, *psetDelete = nullptr, *psetPrompt = nullptr, *psetTest = nullptr,
              *psetRecurse = nullptr, *psetNames = nullptr, *psetRegex = nullptr, *psetLineNumbers = nullptr;
    zPushButton* pentryHelpButton = nullptr;
    QPushButton* browseButton = nullptr;  // "&Browse…": the desktop's folder chooser
    zPane *pEntryPrompt1 = nullptr, *pEntryPrompt2 = nullptr, *pEntryPrompt3 = nullptr;
    zString _entryPath, _entrySearchString, _entryRepString;
    short _setIgnore = 0, _setDelete = 0, _setPrompt = 0, _setTest = 0, _setRecurse = 0, _setNames = 0,
          _setRegex = 0, _setLineNumbers = 0;
    zfBitmapPane* makerLogo = nullptr;
    zfBitmapPane* programLogo = nullptr;
    QRect er1, makerLogoRect, programLogoRect;

    // The texts the three fields were opened with: a field left as it was
    // gives back exactly the bytes it came from.
    zString shownPath, shownSearch, shownRep;
    QByteArray shownPathBytes;
};

// The Print command: prints the output list through a new print pane of
// the main window (kept in its Panep).
void printWin();

// Runs the parameters dialog. 0 when ended with OK (the record updated), 1
// when cancelled or not run.
int clickedSetup(zWindow* parent);

// The pane of the confirmation dialog.
class ReplaceRepPane : public zTextPane {
public:
    ReplaceRepPane(zWindow* parent, zSizer* sizer);
    int size(zSizeEvt* e) override;
    int draw(zDrawEvt*) override;
};

// The confirmation dialog for one proposed change.
class DReplace : public zFormDialog {
public:
    DReplace(zWindow* parent, const rc::ResourceId& templateId, const ConfirmText& text);
    ~DReplace() override;

    int clickedRepYes(zEvent*);
    int clickedRepNo(zEvent*);
    int clickedRepNext(zEvent*);
    int clickedRepCancel(zEvent*);
    int clickedRepHelp(zEvent*);
    // Closing the dialog from its window menu answers No.
    void closeRequested() override;
    // A button (or the Close box) gave an answer: 'Y', 'N', 'X', 'C' or 'H'.
    bool answered() const { return answered_; }
    unsigned char givenAnswer() const { return answer_; }

    zPushButton *pRepYes = nullptr, *pRepNo = nullptr, *pRepNext = nullptr, *pRepCancel = nullptr,
                *pRepHelp = nullptr;
    ReplaceRepPane* pRepPane = nullptr;

private:
    void answer(unsigned char a);
    bool answered_ = false;
    unsigned char answer_ = 0;
};

// Writes one proposal into the confirmation pane: the record with its match
// highlighted, the question, and in a replacing run the record as it will read.
void prompttext(zTextPane* pane, const ConfirmText& text);
