#include "engine/record_edit.h"

#include <cstdio>
#include <cstring>

#include "dos/files.h"
#include "engine/display_piece.h"
#include "engine/occurrence.h"
#include "engine/raw_record.h"
#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/run_state.h"
#include "engine/run_work_files.h"
#include "engine/settings.h"
#include "engine/shown_name.h"
#include "engine/step_outcome.h"

using engine::Step;
using engine::StopReason;

namespace {

engine::RecordEdit edit;
engine::WorkFile work;
// The record being dealt with, as its lines tell where they come from.
engine::LineSourcePtr currentSource;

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
    if (work.newfile) dos::fclose(work.newfile);
    edit = engine::RecordEdit{};
    work = engine::WorkFile{};
    currentSource.reset();
}

const engine::RecordEdit& engine::recordEdit()
{
    return edit;
}

namespace {
constexpr std::string_view headingFront = "**** File ", headingBack = " ****";
}  // namespace

std::string engine::fileHeading(const std::string& shown)
{
    return std::string(headingFront) + shown + std::string(headingBack);
}

bool engine::headingName(std::string_view text, std::string& shown)
{
    if (text.size() <= headingFront.size() + headingBack.size() || !text.starts_with(headingFront) ||
        !text.ends_with(headingBack))
        return false;
    shown = text.substr(headingFront.size(), text.size() - headingFront.size() - headingBack.size());
    return true;
}

const engine::WorkFile& engine::workFile()
{
    return work;
}

void engine::beginFileEdit()
{
    work.wferror = 0;
    edit.listonly = 0;
}

void engine::setListOnly()
{
    edit.listonly = 1;
}

void engine::beginEditPass()
{
    edit.skiptonext = 0;
    edit.title = 0;
    edit.delrec = 0;
    edit.repct = 0;
}

void engine::setReplaced(long count)
{
    edit.repct = count;
}

void engine::closework()
{
    if (work.newfile) {
        dos::fclose(work.newfile);
        work.newfile = nullptr;
    }
    work.wfopen = 0;
}

namespace {

const char* question()
{
    return engine::options().deleting ? " Delete the above record?"
                                      : " Replace the above record with the following?";
}

}  // namespace

Step processhit(engine::ScanRecord& record)
{
    // A file that matches is the one such a run leaves out; it lists the others
    // as each file's scan ends.
    if (engine::options().names && engine::options().withoutMatch) return Step::goOn();
    // Counted, and listed as the file's scan ends.
    if (engine::options().count) return Step::goOn();
    if (const Step heading = listHeading(record); !heading.goesOn()) return heading;
    if (const Step replaced = replace(record); !replaced.goesOn()) return replaced;
    if (engine::flags().changefile && !edit.delrec &&
        !edit.listonly)  // the record as the file holds it, its change made
        writework(record.rawrec.bytes.data(),
                  static_cast<int>(record.rawrec.bytes.size()));  // a failure is in wferror
    return Step::goOn();
}

Step listHeading(const engine::ScanRecord& record)
{
    if (edit.title) return Step::goOn();
    // A host path may be longer than any line the engine composes: never cut,
    // and kept to its last byte, since a names-only line is a name other
    // programs are to open.
    std::string line = shownName(record.mfile.spec);
    engine::LineSourcePtr source;
    if (engine::options().describe && !engine::options().names) {
        auto heading = std::make_shared<engine::LineSource>();
        heading->role = engine::LineSource::Role::heading;
        heading->file = line;
        source = std::move(heading);
    }
    if (engine::options().names)
        engine::countNameHit();
    else
        line = engine::fileHeading(line);
    if (addlineAsIs(line.c_str(), engine::settings().fileNameColor, -1, -1, -1, -1, std::move(source)) ==
        lineRefused)
        return Step::stopWalk(StopReason::listRefused);
    edit.title = 1;
    return Step::goOn();
}

namespace {

// The record's source as a line of another role; null when it has none.
engine::LineSourcePtr sourceAs(const engine::LineSourcePtr& source, engine::LineSource::Role role)
{
    if (!source) return nullptr;
    auto other = std::make_shared<engine::LineSource>(*source);
    other->role = role;
    return other;
}

// One change made, as the line that says so tells it: the record before the
// change, the occurrence and what took its place.
engine::LineSourcePtr changeSource(const engine::ScanRecord& record, int at, int length,
                                   const std::string& insert)
{
    if (!currentSource) return nullptr;
    auto change = std::make_shared<engine::LineSource>(*currentSource);
    change->role = engine::LineSource::Role::change;
    change->text = record.rec;
    change->spans = {{at, at + length}};
    change->replacement = engine::options().deleting ? std::string() : insert;
    return change;
}

}  // namespace

