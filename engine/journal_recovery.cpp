// What the next start does with the journals dead processes left
// (rewrite_journal.h): each is read only when it is private to the user, and
// may only finish or remove what a run of ours could have left.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "dos/host_file.h"
#include "dos/stream.h"
#include "engine/journal_lines.h"
#include "engine/rewrite_journal.h"
#include "engine/run_state.h"
#include "engine/state_folder.h"

namespace {

constexpr char journalSuffix[] = ".journal";

// A work file named before it is made is made a moment later: one made (or
// found made) further off is not the one named.
constexpr long long madeWithin = 2'000'000'000;  // nanoseconds

// Whether the file holds a torn state of a copy back of entry, the rewrite in
// work: the rewrite's first bytes, then the original's (or the rewrite's first
// bytes alone, where the rewrite is longer); the original and the whole
// rewrite count as such states too.
enum class TargetState { finished, torn, changed, unreadable };

// What the state of the file is, read page by page beside the work file.
TargetState judge(const dos::HostFile& target, const dos::HostFile& work, const CopyBackEntry& e)
{
    const long long tLen = target.size();
    const long long nLen = work.size();
    const long long oLen = e.original.size;
    if (tLen < 0 || nLen != e.rewrite.size) return TargetState::unreadable;
    constexpr long page = dos::overwritePage;
    std::vector<char> t(page), n(page);
    long long common = 0;  // how far the file holds the rewrite's bytes
    bool differs = false;
    std::vector<bool> pageIsOriginal;
    // The journal line says which kind its hashes are.
    const HashKind kind = e.original.kind;
    std::uint64_t cutHash = 0;
    FingerprintBuilder rewritePrint(false, -1, kind);
    for (long long at = 0; at < tLen || at < nLen; at += page) {
        const long tGot = at < tLen ? target.readAt(t.data(), page, at) : 0;
        const long nGot = at < nLen ? work.readAt(n.data(), page, at) : 0;
        if (tGot < 0 || nGot < 0) return TargetState::unreadable;
        rewritePrint.add(n.data(), static_cast<std::size_t>(nGot));
        if (!differs) {
            long same = 0;
            const long both = std::min(tGot, nGot);
            while (same < both && t[static_cast<std::size_t>(same)] == n[static_cast<std::size_t>(same)])
                ++same;
            common += same;
            differs = same < page;
        }
        if (at < tLen && at < oLen) {
            const std::size_t index = static_cast<std::size_t>(at / page);
            pageIsOriginal.push_back(index < e.originalPages.size() &&
                                     pageHash(kind, t.data(), static_cast<std::size_t>(tGot)) ==
                                         e.originalPages[index]);
        }
        if (nLen < oLen && at / page == nLen / page && at < tLen) {
            const long from = static_cast<long>(nLen - at);
            if (from < tGot) cutHash = pageHash(kind, t.data() + from, static_cast<std::size_t>(tGot - from));
        }
    }
    // The work file must still be the rewrite the journal names.
    if (rewritePrint.result() != e.rewrite) return TargetState::unreadable;
    common = std::min(common, std::min(tLen, nLen));
    if (tLen == nLen && common == nLen) return TargetState::finished;
    // The rewrite's first pages alone: the rewrite is the longer and the copy stopped past the original's end.
    if (common == tLen && tLen >= oLen && tLen < nLen) return TargetState::torn;
    if (tLen != oLen) return TargetState::changed;
    // The rewrite's first pages, then the original's: the original from page m on.
    long long m = static_cast<long long>(pageIsOriginal.size());
    while (m > 0 && pageIsOriginal[static_cast<std::size_t>(m - 1)]) --m;
    if (m * page <= std::min(common, nLen)) return TargetState::torn;
    // The whole rewrite, the original's tail after it: not yet cut to length.
    if (nLen < oLen && common >= nLen && cutHash == e.originalCut && m <= nLen / page + 1)
        return TargetState::torn;
    return TargetState::changed;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool digits(const std::string& text, std::size_t from, std::size_t to)
{
    if (from >= to || to > text.size()) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// KORVEXW.000 and on, as a run names its work files in the folder of the file it rewrites.
bool workFileName(const std::string& name)
{
    return name.size() == 11 && ::strncasecmp(name.c_str(), "KORVEXW.", 8) == 0 && digits(name, 8, 11);
}

// restore-<process>-<number>.tmp, as an undo names the copy of a file's old bytes.
bool restoreCopyName(const std::string& name)
{
    constexpr std::string_view prefix = "restore-", suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    const std::size_t end = name.size() - suffix.size();
    const std::size_t dash = name.find('-', prefix.size());
    return dash != std::string::npos && digits(name, prefix.size(), dash) && digits(name, dash + 1, end);
}

// Whether the journal of stateFolder may remove the file at path, as a file a
// run of ours makes and leaves when it dies: a work file's name, or a copy of
// a restore beside the records of runs.
bool mayBeOurs(const std::string& path, const std::string& stateFolder)
{
    const std::string name = nameOf(path);
    return workFileName(name) || (restoreCopyName(name) && folderOf(path) == stateFolder + "/undo");
}

// Whether work may hold the text a copy back over target writes: a work file
// of the target's own folder, or the copy of a restore.
bool workFileOf(const std::string& work, const std::string& target, const std::string& stateFolder)
{
    if (workFileName(nameOf(work))) return folderOf(work) == folderOf(target);
    return mayBeOurs(work, stateFolder);
}

// What recovery found, for the first lines of the next run's list.
std::vector<std::string> recoveryLines;

void say(const std::string& text)
{
    recoveryLines.push_back(text);
}

// The whole file's fingerprint of the kind given, or one of size -1 when it cannot be read.
FileFingerprint printOf(const std::string& path, HashKind kind)
{
    dos::HostFile file(path, dos::HostFile::Mode::read);
    if (!file.isOpen()) return FileFingerprint{-1, 0, kind};
    FingerprintBuilder print(false, -1, kind);
    std::vector<char> block(65536);
    long long at = 0;
    for (long got; (got = file.readAt(block.data(), static_cast<long>(block.size()), at)) > 0; at += got)
        print.add(block.data(), static_cast<std::size_t>(got));
    return print.result();
}

// Finishes one copy back, or names why it cannot be. Counts the problems.
void finishCopyBack(const CopyBackEntry& e, const std::string& stateFolder, int& problems)
{
    // Host paths from the journal, named by their bytes as every other name is.
    const std::string& name = e.target;
    const std::string& workName = e.work;
    // Never a text from elsewhere over the file: only a run of ours makes its work files.
    dos::HostFile work;
    const dos::OwnFile found = workFileOf(e.work, e.target, stateFolder)
                                   ? dos::openOwnFile(e.work, dos::HostFile::Mode::read, work)
                                   : dos::OwnFile::notPrivate;
    if (found == dos::OwnFile::notPrivate) {
        say(" The interrupted update of " + name + " was not completed: " + workName +
            " is not a work file of ours");
        ++problems;
        return;
    }
    dos::FileId id;
    if (found != dos::OwnFile::opened || work.id(&id) != 0 || id != e.workId) {
        // No work file: the copy back finished and its work file went, or someone removed it.
        if (printOf(e.target, e.rewrite.kind) == e.rewrite) return;
        say(" The interrupted update of " + name + " cannot be completed: its work file " + workName +
            " is gone");
        ++problems;
        return;
    }
    dos::HostFile target(e.target, dos::HostFile::Mode::readWrite);
    if (!target.isOpen() || target.id(&id) != 0 || id != e.targetId) {
        say(" The interrupted update of " + name +
            " was not completed: the file is not there any more; its new text is kept in " + workName);
        ++problems;
        return;
    }
    switch (judge(target, work, e)) {
    case TargetState::finished: break;
    case TargetState::torn:
        if (target.overwriteFrom(work) != 0) {
            say(" The interrupted update of " + name + " could not be completed: its new text is kept in " +
                workName);
            ++problems;
            return;
        }
        break;
    case TargetState::changed:
        say(" The interrupted update of " + name +
            " was not completed: the file was changed since; its new text is kept in " + workName);
        ++problems;
        return;
    case TargetState::unreadable:
        say(" The interrupted update of " + name + " could not be checked: its new text is kept in " +
            workName);
        ++problems;
        return;
    }
    dos::removeHostFile(e.work, e.workId);
    say(" The interrupted update of " + name + " was completed from " + workName);
}

// Removes a work file a dead process named and made, if it is still there as it was made.
void removeLeftover(const std::string& work, const journal_lines::WorkFileFate& fate)
{
    if (fate.made) {
        dos::removeHostFile(work, fate.id);
        return;
    }
    // Named just before it was made, and never said to be made: it can only
    // be the one named while it is still empty and was made just after.
    dos::HostFacts facts;
    if (dos::hostFacts(work, &facts) != 0 || !facts.privateFile() || facts.size != 0) return;
    const long long made = facts.bornAt >= 0 ? facts.bornAt : facts.changedAt;
    if (made >= fate.namedAt && made - fate.namedAt <= madeWithin) dos::removeHostFile(work, facts.id);
}

// Takes up one dead process's journal. Counts the problems.
void recoverJournal(const dos::HostFile& file, const std::string& path, const std::string& stateFolder,
                    int& problems)
{
    std::string text;
    if (!file.readAll(text)) {
        say(" The journal " + path + " cannot be read");
        ++problems;
        return;
    }
    const journal_lines::Journal journal = journal_lines::parse(text);
    for (const long line : journal.refused) {
        say(" Refused line " + std::to_string(line) + " of the journal " + path +
            ": no run of ours writes such a line");
        ++problems;
    }
    for (const auto& [work, fate] : journal.fates) {
        if (fate.done) continue;
        if (fate.copying) {
            finishCopyBack(fate.copy, stateFolder, problems);
        } else if (!mayBeOurs(work, stateFolder)) {
            say(" Not removed " + work + ": it is not a work file");
            ++problems;
        } else {
            removeLeftover(work, fate);  // a leftover: it held no text anybody needs
        }
    }
}

// A journal whose recovery could not be completed is kept where the user can
// look at it, out of the way of the next start: failed/ in its state folder.
void keepFailed(const std::string& path, const std::string& folder, const std::string& name)
{
    const std::string failed = folder + "/failed";
    const std::string moved = failed + "/" + name;
    const bool kept = dos::makePrivateFolder(failed) == 0 && dos::moveHostFile(path, moved) == 0;
    say(" The journal of the interrupted run is kept in " + (kept ? moved : path));
}

bool journalName(const std::string& name)
{
    return name.size() > sizeof journalSuffix - 1 && name.ends_with(journalSuffix);
}

}  // namespace

LineResult listRecoveryReport()
{
    std::vector<std::string> lines = takeStateNotices();
    lines.insert(lines.end(), recoveryLines.begin(), recoveryLines.end());
    recoveryLines.clear();
    for (const std::string& text : lines) {
        char line[lineRoom];
        std::snprintf(line, sizeof line, "%s", text.c_str());
        if (infoline(line) == lineRefused) return lineRefused;
    }
    return lineListed;
}

int recoverInterruptedUpdates()
{
    int problems = 0;
    for (const std::string& folder : stateFolderPlaces()) {
        const dos::FolderState state = dos::privateFolderState(folder);
        if (state == dos::FolderState::notPrivate) ignoredAsNotPrivate(folder);
        if (state != dos::FolderState::privateFolder) continue;
        for (const std::string& name : dos::folderNames(folder)) {
            if (!journalName(name)) continue;
            const std::string path = folder + "/" + name;
            if (path == ownJournalPath()) continue;
            dos::HostFile file;
            const dos::OwnFile found = dos::openOwnFile(path, dos::HostFile::Mode::readWrite, file);
            if (found == dos::OwnFile::notPrivate) ignoredAsNotPrivate(path);
            if (found != dos::OwnFile::opened || !file.tryLock()) continue;  // a live process's own
            int journalProblems = 0;
            recoverJournal(file, path, folder, journalProblems);
            if (journalProblems == 0)
                dos::removeHostFile(path);
            else
                keepFailed(path, folder, name);
            problems += journalProblems;
        }
    }
    if (problems > 0) engine::noteRecoveryFailed();
    return problems;
}
