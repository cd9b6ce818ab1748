/*
 * Turns text into coloured lines and delivers them to the result list and the screen. Records,
 * information lines and plain lines all end in appendLine, which builds the line, widens the
 * longest width and then sends it one of three ways: into a hold, straight to the UI port when
 * lines are not kept, or into the list with the UI port told afterwards. Held lines reach the list
 * later through releaseLines, in the order they were held. Running out of room anywhere ends in
 * oom, which empties the list, marks lines as lost and stops the run.
 */
#include "engine/result_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cells/text_cells.h"
#include "engine/display_piece.h"
#include "engine/memory_at_exit.h"
#include "engine/raw_record.h"
#include "engine/run_state.h"
#include "engine/settings.h"
#include "engine/shown_name.h"
#include "engine/ui_port.h"
#include "utils/psstr.h"

namespace {

OutList outlist;

}  // namespace

const OutList& engine::outputList()
{
    return outlist;
}

void engine::keepListedLines(bool keep)
{
    outlist.setKeepLines(keep);
}

void engine::limitListForTests(long maxLines)
{
    outlist.setLimit(maxLines);
}
namespace {

engine::ListSize listed;

}  // namespace

const engine::ListSize& engine::listSize()
{
    return listed;
}

void engine::measureAfresh()
{
    listed.longest = 0;
}

void engine::countLinesAfresh()
{
    listed.totlines = 0;
}

// While the window opens the count starts at -1, so the first line appended brings it to 0 rather
// than 1.
void engine::markWindowOpening(bool opening)
{
    listed.totlines = opening ? -1 : 0;
}

namespace {

// Where lines go while they are held, and what all the holds take.
HeldLines* holdingIn = nullptr;
long heldCount = 0;
std::size_t heldBytes = 0;
// Set by oom and cleared only by resetHeldLines; while it is set, releaseLines drops what it is
// given.
bool lost = false;

// Must give the same figure when a line is held and when it is released, or heldBytes drifts; a
// held line's text and source must therefore stay unchanged.
std::size_t bytesOf(const MyString& line)
{
    // A source holds its record's text once more, and the other texts of a change.
    const std::size_t source = line.source ? sizeof(engine::LineSource) + line.source->file.size() +
                                                 line.source->text.size() + line.source->replacement.size() +
                                                 line.source->spans.size() * sizeof(engine::LineSource::Span)
                                           : 0;
    return sizeof(MyString) + sizeof(void*) + std::strlen(line.buf) + 1 + source;
}

}  // namespace

void resetResultLog()
{
    outlist.setLimit(-1);
    outlist.setKeepLines(true);
    outlist.clear();
    holdingIn = nullptr;
    resetHeldLines();
    listed = engine::ListSize{};
}