Step replace(engine::ScanRecord& record)
{
    currentSource = record.source;
    std::size_t index = 0;
    edit.changed.clear();
    edit.delrec = 0;
    edit.recno = record.recno;
    if (engine::options().names) return Step::goOn();
    for (;;) {
        const std::size_t at = static_cast<std::size_t>(record.matchp);
        const std::size_t searchLength = static_cast<std::size_t>(occurrenceLength());
        edit.part1.assign(record.rec, index, at - index);
        edit.target.assign(record.rec, at, searchLength);
        edit.part2.assign(record.rec, at + searchLength);

        if (engine::flags().searching || edit.listonly)
            return addrec(edit.changed + edit.part1, edit.target.c_str(), edit.part2, record.source,
                          edit.recno) == lineRefused
                       ? Step::stopWalk(StopReason::listRefused)
                       : Step::goOn();

        // Taken now: a pattern's replacement is made from the record as the match found it.
        const std::string& insert = takeReplacement(record.rec.c_str());
        // The DOS view's records have a fixed room; a host path's grow as they must.
        if (!engine::flags().hostrules &&
            edit.changed.size() + edit.part1.size() + insert.size() + edit.part2.size() >
                static_cast<std::size_t>(maxRecord))
            return Step::stopWalk(StopReason::recordTooLong);  // the scan tells the user

        // After the out-of-memory stop nothing more is changed.
        if (promptwin() == lineRefused) return Step::stopWalk(StopReason::listRefused);
        const unsigned char answer = engine::flags().prompt ? edit.repIn : 'Y';
        switch (answer) {
        case 'C': engine::stopRun(); return Step::stopWalk(StopReason::cancelled);
        case 'X': edit.skiptonext = 1; return Step::goOn();
        case 'Y':
            ++edit.repct;
            // As many changes as asked for: the rest of the file is copied as it is, unasked.
            if (engine::options().maxCount > 0 && edit.repct >= engine::options().maxCount)
                edit.skiptonext = 1;
            if (engine::options().deleting) {
                edit.delrec = 1;
                return infoline("Deleted.", changeSource(record, record.matchp,
                                                         static_cast<int>(searchLength), insert)) ==
                               lineRefused
                           ? Step::stopWalk(StopReason::listRefused)
                           : Step::goOn();
            }
            if (infoline("Replaced.", changeSource(record, record.matchp, static_cast<int>(searchLength),
                                                   insert)) == lineRefused)
                return Step::stopWalk(StopReason::listRefused);
            if (engine::flags().changefile)
                rawReplace(record, record.matchp, static_cast<int>(searchLength), insert.data(),
                           static_cast<int>(insert.size()));
            record.rec = edit.changed + edit.part1 + insert + edit.part2;
            break;
        case 'N':
            if (infoline(engine::options().deleting ? "Not deleted." : "Not replaced.") == lineRefused)
                return Step::stopWalk(StopReason::listRefused);
            break;
        default: break;
        }

        edit.changed += edit.part1;
        edit.changed += answer == 'Y' ? insert : edit.target;
        index = edit.changed.size();
        if (engine::options().deleting || edit.skiptonext) return Step::goOn();
        record.matchp =
            findOccurrence(record.rec.data(), static_cast<int>(record.rec.size()), static_cast<int>(index));
        if (record.matchp < 0) return Step::goOn();
    }
}

