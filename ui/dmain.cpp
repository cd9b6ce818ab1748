#include "korvex.h"

#include "earlier_runs.h"
#include "engine/result_log.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "engine/undo_command.h"
#include "korvexw.h"
#include "live_run.h"
#include "path_drop.h"
#include "path_field.h"
#include "save_output.h"
#include "services.h"
#include "session_memory.h"
#include "zapp/zmessage.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <new>

namespace {

// The command of "Undo last run" in menu 800 and its status-line text.
constexpr int undoCommand = 809;
// "Undo Earlier Run…": a kept run chosen from the list.
constexpr int earlierRunCommand = 810;
// The command of "Save Output As…".
constexpr int saveOutputCommand = 811;

}  // namespace

DMain::DMain(zWindow* parent, const rc::ResourceId& templateId) : zFormDialog(parent, templateId)
{
    Pane1 = nullptr;
    Panep = nullptr;

    {
        // The fixed font's measures, taken on a text pane of that font.
        zTextPane probe(this, nullptr, WS_CHILD, 1, 1);
        probe.canvas()->font(ui::shell().fixedFont);
        const zTextMetrics m = probe.canvas()->font().metrics();
        ui::shell().fcharheight = m.tmHeight;
        ui::shell().fcharwidth = m.tmMaxCharWidth;
    }
    ui::shell().bheight = ui::shell().fcharheight / 2 + ui::shell().fcharheight;

    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    ui::shell().scrheight = screen.height();
    ui::shell().scrwidth = screen.width();

    menu_ = new zMenu(this, 800);
    menu_->setCommand(this, &DMain::cmdActionSetup, 802);
    menu_->setCommand(this, &DMain::cmdActionBegin, 803);
    menu_->setCommand(this, &DMain::cmdActionUndo, undoCommand);
    // The key every desktop program takes back its last change with.
    if (QAction* undo = menu_->action(undoCommand)) undo->setShortcut(QKeySequence::Undo);
    // Another program (korvex) may have made or taken back a run meanwhile.
    menu_->setBeforeOpen([this] { updateUndoItem(); });
    updateUndoItem();
    menu_->setCommand(this, &DMain::cmdActionUndoEarlier, earlierRunCommand);
    menu_->setCommand(this, &DMain::cmdActionPrint, 804);
    menu_->setCommand(this, &DMain::cmdActionSaveOutput, saveOutputCommand);
    menu_->setCommand(this, &DMain::cmdActionExit, 805);
    menu_->setCommand(this, &DMain::cmdHelpHelpContents, 807);
    menu_->setCommand(this, &DMain::cmdHelpAbout, 808);

    pPane1 = new zPane(this, new zGravSizer(zGravSizer::Top, ui::shell().bheight), WS_CHILD | WS_BORDER);
    pPane1->show();

    psetupButton = new zPushButton(this, 105);
    pbeginButton = new zPushButton(this, 100);
    pexitButton = new zPushButton(this, 101);
    pPrintButton = new zPushButton(this, 102);
    pAboutButton = new zPushButton(this, 103);
    pHelpButton = new zPushButton(this, 104);
    // Alt and a menu title's letter opens that menu, as in every desktop
    // program; a button whose letter is the same (About, Help) gives its Alt
    // key up to the menu, which holds the same command.
    if (menu_->bar())
        for (QAction* title : menu_->bar()->actions())
            for (zPushButton* b :
                 {psetupButton, pbeginButton, pexitButton, pPrintButton, pAboutButton, pHelpButton})
                if (b && b->button() && b->button()->shortcut() == QKeySequence::mnemonic(title->text()))
                    b->button()->setShortcut(QKeySequence());
    psetupButton->setNotifyClicked(this, &DMain::clickedsetupButton);
    pbeginButton->setNotifyClicked(this, &DMain::clickedbeginButton);
    pexitButton->setNotifyClicked(this, &DMain::clickedexitButton);
    pPrintButton->setNotifyClicked(this, &DMain::clickedPrintButton);
    pAboutButton->setNotifyClicked(this, &DMain::clickedAboutButton);
    pHelpButton->setNotifyClicked(this, &DMain::clickedHelpButton);

    auto* statusSizer = new zGravSizer(zGravSizer::Bottom);
    pSB = new zStatusLineEZ(this, statusSizer);
    statusSizer->extent(pSB->preferredHeight());
    pSB->show();

    // Until the first rebuild the pane takes what the bars leave.
    Pane1 = new GTextPane(this, new zSizeWithParent, WS_CHILD | WS_VSCROLL | WS_HSCROLL, 2, 2);

    layoutChildren();
    ui::shell().wMain = this;

    // A folder or file dropped on the window: the parameters dialog opens with it as the path.
    pathdrop::takePathDrops(
        this, [] { return ztext::fromBytes(pathfield::openingText(engine::runRequest().params)); },
        [this](const QString& path) {
            if (liverun::going()) return;  // a run's parameters stay as it started with them
            pathfield::storeTyped(ztext::toBytes(path), engine::runRequest().params,
                                  engine::runRequest().options.dosnames != 0);
            QTimer::singleShot(0, this, [this] { clickedsetupButton(nullptr); });
        });

    engine::markWindowOpening(true);
    // The place of last time, while it is still on a screen.
    if (const auto& place = session::memory().window; place && screen.intersects(*place)) setGeometry(*place);
    if (session::remembering() ? session::opensMaximized() : engine::settings().openMaximized != 0)
        showMaximized();
    else
        show();
    engine::markWindowOpening(false);

    ui::shell().sSize = pSB->getExterior();
    speedbar();
    if (Pane1) Pane1->setFocus();
}

