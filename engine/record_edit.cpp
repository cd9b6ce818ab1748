#include "engine/record_edit.h"

#include <cstdio>
#include <cstring>

#include "dos/files.h"
#include "engine/display_piece.h"
#include "engine/file_scan.h"
#include "engine/occurrence.h"
#include "engine/raw_record.h"
#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/run_work_files.h"
#include "engine/search_run.h"
#include "engine/shown_name.h"

std::string changed;
std::string part1;
std::string target;
std::string part2;

unsigned char repIn = 0;
std::int16_t delrec = 0;
long repct = 0;
std::int16_t title = 0;
std::int16_t skiptonext = 0;
std::int16_t listonly = 0;

FileName wfile("KORVEXW.000");
dos::File* newfile = nullptr;
std::int16_t wfnum = 0;
std::int16_t wfopen = 0;
std::int16_t wferror = 0;

namespace {

// A work file was created for the current file and is still there.
bool wfcreated = false;
// Its host path, as the journal names it.
std::string wfhost;
// It is a spare of the run written over: it is cut at the end of its new text.
bool wfreused = false;
// Its identity, for the run's list of its own work files.
dos::FileId wfid;

// A new work file of that name, under the run's update lock from before its
// first byte: another run never takes it for a file to search (a spare of
// the run holds the lock it was made with).
dos::File* createWorkFile(const char* spec)
{
    dos::File* file = dos::fopen(spec, "w+xb");
    if (file) dos::lockForUpdate(file);  // nobody else can hold one on a file just made
    return file;
}

}  // namespace

void resetRecordEditState()
{
    changed.clear();
    part1.clear();
    target.clear();
    part2.clear();
    repIn = 0;
    delrec = 0;
    repct = 0;
    title = 0;
    skiptonext = 0;
    listonly = 0;
    wfile = FileName("KORVEXW.000");
    if (newfile) dos::fclose(newfile);
    newfile = nullptr;
    wfnum = 0;
    wfopen = 0;
    wferror = 0;
    wfcreated = false;
    wfhost.clear();
    wfreused = false;
    wfid = dos::FileId();
}

namespace {

const char* question()
{
    return deleting ? " Delete the above record?" : " Replace the above record with the following?";
}

}  // namespace

HitResult processhit()
{
    if (!title) {
        // A host path may be longer than any line the engine composes: never cut,
        // and kept to its last byte, since a names-only line is a name other
        // programs are to open.
        std::string line = shownName(mfile.spec);
        if (names)
            ++nameshit;
        else
            line = "**** File " + line + " ****";
        if (addlineAsIs(line.c_str(), fileNameColor, -1, -1, -1, -1) == lineRefused) return hitStopWalk;
        title = 1;
    }
    if (replace() == hitStopWalk) return hitStopWalk;
    if (changefile && !delrec && !listonly)  // the record as the file holds it, its change made
        writework(rawrec.bytes.data(), static_cast<int>(rawrec.bytes.size()));  // a failure is in wferror
    return hitDone;
}

HitResult replace()
{
    std::size_t index = 0;
    changed.clear();
    delrec = 0;
    if (names) return hitDone;
    for (;;) {
        const std::size_t at = static_cast<std::size_t>(matchp);
        const std::size_t searchLength = static_cast<std::size_t>(occurrenceLength());
        part1.assign(rec + index, at - index);
        target.assign(rec + at, searchLength);
        part2.assign(rec + at + searchLength, static_cast<std::size_t>(reclen) - at - searchLength);

        if (searching || listonly) return addrec(target.c_str()) == lineRefused ? hitStopWalk : hitDone;

        // Taken now: a pattern's replacement is made from the record as the match found it.
        const std::string& insert = takeReplacement(rec);
        if (changed.size() + part1.size() + insert.size() + part2.size() >
            static_cast<std::size_t>(maxRecord)) {
            char message[lineRoom];
            std::snprintf(message, sizeof message, "New record contains more than the maximun %d bytes.",
                          maxRecordText);
            settleCopyBack();  // the message waits for the user; a refused line stops the walk anyway
            uiPort().errorMessage(message);
            return hitStopWalk;
        }

        // After the out-of-memory stop nothing more is changed.
        if (promptwin() == lineRefused) return hitStopWalk;
        const unsigned char answer = prompt ? repIn : 'Y';
        switch (answer) {
        case 'C': errcode = 1; return hitStopWalk;
        case 'X': skiptonext = 1; return hitDone;
        case 'Y':
            ++repct;
            if (deleting) {
                delrec = 1;
                return infoline("Deleted.") == lineRefused ? hitStopWalk : hitDone;
            }
            if (infoline("Replaced.") == lineRefused) return hitStopWalk;
            if (changefile)
                rawReplace(matchp, static_cast<int>(searchLength), insert.data(),
                           static_cast<int>(insert.size()));
            {
                const std::string record = changed + part1 + insert + part2;
                std::memcpy(rec, record.data(), record.size());
                reclen = static_cast<int>(record.size());
                rec[reclen] = 0;
            }
            break;
        case 'N':
            if (infoline(deleting ? "Not deleted." : "Not replaced.") == lineRefused) return hitStopWalk;
            break;
        default: break;
        }

        changed += part1;
        changed += answer == 'Y' ? insert : target;
        index = changed.size();
        if (deleting) return hitDone;
        matchp = findMatch(static_cast<int>(index));
        if (matchp < 0) return hitDone;
    }
}

