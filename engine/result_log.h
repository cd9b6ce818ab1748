// The output list: every line a search run reports, in up to three colours.
//
// The engine (and the confirmation step) append lines; the output pane and the
// printer only read them, by index, between runs or while a dialog waits.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/line_source.h"

// One output line: its own copy of the text and where its colours change.
// Run 1 is [0, cdisp1) in color1, run 2 [cdisp1, cdisp2) in color2, run 3
// [cdisp2, end) in color3. Colours are indices 0..15 into the colour table
// (settings.h); -1 means "none".
class MyString {
public:
    char* buf = nullptr;  // owned; exactly the text and its NUL
    std::int16_t color1 = 0;
    std::int16_t color2 = -1;
    std::int16_t color3 = -1;
    // Byte offsets: a host path's record may be far longer than 16 bits reach.
    std::int32_t cdisp1 = -1;
    std::int32_t cdisp2 = -1;
    // Where the line comes from, when the run was asked to tell (line_source.h);
    // its own copy, so that a line costs one pointer more when no run tells.
    std::unique_ptr<const engine::LineSource> source;
    // The line number in its file of the record the line shows (its match, or
    // its new text), whether the run tells where its lines come from or not;
    // 0 for every other line, and for a line past 4294967295.
    std::uint32_t recno = 0;

    MyString() = default;
    // Copies text; when memory runs out, oom() runs and buf stays null.
    explicit MyString(const char* text);
    MyString(const MyString& other);
    MyString& operator=(const MyString&) = delete;
    ~MyString();

    // Equal texts, byte for byte; the colours are not compared.
    bool operator==(const MyString& other) const;

    // Sets the five attributes: a negative c1 leaves color1; for the others
    // -1 stores "none" and -2 or less leaves the field. A split without a
    // colour gets colour 0.
    void setColors(int c1, int cd1, int c2, int cd2, int c3);
};

// The list type of outlist: owns its lines, appends at the end, reads by index
// from 0, empties all at once. Its room starts at 129 lines and grows by 512
// whenever it is full.
class OutList {
public:
    static constexpr long firstRoom = 129;
    static constexpr long growthStep = 512;

    OutList();
    OutList(const OutList&) = delete;
    OutList& operator=(const OutList&) = delete;

    long count() const { return static_cast<long>(lines_.size()); }
    // Lines the list has room for before it must grow again.
    long room() const { return room_; }
    const MyString& operator[](long i) const { return *lines_[static_cast<std::size_t>(i)]; }
    MyString& operator[](long i) { return *lines_[static_cast<std::size_t>(i)]; }

    // Takes ownership. False (line not taken, but destroyed) when the list cannot grow.
    bool append(std::unique_ptr<MyString> line);
    void clear();
    // Empties the list as clear() does, but leaves the lines where they are in
    // memory, never freed: for the end of the process, which gives all of it
    // back at once. Freed one by one, millions of lines hold the exit up for
    // a second and more.
    void abandon();

    // A front end that shows each line as it is added (UiPort::lineAdded) and
    // never reads the list back turns keeping off: every line then goes to the
    // port and is dropped, so a run of any length holds no lines (totlines
    // stays 0). On by default.
    void setKeepLines(bool keep) { keepLines_ = keep; }
    bool keepsLines() const { return keepLines_; }

    // For tests: the list refuses every line beyond maxLines as if memory had
    // run out. A negative value (the default) means no limit.
    void setLimit(long maxLines) { limit_ = maxLines; }

    // Makes sure more lines can be appended later without failing: false when
    // the list could not take them (its limit, or memory).
    bool reserveFor(long more);

private:
    std::vector<std::unique_ptr<MyString>> lines_;
    long room_ = firstRoom;
    long limit_ = -1;
    bool keepLines_ = true;
};

namespace engine {

// The output list, for the front ends and the printer to read. Lines go in
// through addline() and its kin below, and out through delArray().
const OutList& outputList();
// Whether the list keeps its lines (OutList::setKeepLines): a front end that
// shows each line as it comes and never reads the list back turns keeping off.
void keepListedLines(bool keep);
// For tests: the list refuses every line beyond maxLines (OutList::setLimit).
void limitListForTests(long maxLines);

}  // namespace engine