DMain::~DMain()
{
    session::rememberWindow(normalGeometry(), isMaximized());
    delete Pane1;  // the output pane first, then the rest with the window
    if (ui::shell().wMain == this) ui::shell().wMain = nullptr;
}

int DMain::size(zSizeEvt* e)
{
    ui::shell().mainSize = getExterior();
    const int result = zFormDialog::size(e);
    if (ui::shell().mainSize.height() > 150) speedbar();
    // A run that goes on keeps the page where the user has it.
    const engine::Page before = engine::page();
    openPane();
    if (liverun::going()) liverun::keepPage(before.vpos, before.hpos);
    return result;
}

void DMain::speedbar()
{
    ui::shell().bwidth = getInterior().width() / 6;
    zPushButton* order[] = {psetupButton, pbeginButton, pexitButton, pPrintButton, pAboutButton, pHelpButton};
    for (int i = 0; i < 6; ++i)
        if (order[i]) order[i]->move(i * ui::shell().bwidth, 0, ui::shell().bwidth, ui::shell().bheight);
}

int DMain::cmdActionSetup(zCommandEvt*)
{
    return clickedsetupButton(nullptr);
}
int DMain::cmdActionBegin(zCommandEvt*)
{
    return clickedbeginButton(nullptr);
}
int DMain::cmdActionUndoEarlier(zCommandEvt*)
{
    if (liverun::going()) return 1;  // one run at a time
    undoEarlierRun(this);
    updateUndoItem();
    return 1;
}
int DMain::cmdActionUndo(zCommandEvt*)
{
    if (liverun::going()) return 1;  // one run at a time
    const UndoableRun run = undoableRun();
    if (run.files > 0) {
        const zMessage ask(this, QString::fromStdString(undoQuestion(run)), QStringLiteral("Undo last run"),
                           MB_YESNO | MB_ICONQUESTION);
        if (ask.result() == IDYES) {
            try {
                undoBegin(0, false);
            } catch (const std::bad_alloc&) {
                oom();
            }
        }
    }
    updateUndoItem();
    return 1;
}

void DMain::updateUndoItem()
{
    if (menu_) menu_->enable(undoCommand, !liverun::going() && undoableFiles() > 0);
}

int DMain::cmdActionPrint(zCommandEvt*)
{
    return clickedPrintButton(nullptr);
}
int DMain::cmdActionSaveOutput(zCommandEvt*)
{
    saveOutputAs();
    return 1;
}
int DMain::cmdActionExit(zCommandEvt*)
{
    return clickedexitButton(nullptr);
}
int DMain::cmdHelpHelpContents(zCommandEvt*)
{
    return clickedHelpButton(nullptr);
}
int DMain::cmdHelpAbout(zCommandEvt*)
{
    return clickedAboutButton(nullptr);
}

int DMain::clickedsetupButton(zEvent*)
{
    if (liverun::going()) return 1;  // the run works on the values it started with
    if (clickedSetup(this) == 0 && Pane1) {
        // "Line numbers" may have changed how the listed lines read.
        setOutputScrollRanges();
        Pane1->invalidate(true);
    }
    return 1;
}

int DMain::clickedbeginButton(zEvent*)
{
    if (liverun::going()) {
        liverun::stop();  // the button reads "&Stop" meanwhile
        return 1;
    }
    try {
        liverun::begin(this);
    } catch (const std::bad_alloc&) {
        oom();  // whatever the run could not finish, the program ends in order
    }
    updateUndoItem();
    return 1;
}

int DMain::clickedPrintButton(zEvent*)
{
    if (liverun::going()) return 1;  // the list is not complete yet
    printWin();
    return 1;
}

int DMain::clickedexitButton(zEvent*)
{
    if (liverun::going()) {
        liverun::stopAndQuit();
        return 1;
    }
    app->quit();
    return 1;
}

int DMain::clickedHelpButton(zEvent*)
{
    helpContents();
    return 1;
}

int DMain::clickedAboutButton(zEvent*)
{
    showAbout(this);
    return 1;
}
