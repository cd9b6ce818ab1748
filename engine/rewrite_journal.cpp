#include "engine/rewrite_journal.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "dos/host_file.h"
#include "dos/stream.h"
#include "engine/result_log.h"
#include "engine/run_outcome.h"
#include "engine/state_folder.h"

namespace {

constexpr char journalSuffix[] = ".journal";

// This process's journal, made at its first rewrite.
struct OpenJournal {
    dos::HostFile file;
    std::string path;
    bool tried = false;
    bool problemSaid = false;
    int pending = 0;  // work files named and not yet done
};
OpenJournal journal;

// A field without blanks or line ends: such bytes, and '%', as %XX.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescaped(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string lineCheck(const std::string& body)
{
    char check[12];
    std::snprintf(check, sizeof check, "%08x", pageHash(body.data(), body.size()));
    return check;
}

// One journal line: its fields and a check, so that a line cut by a crash is known.
std::string journalLine(const std::vector<std::string>& fields)
{
    std::string body;
    for (const std::string& f : fields) body += (body.empty() ? "" : " ") + f;
    return body + " " + lineCheck(body) + "\n";
}

std::string idField(const dos::FileId& id)
{
    return std::to_string(id.device) + ":" + std::to_string(id.inode);
}

bool parseId(const std::string& field, dos::FileId& id)
{
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos) return false;
    id.device = std::stoull(field.substr(0, colon));
    id.inode = std::stoull(field.substr(colon + 1));
    return true;
}

std::string printField(const FileFingerprint& print)
{
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%016llx", print.size, static_cast<unsigned long long>(print.hash));
    return text;
}

bool parsePrint(const std::string& field, FileFingerprint& print)
{
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos) return false;
    print.size = std::stoll(field.substr(0, colon));
    print.hash = std::stoull(field.substr(colon + 1), nullptr, 16);
    return true;
}

std::string pagesField(const std::vector<std::uint32_t>& pages)
{
    std::string out;
    out.reserve(pages.size() * 8 + 1);
    char hex[12];
    for (const std::uint32_t page : pages) {
        std::snprintf(hex, sizeof hex, "%08x", page);
        out += hex;
    }
    return out.empty() ? "-" : out;
}

std::vector<std::uint32_t> parsePages(const std::string& field)
{
    std::vector<std::uint32_t> pages;
    if (field == "-") return pages;
    for (std::size_t i = 0; i + 8 <= field.size(); i += 8)
        pages.push_back(static_cast<std::uint32_t>(std::stoul(field.substr(i, 8), nullptr, 16)));
    return pages;
}

// This process's journal, made when first needed; false when there can be none.
bool journalOpen()
{
    if (journal.file.isOpen()) return true;
    if (journal.tried) return false;
    journal.tried = true;
    const StateFolder& folder = stateFolder();
    if (folder.path.empty()) return false;
    const long long stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    journal.path =
        folder.path + "/rewrite-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + journalSuffix;
    journal.file = dos::HostFile(journal.path, dos::HostFile::Mode::createPrivate);
    if (!journal.file.isOpen() || !journal.file.tryLock()) {
        journal.file = dos::HostFile();
        return false;
    }
    return true;
}

}  // namespace

void journalWorkFile(const std::string& work, const dos::FileId& id)
{
    if (!journalOpen()) return;
    if (journal.file.append(journalLine({"W", idField(id), escaped(work)}), false) == 0) ++journal.pending;
}

int journalCopyBack(const CopyBackEntry& e)
{
    if (!journalOpen()) return -1;
    char cut[12];
    std::snprintf(cut, sizeof cut, "%08x", e.originalCut);
    return journal.file.append(journalLine({"C", idField(e.targetId), idField(e.workId),
                                            printField(e.original), printField(e.rewrite), cut,
                                            escaped(e.target), escaped(e.work), pagesField(e.originalPages)}),
                               false);
}

void addJournalTo(dos::SyncBarrier& barrier)
{
    barrier.add(journal.file);
}

void journalDone(const std::string& work)
{
    if (!journal.file.isOpen()) return;
    if (journal.file.append(journalLine({"D", escaped(work)}), false) == 0 && journal.pending > 0)
        --journal.pending;
}

void endJournal()
{
    if (!journal.file.isOpen() || journal.pending > 0) return;
    dos::removeHostFile(journal.path);
    journal.file = dos::HostFile();
    journal.path.clear();
    journal.tried = false;
}

void abandonJournal()
{
    journal.file = dos::HostFile();
    journal.path.clear();
    journal.tried = false;
    journal.pending = 0;
}

std::string journalProblemOnce()
{
    if (journal.problemSaid) return "";
    journal.problemSaid = true;
    const StateFolder& folder = stateFolder();
    if (folder.path.empty())
        return "No journal of updates can be kept (" + folder.problem +
               "): an update cut short by a crash cannot be completed later";
    if (!folder.problem.empty())
        return "The journal of updates is kept in " + folder.path + " (" + folder.problem +
               "): it does not outlast a restart of the machine";
    return "";
}

namespace {

// What state the file is in, read page by page beside the work file.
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
    std::uint32_t cutHash = 0;
    FingerprintBuilder rewritePrint;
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
                                     pageHash(t.data(), static_cast<std::size_t>(tGot)) ==
                                         e.originalPages[index]);
        }
        if (nLen < oLen && at / page == nLen / page && at < tLen) {
            const long from = static_cast<long>(nLen - at);
            if (from < tGot) cutHash = pageHash(t.data() + from, static_cast<std::size_t>(tGot - from));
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

}  // namespace