namespace engine {

// How much the output list holds, as the pane's scroll bars and the printer
// size it. Read through listSize(); only this unit changes it.
struct ListSize {
    // Lines in outlist (0 when empty; -1 only while the main window is first shown).
    long totlines = 0;
    // Length of the longest text added since the run began, in character cells
    // (cells/text_cells.h), as the pane and the printer show it.
    long longest = 0;
};

const ListSize& listSize();
// A run begins: its longest line is measured afresh.
void measureAfresh();
// The run's list starts at its first line (it was emptied as the run began).
void countLinesAfresh();
// While the main window is first shown the list counts -1 lines, so that no
// pane and no printout is made for it yet; then 0.
void markWindowOpening(bool opening);

}  // namespace engine

// Colour indices of the engine's lines (values from KORVEXW.INI).

// Room for a line the engine composes (a message and a full file name), NUL
// included: a longer one is cut.
constexpr std::size_t lineRoom = 400;

// The variables above back to their start values: the list empty and
// without a limit (resetEngineState).
void resetResultLog();

// Whether the list took a line.
enum LineResult : int {
    lineListed = 0,
    lineRefused = 1,  // out of memory: oom() has run, the run stops
};

// Appends one line with the given attributes. The text's trailing CR and LF are
// removed in the caller's buffer; an empty text becomes one blank.
LineResult addline(char* text, int c1, int cd1, int c2, int cd2, int c3, engine::LineSourcePtr source = {});
// The same for a text that is no record: its bytes are kept to the last, since
// a file's name in it may end in a CR or a line feed of its own.
LineResult addlineAsIs(const char* text, int c1, int cd1, int c2, int cd2, int c3,
                       engine::LineSourcePtr source = {});

// Appends the record line before, then highlight in matchPhraseColor, then
// after. BEL, ESC, TAB show as 3, 1, 4. recno: the record's line number in
// its file (MyString::recno), 0 when not known.
LineResult addrec(const std::string& before, const char* highlight, const std::string& after,
                  engine::LineSourcePtr source = {}, long recno = 0);

// An information line in infoColor, its text as it is (addlineAsIs).
LineResult infoline(const char* text, engine::LineSourcePtr source = {});

// Lines held back: a rewriting run lists a file's copy back only after its
// barrier, which it shares with the files after it, so from the first file
// waiting for it on, the lines of the run are held (in holds of the caller's,
// a file's lines in its own) and listed in order once the barrier is over.
// A held line is refused (and oom() runs) exactly when the list would have
// refused it, since the list keeps room for every line held; the status line
// is never held.
using HeldLines = std::vector<std::unique_ptr<MyString>>;

// From now on the lines go into into; nullptr: straight to the list.
void holdLinesIn(HeldLines* into);
// Appends the held lines to the list (or hands them to the port), in order,
// and empties into; after oom() they are dropped, as the list was emptied.
void releaseLines(HeldLines& lines);
// What the lines held now take in memory, about.
std::size_t heldLineBytes();
// Whether oom() has run since the last resetHeldLines(): the held lines
// cannot be listed.
bool linesLost();
// Nothing held, nothing lost: a run begins, or its held lines are dealt with.
void resetHeldLines();

// Characters of the status line footmsg() writes.
constexpr std::size_t statusWidth = 100;

// "Searching ..." and the like on the status line, cut or padded to statusWidth characters.
void footmsg(const char* text);

// The line " Unable to <verb> <the file>", the file named by its full DOS name.
LineResult accessErr(const char* verb, const char* dosName);

// The out-of-memory stop: empties the list, shows "Out of memory! Unable to
// continue", asks the application to quit and stops the run (engine::stopRun).
void oom();

// Empties outlist (when it holds lines); totlines = 0, longest is kept.
void delArray();
// delArray() for the end of the process: the list is just as empty, but its
// lines are left to the system (OutList::abandon).
void delArrayAtExit();
