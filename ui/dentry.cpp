/*
 * Builds and runs the form in which the user sets the path, the search and replace strings and the
 * options of a run. clickedSetup calls runParameters, which fills a DEntry from
 * engine::runRequest(), runs it modally and, once it is accepted, writes the values back to that
 * request and to the session memory. The constructor keeps the text each field opened with, so
 * that storing can tell an untouched field from an edited one. Its order matters: the path field
 * gets its place before dropDown copies it, and texts are set only after the combo boxes have
 * taken over the line edits.
 */
#include "korvex.h"

#include "engine/result_log.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "path_drop.h"
#include "path_field.h"
#include "services.h"
#include "session_memory.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

const char* const emsg1 = "Path/filename:";
const char* const emsg2 = "Search string:";
const char* const emsg3 = "Replace string:";

// Stores a field's text into one of the program's fixed buffers: the bytes
// it was opened with when the user left it alone, else its text, cut at a
// character boundary if it could not fit.
void storeField(const zString& typed, const zString& shown, char* buffer, size_t capacity)
{
    // The buffer belongs to a copy of the current request, so returning here keeps the old bytes,
    // even ones that would not survive the trip through text and back.
    if (typed == shown) return;
    QByteArray bytes = ztext::toBytes(typed);
    QString text = typed;
    // The test is >= because the closing NUL needs a byte too: with a capacity of 4, "abcd" is
    // chopped to "abc" and the NUL goes to index 3. Chopping the text and converting it again,
    // rather than cutting the bytes, keeps a multibyte character whole.
    while (bytes.size() >= static_cast<qsizetype>(capacity)) {
        text.chop(1);
        bytes = ztext::toBytes(text);
    }
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
}

// Makes a field an editable drop-down of its last values, the most recent
// first; the field keeps its own text, rules and place.
QComboBox* dropDown(zFormDialog* form, zEditLine* line, const QStringList& values)
{
    QLineEdit* edit = line->lineEdit();
    if (!edit) return nullptr;
    // Read before setLineEdit, which makes the edit a child of the combo box; from then on its
    // geometry is relative to the combo and no longer a place in the form.
    const QRect place = edit->geometry();
    auto* combo = new QComboBox(form);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setLineEdit(edit);
    for (const QString& value : values)
        if (!value.isEmpty()) combo->addItem(value);
    // Adding the first item to an empty combo box selects it and puts its text in the edit; -1
    // undoes that. It also clears the edit, so the constructor sets the field texts after this
    // call.
    combo->setCurrentIndex(-1);
    // Names differ by case on the host: so must what the field offers.
    if (combo->completer()) combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    combo->setGeometry(place);
    combo->show();
    return combo;
}

}  // namespace