namespace {

// A heap copy of text at its exact length, or null when memory ran out.
char* copyText(const char* text)
{
    // Null comes back for a null text as well as for failed memory; the copy constructor tells the
    // two apart by looking at the other line's buf.
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

MyString::MyString(const char* text) : buf(copyText(text))
{
    if (!buf) oom();
}

MyString::MyString(const MyString& other)
    : buf(copyText(other.buf)),
      source(other.source ? std::make_unique<const engine::LineSource>(*other.source) : nullptr)
{
    if (other.buf && !buf) oom();
    setColors(other.color1, other.cdisp1, other.color2, other.cdisp2, other.color3);
    recno = other.recno;
}

MyString::~MyString()
{
    delete[] buf;
}

// Compares the text alone: colours, record number and source play no part, and a null text equals
// only another null.
bool MyString::operator==(const MyString& other) const
{
    if (!buf || !other.buf) return buf == other.buf;
    return std::strcmp(buf, other.buf) == 0;
}

// A negative c1 keeps the old colour, while for the other arguments -1 is a value to store and
// only less than -1 keeps the old one. A nonzero cd1 or cd2 then lifts a negative colour after it
// to 0: (7, -1, -1, -1, -1) ends with colours 7, 0, 0 and both cdisp values at -1.
void MyString::setColors(int c1, int cd1, int c2, int cd2, int c3)
{
    if (c1 >= 0) color1 = static_cast<std::int16_t>(c1);
    if (c2 >= -1) color2 = static_cast<std::int16_t>(c2);
    if (c3 >= -1) color3 = static_cast<std::int16_t>(c3);
    if (cd1 >= -1) cdisp1 = static_cast<std::int32_t>(cd1);
    if (cd2 >= -1) cdisp2 = static_cast<std::int32_t>(cd2);
    if (cd1 != 0 && color2 < 0) color2 = 0;
    if (cd2 != 0 && color3 < 0) color3 = 0;
}

OutList::OutList()
{
    lines_.reserve(firstRoom);
}

// A negative limit means none. When the line is refused it is freed on return, as this function
// already owns it.
bool OutList::append(std::unique_ptr<MyString> line)
{
    if (limit_ >= 0 && count() >= limit_) return false;
    try {
        lines_.push_back(std::move(line));
    } catch (const std::bad_alloc&) {
        return false;
    }
    while (count() > room_) room_ += growthStep;
    return true;
}

// Makes room for that many further lines without adding any. Capacity at least doubles when it
// grows, so that holding lines one by one does not move the whole list each time: from 100, a need
// for 101 reserves 200.
bool OutList::reserveFor(long more)
{
    const long needed = count() + more;
    if (limit_ >= 0 && needed > limit_) return false;
    const std::size_t room = static_cast<std::size_t>(needed);
    if (room <= lines_.capacity()) return true;
    try {
        lines_.reserve(std::max(room, lines_.capacity() * 2));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void OutList::clear()
{
    lines_.clear();
    room_ = firstRoom;
}

void OutList::abandon()
{
    leaveToTheSystem(lines_);
    clear();
}

LineResult addline(char* text, int c1, int cd1, int c2, int cd2, int c3, engine::LineSourcePtr source)
{
    stripcr(text);
    return addlineAsIs(text, c1, cd1, c2, cd2, c3, std::move(source));
}

namespace {

LineResult appendLine(const char* text, int c1, int cd1, int c2, int cd2, int c3,
                      engine::LineSourcePtr source, long recno);

}  // namespace

LineResult addlineAsIs(const char* text, int c1, int cd1, int c2, int cd2, int c3,
                       engine::LineSourcePtr source)
{
    return appendLine(text, c1, cd1, c2, cd2, c3, std::move(source), 0);
}

namespace {

LineResult appendLine(const char* text, int c1, int cd1, int c2, int cd2, int c3,
                      engine::LineSourcePtr source, long recno)
{
    const long length = static_cast<long>(std::strlen(text));
    // An empty text is stored as one blank, so a listed line always has at least one character.
    std::unique_ptr<MyString> line(new (std::nothrow) MyString(length ? text : " "));
    if (!line) {
        oom();
        return lineRefused;
    }
    if (!line->buf)  // its constructor has run oom() already
        return lineRefused;
    line->setColors(c1, cd1, c2, cd2, c3);
    // The line gets its own copy of the source, so the caller may go on using or changing the
    // shared one.
    if (source) line->source = std::make_unique<const engine::LineSource>(*source);
    line->recno = recno > 0 && recno <= long(UINT32_MAX) ? static_cast<std::uint32_t>(recno) : 0;
    // The pane's columns are character cells, not bytes.
    const long width = static_cast<long>(cells::countInRuns(line->buf, line->cdisp1, line->cdisp2));
    if (width >= listed.longest) listed.longest = width;
    // Room is claimed for every line held so far plus this one, so that a full list is noticed now
    // and not at release. With a limit of 10, 6 lines listed and 3 held, this line passes as the
    // tenth and the next is refused.
    if (holdingIn) {
        if (outlist.keepsLines() && !outlist.reserveFor(heldCount + 1)) {
            oom();
            return lineRefused;
        }
        // Measured before the move, which leaves line null.
        const std::size_t bytes = bytesOf(*line);
        try {
            holdingIn->push_back(std::move(line));
        } catch (const std::bad_alloc&) {
            oom();
            return lineRefused;
        }
        ++heldCount;
        heldBytes += bytes;
        return lineListed;
    }
    if (!outlist.keepsLines()) {
        // The line is destroyed on return, so the UI port can use it only during this call;
        // totlines does not count it.
        uiPort().lineAdded(*line);
        return lineListed;
    }
    // The list takes ownership, but the line itself stays where it is on the heap, so this pointer
    // remains good after the move.
    MyString* added = line.get();
    if (!outlist.append(std::move(line))) {
        oom();
        return lineRefused;
    }
    ++listed.totlines;
    uiPort().lineAdded(*added);
    return lineListed;
}

}  // namespace

void holdLinesIn(HeldLines* into)
{
    holdingIn = into;
}

void releaseLines(HeldLines& lines)
{
    for (std::unique_ptr<MyString>& line : lines) {
        --heldCount;
        heldBytes -= bytesOf(*line);
        // After oom the remaining lines are dropped, so the emptied list is not filled again, yet
        // the held totals still come down for each.
        if (lost) continue;
        MyString* added = line.get();
        if (!outlist.keepsLines()) {
            uiPort().lineAdded(*added);
            continue;
        }
        // Room was kept for it when it was held.
        if (!outlist.append(std::move(line))) {
            oom();
            continue;
        }
        ++listed.totlines;
        uiPort().lineAdded(*added);
    }
    lines.clear();
}

std::size_t heldLineBytes()
{
    return heldBytes;
}

bool linesLost()
{
    return lost;
}

// Only the totals are reset, not the holds themselves: lines held before this must not go through
// releaseLines afterwards, or the totals would fall below zero.
void resetHeldLines()
{
    heldCount = 0;
    heldBytes = 0;
    lost = false;
}

// Each byte is exchanged for exactly one other, so offsets into the piece still fit. NUL becomes a
// blank because lines are measured and copied as C strings and would end there.
std::string displayPiece(const std::string& piece)
{
    std::string shown = piece;
    for (char& c : shown) {
        switch (c) {
        case 7: c = 3; break;
        case 27: c = 1; break;
        case 9: c = 4; break;
        case 0: c = ' '; break;
        default: break;
        }
    }
    return shown;
}

LineResult addrec(const std::string& before, const char* highlight, const std::string& after,
                  engine::LineSourcePtr source, long recno)
{
    const std::string first = displayPiece(before);
    const std::string second = displayPiece(highlight);
    const std::string third = displayPiece(after);
    std::string line = first + second + third;
    // Offsets where the highlight begins and ends: "ab" before and "cde" highlighted give 2 and 5.
    const int cd1 = static_cast<int>(first.size());
    const int cd2 = static_cast<int>(first.size() + second.size());
    stripcr(line.data());
    return appendLine(line.c_str(), engine::settings().dataLineColor, cd1,
                      engine::settings().matchPhraseColor, cd2, engine::settings().dataLineColor,
                      std::move(source), recno);
}

LineResult infoline(const char* text, engine::LineSourcePtr source)
{
    return addlineAsIs(text, engine::settings().infoColor, -1, -1, -1, -1, std::move(source));
}

void footmsg(const char* text)
{
    // The text cut or padded with blanks to statusWidth characters (once for every file
    // a run opens, so without the formatting machinery).
    char shown[statusWidth + 1];
    // Never reads past statusWidth characters, which also keeps the padding length below from
    // going negative.
    const std::size_t n = strnlen(text, statusWidth);
    std::memcpy(shown, text, n);
    std::memset(shown + n, ' ', statusWidth - n);
    shown[statusWidth] = 0;
    uiPort().overwriteText(shown);
}

LineResult accessErr(const char* verb, const char* dosName)
{
    char line[lineRoom];
    std::snprintf(line, sizeof line, " Unable to %s %s", verb, shownName(dosName).c_str());
    return infoline(line);
}

// Returns to its caller, which must still give up on its line. The listed lines are freed before
// the message is shown, so that there is memory to show it with.
void oom()
{
    lost = true;
    delArray();
    uiPort().errorMessage("Out of memory! Unable to continue");
    uiPort().quit();
    // The application only ends once the run has returned; no further file may
    // be changed after the user was told the program cannot go on.
    engine::stopRun();
}

// Goes by the count, not the list: at 0 nothing is cleared, while the -1 of an opening window does
// clear.
void delArray()
{
    if (listed.totlines == 0) return;
    outlist.clear();
    listed.totlines = 0;
}

void delArrayAtExit()
{
    if (listed.totlines == 0) return;
    outlist.abandon();
    listed.totlines = 0;
}