WorkResult openwork(const char* folder, dos::Error& refused, const std::function<bool()>& makeRoom)
{
    work.wfnum = 0;
    work.wfopen = 0;
    work.wferror = 0;
    work.wfcreated = false;
    work.wfreused = false;
    if (!engine::flags().changefile) return workDone;
    std::snprintf(work.wfile.path, sizeof work.wfile.path, "%s", folder);
    std::strcpy(work.wfile.name, "KORVEXW.000");
    work.wfile.combine();
    bool triedRoom = false;
    // A free name the folder would not take: it takes no other (read-only,
    // full), unless what seemed free was an entry the DOS view does not show.
    bool freeNameRefused = false;
    while (!work.newfile) {
        std::snprintf(work.wfile.ext, sizeof work.wfile.ext, ".%03u",
                      static_cast<unsigned>(work.wfnum) % 1000u);
        work.wfile.join();
        // Only a name that is free when the file is made is taken: an entry of that
        // name (a file, a directory, a link, one another program made a moment ago)
        // is never opened or touched, it only moves the work file to the next number.
        // One of the run's own work files still there holds its name for sure.
        if (!nameHeldByRun(work.wfile.spec)) {
            if (!freeNameRefused)
                work.newfile = reuseSpareWorkFile(work.wfile.spec, work.wfile.path, work.wfhost);
            work.wfreused = work.newfile != nullptr;
            if (!work.newfile) {
                // Named in the journal before it is there: a kill a moment
                // after it is made leaves nothing the next start cannot remove.
                const std::string named = workFileHostPath(work.wfile.path, work.wfile.spec);
                if (journalNewWorkFile(named) != 0) return workUnjournalled;
                work.newfile = createWorkFile(work.wfile.spec);
                if (!work.newfile) {
                    const dos::Error why = dos::doserrno();
                    journalDone(named);  // the name was taken: nothing of ours is there
                    if (!freeNameRefused && dos::access(work.wfile.spec, 0) != 0) {
                        freeNameRefused = true;
                        refused = why;
                    }
                }
                work.wfhost = named;
            }
        }
        ++work.wfnum;
        if (!work.newfile && work.wfnum >= workFileNames && freeNameRefused) return workRefused;
        if (!work.newfile && work.wfnum >= workFileNames && makeRoom && !triedRoom) {
            triedRoom = true;
            if (makeRoom()) work.wfnum = 0;
        }
        if (!work.newfile && work.wfnum >= workFileNames) return workFailed;  // the scan tells the user
    }
    work.wfopen = 1;
    work.wfcreated = true;
    workFileNamed(work.wfile.spec);
    work.wfid = dos::FileId();
    if (dos::fileIdOf(work.newfile, &work.wfid) == 0 && !work.wfreused) {
        // From here on the journal knows it by its identity, its real path.
        const std::string named = work.wfhost;
        if (dos::hostPathOf(work.newfile, work.wfhost) != 0) work.wfhost = named;
        if (journalWorkFile(work.wfhost, work.wfid) != 0) {
            delwork();
            return workUnjournalled;
        }
        if (work.wfhost != named) journalDone(named);
    }
    return workDone;
}

WorkResult writework(const char* text, int len)
{
    if (!work.newfile || work.wferror) return workFailed;
    if (dos::fwrite(text, 1, static_cast<std::size_t>(len), work.newfile) != static_cast<std::size_t>(len)) {
        work.wferror = 1;
        return workFailed;
    }
    return workDone;
}

WorkResult finishwork()
{
    if (!work.newfile) return work.wferror ? workFailed : workDone;
    if (dos::fflush(work.newfile) != 0) work.wferror = 1;
    // A spare written over may have held a longer text.
    if (!work.wferror && work.wfreused && dos::chsize(work.newfile, dos::ftell(work.newfile)) != 0)
        work.wferror = 1;
    work.wfopen = 0;
    return work.wferror ? workFailed : workDone;
}

dos::File* takework()
{
    dos::File* finished = work.newfile;
    work.newfile = nullptr;
    work.wfopen = 0;
    work.wfcreated = false;
    return finished;
}

void delwork()
{
    if (!engine::flags().changefile || !work.wfcreated) return;
    work.wfopen = 0;
    // Removed while still open: its lock tells other runs it is a work file
    // for as long as it has its name.
    if (dos::remove(work.wfile.spec) == 0) {
        if (!work.wfhost.empty()) journalDone(work.wfhost);
        forgetWorkFile(work.wfid);
        workFileNameFreed(work.wfile.spec);
    }
    if (work.newfile) {
        dos::fclose(work.newfile);
        work.newfile = nullptr;
    }
    work.wfcreated = false;
}

LineResult prompttext()
{
    if (addrec(edit.changed + edit.part1, edit.target.c_str(), edit.part2, currentSource, edit.recno) ==
        lineRefused)
        return lineRefused;
    if (infoline(question()) == lineRefused) return lineRefused;
    if (engine::flags().replacing &&
        addrec(edit.changed + edit.part1, replacementText().c_str(), edit.part2,
               sourceAs(currentSource, engine::LineSource::Role::preview), edit.recno) == lineRefused)
        return lineRefused;
    return lineListed;
}

ConfirmText confirmText()
{
    ConfirmText text;
    text.before = displayPiece(edit.changed + edit.part1);
    text.match = displayPiece(edit.target);
    text.after = displayPiece(edit.part2);
    text.question = question();
    text.preview = engine::flags().replacing != 0;
    text.replacement = displayPiece(replacementText());
    return text;
}

LineResult promptwin()
{
    for (;;) {
        if (prompttext() == lineRefused) return lineRefused;
        if (!engine::flags().prompt) return lineListed;
        edit.repIn = uiPort().askConfirmation(confirmText());
        if (edit.repIn != 'H') return lineListed;
        uiPort().promptHelp();
    }
}