DEntry::DEntry(zWindow* parent, const rc::ResourceId& templateId) : zFormDialog(parent, templateId)
{
    const engine::RunRequest& request = engine::runRequest();
    _setIgnore = request.options.ignorecase;
    _setDelete = request.options.deleting;
    _setPrompt = request.options.y == 0 ? 1 : 0;  // the box asks; y says "do not ask"
    _setTest = request.options.testmode;
    _setRecurse = request.options.recurse;
    _setNames = request.options.names;
    _setRegex = request.options.regex;
    _setLineNumbers = request.options.lineNumbers;

    const zColor back = ui::shell().colors[engine::settings().aboutBackColor];
    backgroundColor(back);

    // These positions are provisional: placeBitMaps moves both logos once the form's interior is
    // known and keeps only their sizes.
    programLogo = new zfBitmapPane(this, 508, new zSizer(27, 265, 166, 103));
    makerLogo = new zfBitmapPane(this, 509, new zSizer(553, 266, 165, 95));

    pentryPath = new zEditLine(this, 106, &_entryPath, pathfield::dosPathLimit, zEditLine::NotEmpty);
    pathfield::applyRules(pentryPath->lineEdit(), request.options.dosnames != 0);
    pentrySearchString = new zEditLine(this, 107, &_entrySearchString, 512, zEditLine::NotEmpty);
    pentryRepString = new zEditLine(this, 108, &_entryRepString, 512);

    psetIgnore = new zCheckBox(this, 109, &_setIgnore);
    psetDelete = new zCheckBox(this, 110, &_setDelete);
    psetPrompt = new zCheckBox(this, 111, &_setPrompt);
    psetTest = new zCheckBox(this, 112, &_setTest);
    psetRecurse = new zCheckBox(this, 113, &_setRecurse);
    psetNames = new zCheckBox(this, 114, &_setNames);
    psetRegex = new zCheckBox(this, 121, &_setRegex);
    psetLineNumbers = new zCheckBox(this, 122, &_setLineNumbers);
    for (zCheckBox* box :
         {psetIgnore, psetDelete, psetPrompt, psetTest, psetRecurse, psetNames, psetRegex, psetLineNumbers})
        box->backgroundColor(back);

    pentryHelpButton = new zPushButton(this, 115);
    pentryHelpButton->setNotifyClicked(this, &DEntry::clickedentryHelpButton);

    zPane** labels[] = {&pEntryPrompt1, &pEntryPrompt2, &pEntryPrompt3};
    const int labelTops[] = {5, 33, 61};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new zPane(this, new zSizer(toPixels(QRect(11, labelTops[i], 64, 14))), WS_CHILD);
        (*labels[i])->backgroundColor(back);
        (*labels[i])->show();
    }

    layoutChildren();

    // The path field makes room for the folder chooser's button beside it.
    if (QLineEdit* path = pentryPath->lineEdit()) {
        // In dialog units the field ends at 11 + 228 = 239 and the button starts at 243, a gap of
        // 4; the button is one unit taller at top and bottom, so both share a centre line.
        path->setGeometry(toPixels(QRect(11, 20, 228, 12)));
        browseButton = new QPushButton(QStringLiteral("&Browse…"), this);
        // Keeps Enter in a field from pressing this button instead of the dialog's default one.
        browseButton->setAutoDefault(false);
        browseButton->setGeometry(toPixels(QRect(243, 19, 44, 14)));
        QObject::connect(browseButton, &QPushButton::clicked, this, [this, path] {
            const QString chosen = pathdrop::browseForFolder(this, path->text());
            // An empty result leaves the typed path alone; the focus returns to the field either
            // way.
            if (!chosen.isEmpty()) path->setText(chosen);
            path->setFocus(Qt::OtherFocusReason);
        });
        browseButton->show();
        // A folder or file dropped on the field or the dialog fills the path.
        for (QWidget* target : {static_cast<QWidget*>(path), static_cast<QWidget*>(this)})
            pathdrop::takePathDrops(
                target, [path] { return path->text(); }, [path](const QString& p) { path->setText(p); });
    }

    const session::Memory& remembered = session::memory();
    QComboBox* fields[] = {dropDown(this, pentryPath, remembered.paths),
                           dropDown(this, pentrySearchString, remembered.searches),
                           dropDown(this, pentryRepString, remembered.replacements)};
    // Tab goes through the fields first, then the boxes and buttons as before.
    std::vector<QWidget*> order = {fields[0], browseButton, fields[1], fields[2]};
    for (int id : {109, 110, 111, 112, 113, 114, 121, 1, 2, 115})
        if (QWidget* w = controlWidget(id)) order.push_back(w);
    // A null entry drops both pairs it belongs to, so the order set here has a gap at that place.
    // Control ids without a widget were never added, so their neighbours are linked directly.
    for (std::size_t i = 1; i < order.size(); ++i)
        if (order[i - 1] && order[i]) QWidget::setTabOrder(order[i - 1], order[i]);

    // Both forms are kept: runParameters compares the text with shownPath and, if they are equal,
    // stores shownPathBytes instead of converting the text.
    shownPathBytes = pathfield::openingText(request.params);
    shownPath = ztext::fromBytes(shownPathBytes);
    pathfield::givenText(pentryPath->lineEdit(), shownPathBytes.size());
    shownSearch = ztext::fromBytes(request.params.kvwsearch);
    shownRep = ztext::fromBytes(request.params.kvwrep);
    pentryPath->text(shownPath);
    pentryPath->selectAll();
    pentrySearchString->text(shownSearch);
    pentryRepString->text(shownRep);
    // Until its first OK the dialog starts with the last session's strings.
    if (const auto& start = session::startTexts(); start && shownSearch.isEmpty()) {
        // shownSearch stays empty on purpose: a remembered string accepted unchanged then differs
        // from it, and storeField copies it into the request.
        pentrySearchString->text(start->search);
        pentryRepString->text(start->replacement);
    }

    // Taken before placeBitMaps, which computes from these three rectangles and does not read the
    // panes again.
    er1 = getInterior();
    programLogoRect = programLogo->getExterior();
    makerLogoRect = makerLogo->getExterior();
    placeBitMaps();

    centerWindow(this, 1);
    show();

    entryPrompt(pEntryPrompt1, emsg1);
    entryPrompt(pEntryPrompt2, emsg2);
    entryPrompt(pEntryPrompt3, emsg3);
}