WorkResult openwork(dos::Error& refused, const std::function<bool()>& makeRoom)
{
    wfnum = 0;
    wfopen = 0;
    wferror = 0;
    wfcreated = false;
    wfreused = false;
    if (!changefile) return workDone;
    std::snprintf(wfile.path, sizeof wfile.path, "%s", mfile.path);
    std::strcpy(wfile.name, "KORVEXW.000");
    wfile.combine();
    bool triedRoom = false;
    // A free name the folder would not take: it takes no other (read-only,
    // full), unless what seemed free was an entry the DOS view does not show.
    bool freeNameRefused = false;
    while (!newfile) {
        std::snprintf(wfile.ext, sizeof wfile.ext, ".%03u", static_cast<unsigned>(wfnum) % 1000u);
        wfile.join();
        // Only a name that is free when the file is made is taken: an entry of that
        // name (a file, a directory, a link, one another program made a moment ago)
        // is never opened or touched, it only moves the work file to the next number.
        // One of the run's own work files still there holds its name for sure.
        if (!nameHeldByRun(wfile.spec)) {
            if (!freeNameRefused) newfile = reuseSpareWorkFile(wfile.spec, wfile.path, wfhost);
            wfreused = newfile != nullptr;
            if (!newfile) {
                // Named in the journal before it is there: a kill a moment
                // after it is made leaves nothing the next start cannot remove.
                const std::string named = workFileHostPath(wfile.path, wfile.spec);
                if (journalNewWorkFile(named) != 0) return workUnjournalled;
                newfile = createWorkFile(wfile.spec);
                if (!newfile) {
                    const dos::Error why = dos::doserrno();
                    journalDone(named);  // the name was taken: nothing of ours is there
                    if (!freeNameRefused && dos::access(wfile.spec, 0) != 0) {
                        freeNameRefused = true;
                        refused = why;
                    }
                }
                wfhost = named;
            }
        }
        ++wfnum;
        if (!newfile && wfnum >= workFileNames && freeNameRefused) return workRefused;
        if (!newfile && wfnum >= workFileNames && makeRoom && !triedRoom) {
            triedRoom = true;
            if (makeRoom()) wfnum = 0;
        }
        if (!newfile && wfnum >= workFileNames) {
            char message[lineRoom];
            std::snprintf(message, sizeof message, "Unable to open work file: %s",
                          shownName(wfile.spec).c_str());
            settleCopyBack();  // the message waits for the user; the run stops after it anyway
            uiPort().errorMessage(message);
            return workFailed;
        }
    }
    wfopen = 1;
    wfcreated = true;
    workFileNamed(wfile.spec);
    wfid = dos::FileId();
    if (dos::fileIdOf(newfile, &wfid) == 0 && !wfreused) {
        // From here on the journal knows it by its identity, its real path.
        const std::string named = wfhost;
        if (dos::hostPathOf(newfile, wfhost) != 0) wfhost = named;
        if (journalWorkFile(wfhost, wfid) != 0) {
            delwork();
            return workUnjournalled;
        }
        if (wfhost != named) journalDone(named);
    }
    return workDone;
}

WorkResult writework(const char* text, int len)
{
    if (!newfile || wferror) return workFailed;
    if (dos::fwrite(text, 1, static_cast<std::size_t>(len), newfile) != static_cast<std::size_t>(len)) {
        wferror = 1;
        return workFailed;
    }
    return workDone;
}

WorkResult finishwork()
{
    if (!newfile) return wferror ? workFailed : workDone;
    if (dos::fflush(newfile) != 0) wferror = 1;
    // A spare written over may have held a longer text.
    if (!wferror && wfreused && dos::chsize(newfile, dos::ftell(newfile)) != 0) wferror = 1;
    wfopen = 0;
    return wferror ? workFailed : workDone;
}

dos::File* takework()
{
    dos::File* work = newfile;
    newfile = nullptr;
    wfopen = 0;
    wfcreated = false;
    return work;
}

void delwork()
{
    if (!changefile || !wfcreated) return;
    wfopen = 0;
    // Removed while still open: its lock tells other runs it is a work file
    // for as long as it has its name.
    if (dos::remove(wfile.spec) == 0) {
        if (!wfhost.empty()) journalDone(wfhost);
        forgetWorkFile(wfid);
        workFileNameFreed(wfile.spec);
    }
    if (newfile) {
        dos::fclose(newfile);
        newfile = nullptr;
    }
    wfcreated = false;
}

LineResult prompttext()
{
    if (addrec(target.c_str()) == lineRefused) return lineRefused;
    if (infoline(question()) == lineRefused) return lineRefused;
    if (replacing && addrec(replacementText().c_str()) == lineRefused) return lineRefused;
    return lineListed;
}

ConfirmText confirmText()
{
    ConfirmText text;
    text.before = displayPiece(changed + part1);
    text.match = displayPiece(target);
    text.after = displayPiece(part2);
    text.question = question();
    text.preview = replacing != 0;
    text.replacement = displayPiece(replacementText());
    return text;
}

LineResult promptwin()
{
    for (;;) {
        if (prompttext() == lineRefused) return lineRefused;
        if (!prompt) return lineListed;
        repIn = uiPort().askConfirmation(confirmText());
        if (repIn != 'H') return lineListed;
        uiPort().promptHelp();
    }
}