std::map<std::string, WorkFileFate> readJournal(const std::string& text)
{
    std::map<std::string, WorkFileFate> fates;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t last = line.rfind(' ');
        if (last == std::string::npos || lineCheck(line.substr(0, last)) != line.substr(last + 1)) break;
        std::vector<std::string> f;
        std::istringstream fields(line.substr(0, last));
        for (std::string field; fields >> field;) f.push_back(field);
        try {
            if (f.size() == 3 && f[0] == "W") {
                // A work file made (or made over: a spare of the run, its
                // copy back done) holds nothing needed until a copy back
                // says so. A line without its identity is no such line.
                dos::FileId id;
                if (!parseId(f[1], id)) break;
                WorkFileFate& fate = fates[unescaped(f[2])];
                fate = WorkFileFate();
                fate.made = true;
                fate.id = id;
            } else if (f.size() == 9 && f[0] == "C") {
                CopyBackEntry e;
                e.target = unescaped(f[6]);
                e.work = unescaped(f[7]);
                if (!parseId(f[1], e.targetId) || !parseId(f[2], e.workId) || !parsePrint(f[3], e.original) ||
                    !parsePrint(f[4], e.rewrite))
                    break;
                e.originalCut = static_cast<std::uint32_t>(std::stoul(f[5], nullptr, 16));
                e.originalPages = parsePages(f[8]);
                WorkFileFate& fate = fates[e.work];
                fate.copying = true;
                fate.done = false;
                fate.copy = e;
            } else if (f.size() == 2 && f[0] == "D") {
                fates[unescaped(f[1])].done = true;
            } else {
                break;
            }
        } catch (const std::exception&) {
            break;
        }
    }
    return fates;
}

namespace {

// What recovery found, for the first lines of the next run's list.
std::vector<std::string> recoveryLines;

void say(const std::string& text)
{
    recoveryLines.push_back(text);
}

// Finishes one copy back. True when nothing is left to do for it.
bool finishCopyBack(const CopyBackEntry& e, int& problems)
{
    // Host paths from the journal, named by their bytes as every other name is.
    const std::string& name = e.target;
    const std::string& workName = e.work;
    dos::HostFile work(e.work, dos::HostFile::Mode::read);
    dos::FileId id;
    if (!work.isOpen() || work.id(&id) != 0 || id != e.workId) {
        // No work file: the copy back finished and its work file went, or someone removed it.
        dos::HostFile target(e.target, dos::HostFile::Mode::read);
        FingerprintBuilder print;
        std::vector<char> block(65536);
        long long at = 0;
        for (long got;
             target.isOpen() && (got = target.readAt(block.data(), static_cast<long>(block.size()), at)) > 0;
             at += got)
            print.add(block.data(), static_cast<std::size_t>(got));
        if (target.isOpen() && print.result() == e.rewrite) return true;
        say(" The interrupted update of " + name + " cannot be completed: its work file " + workName +
            " is gone");
        ++problems;
        return true;
    }
    dos::HostFile target(e.target, dos::HostFile::Mode::readWrite);
    if (!target.isOpen() || target.id(&id) != 0 || id != e.targetId) {
        say(" The interrupted update of " + name +
            " was not completed: the file is not there any more; its new text is kept in " + workName);
        ++problems;
        return true;
    }
    switch (judge(target, work, e)) {
    case TargetState::finished: break;
    case TargetState::torn:
        if (target.overwriteFrom(work) != 0) {
            say(" The interrupted update of " + name + " could not be completed: its new text is kept in " +
                workName);
            ++problems;
            return false;  // tried again at the next start
        }
        break;
    case TargetState::changed:
        say(" The interrupted update of " + name +
            " was not completed: the file was changed since; its new text is kept in " + workName);
        ++problems;
        return true;
    case TargetState::unreadable:
        say(" The interrupted update of " + name + " could not be checked: its new text is kept in " +
            workName);
        ++problems;
        return false;
    }
    dos::removeHostFile(e.work, e.workId);
    say(" The interrupted update of " + name + " was completed from " + workName);
    return true;
}

// Takes up one dead process's journal. True when it may go.
bool recoverJournal(dos::HostFile& file, int& problems)
{
    std::string text;
    if (!file.readAll(text)) return false;
    bool settled = true;
    for (const auto& [work, fate] : readJournal(text)) {
        if (fate.done) continue;
        if (fate.copying)
            settled = finishCopyBack(fate.copy, problems) && settled;
        else if (fate.made)
            dos::removeHostFile(work, fate.id);  // a leftover: it held no text anybody needs
    }
    return settled;
}

}  // namespace

LineResult listRecoveryReport()
{
    const std::vector<std::string> lines = std::move(recoveryLines);
    recoveryLines.clear();
    for (const std::string& text : lines) {
        char line[lineRoom];
        std::snprintf(line, sizeof line, "%s", text.c_str());
        if (infoline(line) == lineRefused) return lineRefused;
    }
    return lineListed;
}

TargetState judgeTarget(const dos::HostFile& target, const dos::HostFile& work, const CopyBackEntry& entry)
{
    return judge(target, work, entry);
}

int recoverInterruptedUpdates()
{
    int problems = 0;
    for (const std::string& folder : {usualStateFolder(), fallbackStateFolder()}) {
        if (folder.empty()) continue;
        for (const std::string& name : dos::folderNames(folder)) {
            if (name.size() <= sizeof journalSuffix - 1 ||
                name.compare(name.size() - (sizeof journalSuffix - 1), std::string::npos, journalSuffix) != 0)
                continue;
            const std::string path = folder + "/" + name;
            if (path == journal.path) continue;
            dos::HostFile file(path, dos::HostFile::Mode::readWrite);
            if (!file.isOpen() || !file.tryLock()) continue;  // a live process's own
            if (recoverJournal(file, problems)) dos::removeHostFile(path);
        }
    }
    if (problems > 0) recoveryfailed = 1;
    return problems;
}