DEntry::~DEntry() = default;

void DEntry::placeBitMaps()
{
    const int H = er1.height(), W = er1.width();
    // Both logos share this top, set by the maker logo's height: with H = 400, a character height
    // of 16 and a logo 95 high it is 400 - 64 - 95 = 241, which leaves four text lines below that
    // logo.
    const int top = H - 4 * ui::shell().fcharheight - makerLogoRect.height();
    programLogo->setSizer(
        new zSizer(3 * ui::shell().fcharwidth, top, programLogoRect.width(), programLogoRect.height()));
    makerLogo->setSizer(new zSizer(W - makerLogoRect.width() - 3 * ui::shell().fcharwidth, top,
                                   makerLogoRect.width(), makerLogoRect.height()));
    layoutChildren();
}

void DEntry::entryPrompt(zPane* label, const char* text)
{
    zDisplay* canvas = label->canvas();
    const QString t = ztext::fromBytes(text);
    canvas->lock();
    const int h = canvas->textHeight(t);
    canvas->font(ui::shell().variableFont);
    canvas->textColor(ui::shell().colors[engine::settings().aboutTextColor]);
    canvas->backColor(ui::shell().colors[engine::settings().aboutBackColor]);
    // The text is placed three quarters of its measured height down, in whole pixels: a height of
    // 15 gives 11.
    canvas->text(0, (h * 3) / 4, t);
    canvas->unlock();
}

int DEntry::clickedentryHelpButton(zEvent*)
{
    entryHelp();
    return 1;
}

namespace {

int runParameters(zWindow* parent)
{
    auto dialog = std::make_unique<DEntry>(parent, 503);
    // An invalid dialog is never run, and a modal result of 0 counts as cancelled; both return 1
    // with the request untouched.
    if (!dialog->valid() || dialog->modal() == 0) return 1;
    // Edits go to a copy that is assigned back in one step below, so running out of memory while
    // the fields are being converted leaves the current request as it was.
    engine::RunRequest request = engine::runRequest();
    // A path left as it was gives back exactly the bytes it came from.
    pathfield::storeTyped(dialog->_entryPath == dialog->shownPath ? dialog->shownPathBytes
                                                                  : ztext::toBytes(dialog->_entryPath),
                          request.params, request.options.dosnames != 0);
    storeField(dialog->_entrySearchString, dialog->shownSearch, request.params.kvwsearch,
               sizeof request.params.kvwsearch);
    storeField(dialog->_entryRepString, dialog->shownRep, request.params.kvwrep,
               sizeof request.params.kvwrep);
    request.options.ignorecase = dialog->_setIgnore;
    request.options.deleting = dialog->_setDelete;
    // The reverse of the constructor's mapping: a ticked box gives y = 0, a clear one y = 1. Any
    // other non-zero y therefore comes back as 1.
    request.options.y = dialog->_setPrompt == 0 ? 1 : 0;
    request.options.testmode = dialog->_setTest;
    request.options.recurse = dialog->_setRecurse;
    request.options.names = dialog->_setNames;
    request.options.regex = dialog->_setRegex;
    request.options.lineNumbers = dialog->_setLineNumbers;
    engine::runRequest() = request;
    session::rememberParameters(dialog->_entryPath, dialog->_entrySearchString, dialog->_entryRepString,
                                request.options);
    return 0;
}

}  // namespace

// Returns 0 when new parameters were stored and 1 otherwise, so a caller cannot tell a cancelled
// dialog from one that ran out of memory. Only bad_alloc is caught here; other exceptions pass
// through to the caller.
int clickedSetup(zWindow* parent)
{
    try {
        return runParameters(parent);
    } catch (const std::bad_alloc&) {
        oom();
        return 1;
    }
}
